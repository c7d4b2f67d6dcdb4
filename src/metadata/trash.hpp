#pragma once

#include "base/file.hpp"

namespace vantor {

/// The system's trash, where replaced images go so that the user can take them back.
class Trash {
  public:
    virtual ~Trash() = default;

    /// Moves the file out of its folder into the trash, or fails with a text for the user.
    /// Blocking; safe from any thread.
    [[nodiscard]] virtual Result<void> move_to_trash(const Path& path) = 0;
};

}  // namespace vantor
