#pragma once

#include "base/file.hpp"
#include "metadata/tag_edit.hpp"
#include "metadata/trash.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

// The cover image file beside an album's tracks. Old images go to the trash, never away; a new one
// is written whole under a hidden name before it takes the old one's place. Nothing here fails: the
// tags are saved by the time it runs, so what goes wrong is a sentence for the user. Blocking.

namespace vantor {

/// The folders that hold the paths, each once, in order. A path without a folder adds none.
std::vector<Path> album_folders(std::span<const std::string> paths);

/// Those of cover, folder and front with jpg, jpeg, png, webp or gif that exist in the folder as
/// regular files, in that order. Names are looked up as written, so the file system decides case.
std::vector<Path> folder_cover_names(const Path& folder);

/// Why the folder images were left alone when an album lies in several folders; none when no folder
/// has an image to leave.
std::optional<std::string> several_folders_note(std::span<const Path> folders);

/// The files' names, joined with ", ".
std::string join_file_names(std::span<const Path> paths);

/// Moves the album folder's cover images to the trash.
std::optional<std::string> remove_folder_cover(std::span<const std::string> paths, Trash& trash);

/// Puts `cover` in place of the album folder's cover image, named after the first one found with the
/// extension of its type. A folder without a cover image gets none.
std::optional<std::string> replace_folder_cover(std::span<const std::string> paths, const NewCover& cover,
                                                Trash& trash);

}  // namespace vantor
