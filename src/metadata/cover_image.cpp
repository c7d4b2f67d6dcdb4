#include "metadata/cover_image.hpp"

#include "base/files.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor {
namespace {

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

std::uint32_t byte_at(std::string_view bytes, std::size_t offset) {
    return static_cast<unsigned char>(bytes[offset]);
}

std::uint32_t big_endian(std::string_view bytes, std::size_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | byte_at(bytes, offset + i);
    return value;
}

std::uint32_t little_endian(std::string_view bytes, std::size_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | byte_at(bytes, offset + i);
    return value;
}

Result<Size> png_size(std::string_view bytes) {
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return fail("the PNG header is cut short");
    return Size{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

Result<Size> gif_size(std::string_view bytes) {
    if (bytes.size() < 10) return fail("the GIF header is cut short");
    return Size{little_endian(bytes, 6, 2), little_endian(bytes, 8, 2)};
}

// The size is in the first start-of-frame segment; every other segment says how long it is.
Result<Size> jpeg_size(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byte_at(bytes, at) != 0xff) return fail("a JPEG segment does not start with a marker");
        const std::uint32_t marker = byte_at(bytes, at + 1);
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) break;
        const std::uint32_t length = big_endian(bytes, at + 2, 2);
        const bool is_frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (is_frame) {
            if (at + 9 > bytes.size() || length < 7) break;
            return Size{big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
        }
        if (length < 2) return fail("a JPEG segment has a length below 2");
        at += 2 + length;
    }
    return fail("the JPEG has no frame header");
}

Result<Size> webp_size(std::string_view bytes) {
    if (bytes.size() < 30) return fail("the WebP header is cut short");
    const std::string_view chunk = bytes.substr(12, 4);
    if (chunk == "VP8 ") {
        if (big_endian(bytes, 23, 3) != 0x9d012a) return fail("the WebP frame has no start code");
        return Size{little_endian(bytes, 26, 2) & 0x3fff, little_endian(bytes, 28, 2) & 0x3fff};
    }
    if (chunk == "VP8L") {
        if (byte_at(bytes, 20) != 0x2f) return fail("the lossless WebP has no signature");
        const std::uint32_t bits = little_endian(bytes, 21, 4);
        return Size{(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1};
    }
    if (chunk == "VP8X") return Size{little_endian(bytes, 24, 3) + 1, little_endian(bytes, 27, 3) + 1};
    return fail("the WebP holds no image chunk");
}

}  // namespace

Result<CoverImage> inspect_cover_image(std::string bytes) {
    const std::string_view view = bytes;
    const auto size_and_type = [&]() -> std::optional<std::pair<Result<Size>, std::string_view>> {
        if (view.starts_with("\x89PNG\r\n\x1a\n")) return std::pair(png_size(view), "image/png");
        if (view.starts_with("\xff\xd8\xff")) return std::pair(jpeg_size(view), "image/jpeg");
        if (view.starts_with("GIF87a") || view.starts_with("GIF89a"))
            return std::pair(gif_size(view), "image/gif");
        if (view.starts_with("RIFF") && view.size() >= 12 && view.substr(8).starts_with("WEBP")) {
            return std::pair(webp_size(view), "image/webp");
        }
        return std::nullopt;
    }();
    if (!size_and_type) return fail("Unsupported image format (use JPEG, PNG, or WebP).");
    const auto& [size, mime_type] = *size_and_type;
    if (!size) return fail("Invalid image file: {}", size.error());
    return CoverImage{.bytes = std::move(bytes),
                      .mime_type = std::string(mime_type),
                      .width = size->width,
                      .height = size->height};
}

Result<CoverImage> load_cover_image(const Path& path) {
    auto bytes = read_file(path);
    if (!bytes) return fail("can't read image {}: {}", path_text(path), describe(bytes.error()));
    return inspect_cover_image(std::move(*bytes));
}

}  // namespace vantor
