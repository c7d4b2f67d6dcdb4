#pragma once

#include "metadata/trash.hpp"

#include <memory>

namespace vantor {

/// The user's trash: the Finder's on the Mac, the freedesktop.org one on Linux, from which a file
/// manager can put a file back where it was.
std::unique_ptr<Trash> system_trash();

}  // namespace vantor
