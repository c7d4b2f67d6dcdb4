/*
 * Builds the tag editor's header, path line and cover caption from the values passed in, keeping
 * no state between calls. The first two depend on whether an album is edited, the caption on the
 * form's cover change and preview.
 */
#include "ui/editor/editor_texts.hpp"

#include "base/file.hpp"

#include <fmt/core.h>

namespace vantor::ui {

namespace {

std::string_view format_word(std::string_view mime_type) {
    if (mime_type == "image/webp") return "WEBP";
    if (mime_type == "image/png") return "PNG";
    if (mime_type == "image/gif") return "GIF";
    return "JPEG";
}

}  // namespace

std::string editor_header(bool album_edit, std::size_t files, std::size_t skipped) {
    if (!album_edit) return "EDIT TRACK METADATA";
    // Leaves out the skipped count as well: 0 files with 2 skipped read just "EDIT ALBUM
    // METADATA".
    if (files == 0) return "EDIT ALBUM METADATA";
    if (skipped == 0) return fmt::format("EDIT ALBUM METADATA · {} TRACKS", files);
    return fmt::format("EDIT ALBUM METADATA · {} TRACKS · {} SKIPPED (NO FILE PATH)", files, skipped);
}

std::string editor_path_line(bool album_edit, const std::vector<std::string>& files) {
    if (files.empty()) return {};
    const Path first(files.front());
    // A bare file name has no folder to show, so even an album edit falls back to the file.
    if (!album_edit || !first.has_parent_path()) return files.front();
    return first.parent_path().string();
}

std::string cover_caption(const EditorForm& form) {
    const bool keep = std::holds_alternative<KeepCover>(form.cover_change);
    // Comes before the preview, whose size and format would otherwise be shown for folder art.
    if (form.cover_from_folder && keep) return "Album folder art";
    if (const auto& preview = form.cover_preview) {
        const vantor::CoverImage& image = preview->image;
        const std::string_view word = format_word(image.mime_type);
        // One unknown side drops the whole size: 0 by 600 in PNG reads "PNG".
        std::string text = image.width != 0 && image.height != 0
                               ? fmt::format("{}×{} · {}", image.width, image.height, word)
                               : std::string(word);
        return preview->is_new ? fmt::format("New · {}", text) : text;
    }
    // Reached only without a preview, so a form that still holds one shows its format instead.
    if (std::holds_alternative<RemoveCover>(form.cover_change)) return "Will remove cover";
    return "No cover art";
}

}  // namespace vantor::ui
