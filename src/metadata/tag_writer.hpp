#pragma once

#include "base/result.hpp"
#include "metadata/tag_edit.hpp"
#include "metadata/trash.hpp"

#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace vantor {

/// Writes `edit` into every file of `paths`, so that all of them get the new tags or, as far as the
/// file system allows, none does. No file is edited in place: each is copied beside itself (the copy
/// noted in our own folder until it is gone), the copy is retagged, read back and put on stable
/// storage, and only when every copy is ready do they replace the files, one rename each. A copy
/// replaces nothing unless it reads back with the new values, and the decoding library finds its
/// sound packet for packet and every field the edit did not touch as they were. With `update_folder_cover` a
/// new or removed cover reaches the album folder's image as well, whose old images go to `trash`.
///
/// Fails with a text for the user that says whether any file changed. Blocking: call it off the
/// thread that draws. Two saves of the same files at once are not coordinated.
[[nodiscard]] Result<TagWriteOutcome> write_tags(std::span<const std::string> paths, const TagEdit& edit,
                                                 bool update_folder_cover, Trash& trash);

/// Why an audio file that the library names is not there: its volume is not mounted, or it is gone.
std::string check_audio_file_present(std::string_view path);

/// The text of a failure to copy or save, with advice when the disk is full.
std::string staging_copy_error(std::error_code error);

}  // namespace vantor
