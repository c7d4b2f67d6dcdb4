#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

/// An image's type and the size its header declares, read before anything is decoded.
struct ImageHeader {
    std::string_view mime_type;  // "image/png" and the like
    Result<ImageSize> size;      // or why the header can't be read
};

/// PNG, JPEG, GIF and WebP, told by their first bytes; none for any other format. Reads nothing
/// beyond the header. Pure.
std::optional<ImageHeader> read_image_header(std::string_view bytes);

/// Whether an image of this size is beyond what any cover needs: decoded, it would take more memory
/// than a screen could ever show of it, the mark of a decompression bomb.
constexpr bool is_beyond_any_cover(ImageSize size) {
    constexpr std::uint64_t most_pixels = 40'000'000;  // 6300 × 6300, 160 MB decoded
    constexpr std::uint32_t longest_side = 16384;
    return size.width > longest_side || size.height > longest_side ||
           std::uint64_t{size.width} * size.height > most_pixels;
}

}  // namespace vantor
