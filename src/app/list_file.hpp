#pragma once

#include "base/file.hpp"
#include "base/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

/// A settings file that holds one JSON array, read once at start and written whole.
///
/// A file that reads but is not an array is copied to "<name>.bak" at once. One that exists but can't
/// be read at all is set aside as "<name>.bak" just before the first write, so that the write never
/// replaces something nobody could look at.
class ListFile {
  public:
    explicit ListFile(Path path) : path_(std::move(path)) {}

    const Path& path() const { return path_; }

    /// The raw text of each element, in order; none when the file is missing or unusable.
    std::vector<std::string> read_elements();

    /// Replaces the file whole, creating the folders above it. Blocks.
    [[nodiscard]] Result<void> write(std::string_view text);

  private:
    Path path_;
    bool set_aside_before_write_ = false;
};

}  // namespace vantor
