#pragma once

#include "app/tag_editor_form.hpp"

#include <cstddef>
#include <string>
#include <vector>

// The texts of the tag editor dialog that depend on what it edits. Pure; safe from any thread.

namespace vantor::ui {

/// "EDIT ALBUM METADATA · 10 TRACKS · 2 SKIPPED (NO FILE PATH)" and its shorter forms.
std::string editor_header(bool album_edit, std::size_t files, std::size_t skipped);

/// Where the files lie: the first file's folder in an album edit, the file itself in a track edit.
std::string editor_path_line(bool album_edit, const std::vector<std::string>& files);

/// What the box under the cover says: "Album folder art", "New · 1200×1200 · PNG", "Will remove
/// cover" and the like.
std::string cover_caption(const EditorForm& form);

}  // namespace vantor::ui
