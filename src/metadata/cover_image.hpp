#pragma once

#include "base/file.hpp"
#include "metadata/tag_edit.hpp"

#include <string>

namespace vantor {

/// The image's type by its first bytes, and its size from its header. PNG, JPEG, GIF and WebP are
/// taken; anything else fails with a text for the user. Reads nothing beyond the header.
[[nodiscard]] Result<CoverImage> inspect_cover_image(std::string bytes);

/// `inspect_cover_image` of a whole file. Blocking.
[[nodiscard]] Result<CoverImage> load_cover_image(const Path& path);

}  // namespace vantor
