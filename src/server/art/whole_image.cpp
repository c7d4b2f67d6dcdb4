#include "server/art/whole_image.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace vantor {
namespace {

// How much of an image's end is read to tell most images whole.
constexpr std::size_t tail_bytes = 1024;

constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";
constexpr std::string_view png_end_chunk{"\0\0\0\0IEND\xae\x42\x60\x82", 12};

/// The bytes of a file, read forward in blocks.
class Walk {
  public:
    Walk(const File& file, std::uint64_t size) : file_(file), size_(size) {}

    /// The byte at `at`, none past the end or when the file can't be read.
    std::optional<std::uint8_t> at(std::uint64_t at) {
        if (at >= size_) return std::nullopt;
        if (at < start_ || at >= start_ + filled_) {
            block_.resize(64 * 1024);
            const auto read = file_.read_at(at, block_);
            if (!read || *read == 0) return std::nullopt;
            start_ = at;
            filled_ = *read;
        }
        return static_cast<std::uint8_t>(block_[at - start_]);
    }

    /// The big-endian number in the `count` bytes at `at`.
    std::optional<std::uint32_t> number_at(std::uint64_t at, int count) {
        std::uint32_t number = 0;
        for (int i = 0; i < count; ++i) {
            const auto byte = this->at(at + static_cast<std::uint64_t>(i));
            if (!byte) return std::nullopt;
            number = number << 8 | *byte;
        }
        return number;
    }

    std::uint64_t size() const { return size_; }

  private:
    const File& file_;
    std::uint64_t size_;
    std::vector<char> block_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

/// Chunk after chunk, each a length, a four-letter type, its data and a check, to the end chunk.
bool png_reaches_its_end(Walk& walk) {
    for (std::uint64_t at = png_signature.size(); at + 12 <= walk.size();) {
        const auto length = walk.number_at(at, 4);
        const auto type = walk.number_at(at + 4, 4);
        if (!length || !type) return false;
        for (int shift = 0; shift < 32; shift += 8) {
            const auto letter = static_cast<char>(*type >> shift & 0xff);
            if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return false;
        }
        if (*type == 0x49454e44) return *length == 0;  // "IEND"
        at += 12 + std::uint64_t{*length};
    }
    return false;
}

/// Segment after segment, each a marker and a length, to the end marker; a scan's coded data,
/// where a 0xff byte is followed by 0 or a restart, runs to the next marker.
bool jpeg_reaches_its_end(Walk& walk) {
    std::uint64_t at = 2;
    for (;;) {
        if (walk.at(at) != 0xff) return false;
        while (walk.at(at) == 0xff) ++at;
        const auto marker = walk.at(at++);
        if (!marker) return false;
        if (*marker == 0xd9) return true;
        if (*marker == 0x01 || (*marker >= 0xd0 && *marker <= 0xd7)) continue;
        const auto length = walk.number_at(at, 2);
        if (!length || *length < 2) return false;
        at += *length;
        if (*marker != 0xda) continue;
        for (;; ++at) {
            const auto byte = walk.at(at);
            if (!byte) return false;
            if (*byte != 0xff) continue;
            const auto next = walk.at(at + 1);
            if (!next) return false;
            if (*next == 0 || (*next >= 0xd0 && *next <= 0xd7)) {
                ++at;
                continue;
            }
            if (*next != 0xff) break;
        }
    }
}

/// Past a GIF's data sub-blocks, each a count and its bytes, to the empty one that ends them.
std::optional<std::uint64_t> past_sub_blocks(Walk& walk, std::uint64_t at) {
    for (;;) {
        const auto count = walk.at(at);
        if (!count) return std::nullopt;
        at += 1 + std::uint64_t{*count};
        if (*count == 0) return at;
    }
}

/// The size of the colour table that the flags byte at `at` announces.
std::optional<std::uint64_t> colour_table_bytes(Walk& walk, std::uint64_t at) {
    const auto flags = walk.at(at);
    if (!flags) return std::nullopt;
    return (*flags & 0x80) != 0 ? 3 * (std::uint64_t{2} << (*flags & 7)) : 0;
}

/// Block after block, an extension or a picture, to the trailer.
bool gif_reaches_its_end(Walk& walk) {
    const auto global_table = colour_table_bytes(walk, 10);
    if (!global_table) return false;
    std::optional<std::uint64_t> at = 13 + *global_table;
    while (at) {
        const auto introducer = walk.at(*at);
        if (introducer == 0x3b) return true;
        if (introducer == 0x21) {
            at = past_sub_blocks(walk, *at + 2);
        } else if (introducer == 0x2c) {
            const auto local_table = colour_table_bytes(walk, *at + 9);
            if (!local_table) return false;
            // The descriptor, its colour table and the code size before the picture's data.
            at = past_sub_blocks(walk, *at + 10 + *local_table + 1);
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace

bool holds_whole_image(const File& file, std::uint64_t size) {
    std::array<char, 16> head_bytes{};
    std::array<char, tail_bytes> tail_bytes_read{};
    const std::uint64_t tail_start = size > tail_bytes_read.size() ? size - tail_bytes_read.size() : 0;
    const auto tail_read = file.read_at(tail_start, tail_bytes_read);
    // A small image is read in one go.
    const auto head_read = tail_start == 0 ? tail_read.map([&](std::size_t read) {
        std::copy_n(tail_bytes_read.begin(), std::min(read, head_bytes.size()), head_bytes.begin());
        return std::min(read, head_bytes.size());
    })
                                           : file.read_at(0, head_bytes);
    if (!head_read || !tail_read) return false;
    const std::string_view head(head_bytes.data(), *head_read);
    const std::string_view tail(tail_bytes_read.data(), *tail_read);

    Walk walk(file, size);
    if (head.starts_with(png_signature)) return tail.ends_with(png_end_chunk) || png_reaches_its_end(walk);
    if (head.starts_with("\xff\xd8\xff")) {
        // Coded data never holds the end marker, so one in the last bytes ends the picture.
        return tail.find("\xff\xd9") != std::string_view::npos || jpeg_reaches_its_end(walk);
    }
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return gif_reaches_its_end(walk);
    if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") {
        std::uint64_t stated = 0;
        for (std::size_t i = 0; i < 4; ++i)
            stated |= std::uint64_t{static_cast<std::uint8_t>(head[4 + i])} << 8 * i;
        return size >= 8 + stated;
    }
    return true;
}

}  // namespace vantor
