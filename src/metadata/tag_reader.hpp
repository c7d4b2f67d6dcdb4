#pragma once

#include "base/result.hpp"
#include "metadata/tag_edit.hpp"

#include <span>
#include <string_view>

namespace vantor {

/// One file's values for the editor, read as the writer writes them: from the tag of the file's
/// primary format, or the first tag it has. A file whose tag holds no picture shows the album
/// folder's image. Changes nothing. Blocking.
[[nodiscard]] Result<TagValues> read_tags_for_editor(std::string_view path);

class TagView;
/// The values of one tag, without the folder's image. Internal to this folder.
TagValues tag_values(const TagView& tag);

/// The values of a file that has no tag of its primary format: its first tag's, and each field that
/// tag leaves empty from the next tag that holds it (an APE tag beside an ID3v1 tag), as players
/// that read every tag show them. Internal to this folder.
TagValues merged_tag_values(std::span<const TagView* const> tags);

}  // namespace vantor
