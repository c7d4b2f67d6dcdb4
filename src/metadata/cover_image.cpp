/*
 * Checks image bytes, given directly or read from a file, by their header and wraps them in a
 * CoverImage. Both routes end in inspect_cover_image, so a loaded file meets the same checks.
 */
#include "metadata/cover_image.hpp"

#include "base/files.hpp"
#include "base/image_header.hpp"

namespace vantor {

Result<CoverImage> inspect_cover_image(std::string bytes) {
    const std::optional<ImageHeader> header = read_image_header(bytes);
    if (!header) return fail("Unsupported image format (use JPEG, PNG, or WebP).");
    // A recognised type can still come with an unreadable size, so the two are checked apart, and
    // the size before its dimensions are used.
    if (!header->size) return fail("Invalid image file: {}", header->size.error());
    if (is_beyond_any_cover(*header->size)) {
        return fail("Invalid image file: at {} × {} pixels it is larger than any cover needs",
                    header->size->width, header->size->height);
    }
    return CoverImage{.bytes = std::move(bytes),
                      .mime_type = std::string(header->mime_type),
                      .width = header->size->width,
                      .height = header->size->height};
}

Result<CoverImage> load_cover_image(const Path& path) {
    auto bytes = read_file(path);
    if (!bytes) return fail("can't read image {}: {}", path_text(path), describe(bytes.error()));
    return inspect_cover_image(std::move(*bytes));
}

}  // namespace vantor
