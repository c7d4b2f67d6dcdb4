#include "decoding/module/ogg_links.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace vantor {
namespace {

/// One stream of the chain: its serial number, the position of its last page, and its pre-skip.
struct Link {
    std::uint32_t serial = 0;
    std::uint64_t end = 0;
    std::uint64_t pre_skip = 0;
};

std::uint64_t little_endian(std::string_view bytes) {
    std::uint64_t number = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) number = number << 8 | static_cast<unsigned char>(bytes[i]);
    return number;
}

/// Reads exactly `buffer.size()` bytes at `offset`.
bool read_at(ByteSource& source, std::uint64_t offset, std::span<char> buffer) {
    if (const auto moved = source.seek(offset); !moved || *moved != offset) return false;
    for (std::size_t got = 0; got < buffer.size();) {
        const auto read = source.read(buffer.subspan(got));
        if (!read || *read == 0) return false;
        got += *read;
    }
    return true;
}

/// Whether the last page of the file belongs to a stream other than the first page's: the cheap
/// sign of a chain, before every page is read.
bool ends_in_another_stream(ByteSource& source, std::uint64_t size) {
    std::array<char, 27> first{};
    if (!read_at(source, 0, first)) return false;
    std::vector<char> tail(static_cast<std::size_t>(std::min<std::uint64_t>(size, 64 * 1024)));
    if (!read_at(source, size - tail.size(), tail)) return false;
    const std::string_view end(tail.data(), tail.size());
    const std::size_t last = end.rfind("OggS");
    if (last == std::string_view::npos || end.size() - last < 27) return false;
    return end.substr(last + 14, 4) != std::string_view(first.data() + 14, 4);
}

}  // namespace

std::vector<std::uint64_t> chained_ogg_streams(ByteSource& source) {
    const auto size = source.known_size();
    if (!source.complete() || !size || !ends_in_another_stream(source, *size)) return {};
    std::vector<Link> links;
    for (std::uint64_t at = 0; at < *size;) {
        std::array<char, 27> header{};
        if (!read_at(source, at, header)) return {};
        const std::string_view page(header.data(), header.size());
        if (!page.starts_with("OggS") || page[4] != 0) return {};
        const bool first_of_stream = (static_cast<unsigned char>(page[5]) & 0x02) != 0;
        const std::uint64_t granule = little_endian(page.substr(6, 8));
        const auto serial = static_cast<std::uint32_t>(little_endian(page.substr(14, 4)));
        std::array<char, 255> lacing{};
        const auto segments = static_cast<std::size_t>(static_cast<unsigned char>(page[26]));
        if (!read_at(source, at + header.size(), std::span(lacing).first(segments))) return {};
        std::uint64_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(lacing[i]);
        const std::uint64_t body_at = at + header.size() + segments;

        if (first_of_stream) {
            Link link{.serial = serial};
            // An Opus stream's header packet holds its pre-skip.
            std::array<char, 12> head{};
            if (body >= head.size() && read_at(source, body_at, head) &&
                std::string_view(head.data(), 8) == "OpusHead") {
                link.pre_skip = little_endian(std::string_view(head.data() + 10, 2));
            }
            links.push_back(link);
        } else if (links.empty() || links.back().serial != serial) {
            // Pages of streams side by side (sound beside a picture), or of one that began earlier.
            return {};
        }
        // A page on which no packet ends states no position.
        if (granule != ~std::uint64_t{0}) links.back().end = granule;
        at = body_at + body;
    }
    if (links.size() < 2) return {};
    std::vector<std::uint64_t> frames;
    for (const Link& link : links) frames.push_back(link.end > link.pre_skip ? link.end - link.pre_skip : 0);
    return frames;
}

}  // namespace vantor
