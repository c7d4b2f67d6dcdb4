#include "decoding/module/lame_header.hpp"

#include <string>
#include <string_view>

namespace vantor {
namespace {

/// Reads `count` bytes at `offset` of the source, or none when the file holds fewer.
std::optional<std::string> bytes_at(ByteSource& source, std::uint64_t offset, std::size_t count) {
    if (!source.seek(offset)) return std::nullopt;
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const auto read = source.read({bytes.data() + got, count - got});
        if (!read || *read == 0) return std::nullopt;
        got += *read;
    }
    return bytes;
}

std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

}  // namespace

std::optional<LameHeader> lame_header(ByteSource& source, std::uint64_t largest_frame) {
    std::uint64_t offset = 0;
    for (;;) {
        const auto tag = bytes_at(source, offset, 10);
        if (!tag) return std::nullopt;
        if (!tag->starts_with("ID3")) break;
        std::uint64_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) size = size << 7 | (static_cast<std::uint8_t>((*tag)[i]) & 0x7F);
        const bool footer = (static_cast<std::uint8_t>((*tag)[5]) & 0x10) != 0;
        offset += 10 + size + (footer ? 10 : 0);
    }
    // The largest frame there is, from its start.
    const auto frame = bytes_at(source, offset, largest_frame);
    if (!frame) return std::nullopt;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>((*frame)[at]); };
    const unsigned version = byte(1) >> 3 & 3;
    const bool layer3 = (byte(1) >> 1 & 3) == 1;
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0 || version == 1 || !layer3 || byte(2) >> 4 == 0 ||
        byte(2) >> 4 == 15 || (byte(2) >> 2 & 3) == 3) {
        return std::nullopt;
    }
    const bool mpeg1 = version == 3;
    const bool mono = byte(3) >> 6 == 3;
    std::size_t at = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    const std::string_view tag = std::string_view(*frame).substr(at, 4);
    if (tag != "Xing" && tag != "Info") return std::nullopt;
    const std::uint32_t flags = big_endian(*frame, at + 4, 4);
    at += 8;
    if ((flags & 1) == 0) return std::nullopt;
    LameHeader header{.mp3_frames = big_endian(*frame, at, 4), .frame_samples = mpeg1 ? 1152U : 576U};
    at += 4;
    if ((flags & 2) != 0) at += 4;
    if ((flags & 4) != 0) at += 100;
    if ((flags & 8) != 0) at += 4;
    // The encoder's name, then its settings, then the delay and padding in 12 bits each.
    const std::string_view encoder = std::string_view(*frame).substr(at, 4);
    if (encoder != "LAME" && encoder != "Lavf" && encoder != "Lavc") return std::nullopt;
    const std::uint32_t pads = big_endian(*frame, at + 21, 3);
    header.start_pad = pads >> 12;
    header.end_pad = pads & 0xFFF;
    return header;
}

}  // namespace vantor
