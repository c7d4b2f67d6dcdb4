/*
 * Matches the leading bytes against four signatures and lets one reader per format pull width and
 * height out of the header. A known signature with a broken header still yields its type, with the
 * reason in place of the size; unknown bytes yield nothing at all. The readers check the length
 * before they index, as the byte helpers do not, and pass sizes on unjudged, zero included.
 */
#include "base/image_header.hpp"

namespace vantor {
namespace {

// The cast keeps 0xff at 255; from a signed char it would turn into a huge number.
std::uint32_t byte_at(std::string_view bytes, std::size_t offset) {
    return static_cast<unsigned char>(bytes[offset]);
}

std::uint32_t big_endian(std::string_view bytes, std::size_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | byte_at(bytes, offset + i);
    return value;
}

// The bytes 0x40 0x01 give 0x0140, which is 320.
std::uint32_t little_endian(std::string_view bytes, std::size_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | byte_at(bytes, offset + i);
    return value;
}

Result<ImageSize> png_size(std::string_view bytes) {
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return fail("the PNG header is cut short");
    return ImageSize{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

Result<ImageSize> gif_size(std::string_view bytes) {
    if (bytes.size() < 10) return fail("the GIF header is cut short");
    return ImageSize{little_endian(bytes, 6, 2), little_endian(bytes, 8, 2)};
}

// The size is in the first start-of-frame segment; every other segment says how long it is.
Result<ImageSize> jpeg_size(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byte_at(bytes, at) != 0xff) return fail("a JPEG segment does not start with a marker");
        const std::uint32_t marker = byte_at(bytes, at + 1);
        if (marker == 0xff) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length after them.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) break;
        const std::uint32_t length = big_endian(bytes, at + 2, 2);
        // 0xc4, 0xc8 and 0xcc lie within the range but start no frame; taken for one, they would
        // give a false size.
        const bool is_frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (is_frame) {
            if (at + 9 > bytes.size() || length < 7) break;
            return ImageSize{big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
        }
        if (length < 2) return fail("a JPEG segment has a length below 2");
        // The length counts its own two bytes but not the marker's two: a segment at 2 with length
        // 16 puts the next one at 20.
        at += 2 + length;
    }
    return fail("the JPEG has no frame header");
}

Result<ImageSize> webp_size(std::string_view bytes) {
    if (bytes.size() < 30) return fail("the WebP header is cut short");
    const std::string_view chunk = bytes.substr(12, 4);
    if (chunk == "VP8 ") {
        if (big_endian(bytes, 23, 3) != 0x9d012a) return fail("the WebP frame has no start code");
        // The low 14 bits are the size; the two bits above them are a scaling hint.
        return ImageSize{little_endian(bytes, 26, 2) & 0x3fff, little_endian(bytes, 28, 2) & 0x3fff};
    }
    if (chunk == "VP8L") {
        if (byte_at(bytes, 20) != 0x2f) return fail("the lossless WebP has no signature");
        const std::uint32_t bits = little_endian(bytes, 21, 4);
        // Both sides are stored less one, the width in the low 14 bits and the height in the next
        // 14.
        return ImageSize{(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1};
    }
    if (chunk == "VP8X") return ImageSize{little_endian(bytes, 24, 3) + 1, little_endian(bytes, 27, 3) + 1};
    return fail("the WebP holds no image chunk");
}

}  // namespace

std::optional<ImageHeader> read_image_header(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return ImageHeader{"image/png", png_size(bytes)};
    if (bytes.starts_with("\xff\xd8\xff")) return ImageHeader{"image/jpeg", jpeg_size(bytes)};
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return ImageHeader{"image/gif", gif_size(bytes)};
    // The length test has to come before substr, which throws when its start is past the end.
    if (bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8).starts_with("WEBP")) {
        return ImageHeader{"image/webp", webp_size(bytes)};
    }
    return std::nullopt;
}

}  // namespace vantor
