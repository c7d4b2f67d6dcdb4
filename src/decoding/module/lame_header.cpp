#include "decoding/module/lame_header.hpp"

#include <array>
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

/// The bytes of the source from one offset on, read as they are asked for.
class Window {
  public:
    Window(ByteSource& source, std::uint64_t start)
        : source_(source), ready_(source.seek(start).has_value()) {}

    /// Whether the window holds `count` bytes, reading up to them.
    bool holds(std::size_t count) {
        while (ready_ && bytes_.size() < count) {
            const std::size_t had = bytes_.size();
            bytes_.resize(std::max(count, had + 4096));
            const auto read = source_.read({bytes_.data() + had, bytes_.size() - had});
            bytes_.resize(had + (read ? *read : 0));
            ready_ = read && *read > 0;
        }
        return bytes_.size() >= count;
    }

    std::string_view bytes() const { return bytes_; }

  private:
    ByteSource& source_;
    std::string bytes_;
    bool ready_;
};

/// The bits that stay the same from one frame of a stream to the next: version, layer and sampling
/// rate. Not the channel mode, which the header frame need not share with the sound's.
bool same_stream(std::string_view first, std::string_view second) {
    constexpr std::array<std::uint8_t, 3> mask = {0xFF, 0xFE, 0x0C};
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if ((static_cast<std::uint8_t>(first[i]) & mask.at(i)) !=
            (static_cast<std::uint8_t>(second[i]) & mask.at(i))) {
            return false;
        }
    }
    return true;
}

// As far past its tags as the decoding library looks for an MP3's first frame.
constexpr std::size_t max_junk_bytes = 64 * 1024;

/// Where the first frame begins, from `offset` on: the first frame header that another like it
/// follows, past what a tagger left between the tags and the sound.
std::optional<std::uint64_t> first_frame(ByteSource& source, std::uint64_t offset) {
    Window window(source, offset);
    for (std::size_t at = 0; at < max_junk_bytes && window.holds(at + 4); ++at) {
        const std::size_t size = layer3_frame_bytes(window.bytes().substr(at, 4));
        if (size == 0 || !window.holds(at + size + 4)) continue;
        const std::string_view next = window.bytes().substr(at + size, 4);
        if (layer3_frame_bytes(next) != 0 && same_stream(window.bytes().substr(at, 4), next)) {
            return offset + at;
        }
    }
    return std::nullopt;
}

}  // namespace

std::size_t layer3_frame_bytes(std::string_view header) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(header[at]); };
    const unsigned version = byte(1) >> 3 & 3;
    const bool layer3 = (byte(1) >> 1 & 3) == 1;
    const unsigned rate_index = byte(2) >> 4;
    const unsigned frequency_index = byte(2) >> 2 & 3;
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0 || version == 1 || !layer3 || rate_index == 0 ||
        rate_index == 15 || frequency_index == 3) {
        return 0;
    }
    constexpr std::array<std::uint32_t, 15> mpeg1_kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                                          112, 128, 160, 192, 224, 256, 320};
    constexpr std::array<std::uint32_t, 15> mpeg2_kbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                                          64, 80, 96, 112, 128, 144, 160};
    constexpr std::array<std::uint32_t, 3> mpeg1_hz = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the rates of MPEG 1, and MPEG 2.5 halves them again.
    const std::uint32_t hz = mpeg1_hz.at(frequency_index) >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const std::uint32_t kbps = (mpeg1 ? mpeg1_kbps : mpeg2_kbps).at(rate_index);
    const std::uint32_t padding = byte(2) >> 1 & 1;
    return (mpeg1 ? 144 : 72) * kbps * 1000 / hz + padding;
}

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
    const auto start = first_frame(source, offset);
    if (!start) return std::nullopt;
    // The largest frame there is, from its start.
    const auto frame = bytes_at(source, *start, largest_frame);
    if (!frame) return std::nullopt;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>((*frame)[at]); };
    const unsigned version = byte(1) >> 3 & 3;
    const bool mpeg1 = version == 3;
    const bool mono = byte(3) >> 6 == 3;
    std::size_t at = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    const std::string_view tag = std::string_view(*frame).substr(at, 4);
    if (tag != "Xing" && tag != "Info") return std::nullopt;
    const std::uint32_t flags = big_endian(*frame, at + 4, 4);
    at += 8;
    if ((flags & 1) == 0) return std::nullopt;
    LameHeader header{.mp3_frames = big_endian(*frame, at, 4),
                      .frame_samples = mpeg1 ? 1152U : 576U,
                      .after_junk = *start != offset};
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
