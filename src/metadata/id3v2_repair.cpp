#include "metadata/id3v2_repair.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vantor {
namespace {

constexpr std::size_t header_bytes = 10;

std::uint32_t plain_number(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char byte : bytes.substr(0, 4)) value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

std::uint32_t synchsafe_number(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char byte : bytes.substr(0, 4)) value = value << 7 | (static_cast<unsigned char>(byte) & 0x7f);
    return value;
}

std::string plain_bytes(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string synchsafe_bytes(std::uint32_t value) {
    return {static_cast<char>((value >> 21) & 0x7f), static_cast<char>((value >> 14) & 0x7f),
            static_cast<char>((value >> 7) & 0x7f), static_cast<char>(value & 0x7f)};
}

bool is_frame_id(std::string_view id) {
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The flags of a frame's format byte, which differ between the versions.
struct FormatFlags {
    unsigned char grouping, compression, encryption, unsynchronisation, data_length;
};
constexpr FormatFlags v3_flags = {0x20, 0x80, 0x40, 0, 0};
constexpr FormatFlags v4_flags = {0x40, 0x08, 0x04, 0x02, 0x01};

bool has_byte_order_mark(std::string_view text) {
    return text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff");
}

/// The texts of a frame in UTF-16 with a byte order mark (the encoding byte 1) as UTF-16 in big-endian
/// order without one (the encoding byte 2), where a text lacks its mark: the library drops such a
/// frame, and a save would lose it. A text without a mark is in the order its zero bytes show
/// (Latin letters have a zero high byte), and in big-endian order, as Unicode reads unmarked
/// UTF-16, where they show none. None for any other frame. No longer than the frame's data.
std::optional<std::string> marked_utf16_as_big_endian(std::string_view id, std::string_view data) {
    const bool with_language = id == "COMM" || id == "USLT";
    if (data.empty() || data[0] != 1 || !(id.starts_with('T') || with_language)) return std::nullopt;
    const std::size_t lead = with_language ? 4 : 1;
    if (data.size() < lead) return std::nullopt;
    // The texts, each up to the two zero bytes that end it.
    std::vector<std::string_view> texts;
    std::string_view rest = data.substr(lead);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end + 1 < rest.size() && (rest[end] != '\0' || rest[end + 1] != '\0')) end += 2;
        texts.push_back(rest.substr(0, std::min(end + 2, rest.size())));
        rest.remove_prefix(std::min(end + 2, rest.size()));
    }
    const bool unmarked = std::any_of(texts.begin(), texts.end(), [](std::string_view text) {
        return text.size() >= 2 && !has_byte_order_mark(text) &&
               !text.starts_with(std::string_view("\0\0", 2));
    });
    if (!unmarked) return std::nullopt;
    std::string mended = "\x02" + std::string(data.substr(1, lead - 1));
    for (std::string_view text : texts) {
        bool little_endian = text.starts_with("\xff\xfe");
        if (has_byte_order_mark(text)) {
            text.remove_prefix(2);
        } else {
            std::size_t high_zero = 0;
            std::size_t low_zero = 0;
            for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
                high_zero += text[i] == '\0' && text[i + 1] != '\0' ? 1 : 0;
                low_zero += text[i] != '\0' && text[i + 1] == '\0' ? 1 : 0;
            }
            little_endian = low_zero > high_zero;
        }
        for (std::size_t i = 0; i < text.size(); i += 2) {
            if (little_endian && i + 1 < text.size()) {
                mended += text[i + 1];
                mended += text[i];
            } else {
                mended += text.substr(i, 2);
            }
        }
    }
    return mended;
}

// One frame, mended; empty when it is left out.
std::string mended_frame(std::string_view frame, unsigned version, bool& changed) {
    const FormatFlags& flags = version == 3 ? v3_flags : v4_flags;
    std::string id(frame.substr(0, 4));
    std::string status(frame.substr(8, 1));
    auto format = static_cast<unsigned char>(frame[9]);
    std::string data(frame.substr(header_bytes));
    if (data.empty()) {
        changed = true;
        return {};
    }
    // The group byte comes first of the bytes that the flags add.
    if ((format & flags.grouping) != 0 && (format & flags.encryption) == 0 &&
        (format & flags.compression) == 0) {
        data.erase(0, 1);
        format &= ~flags.grouping;
        changed = true;
    }
    const unsigned char plain = flags.compression | flags.encryption | flags.unsynchronisation;
    if (version == 4 && (format & flags.data_length) != 0 && (format & plain) == 0 && data.size() >= 4) {
        const auto own = static_cast<std::uint32_t>(data.size() - 4);
        if (synchsafe_number(data) != own) {
            data.replace(0, 4, synchsafe_bytes(own));
            changed = true;
        }
    }
    if ((format & (plain | flags.data_length)) == 0) {
        if (auto big_endian = marked_utf16_as_big_endian(id, data)) {
            data = std::move(*big_endian);
            changed = true;
        }
    }
    const auto size = static_cast<std::uint32_t>(data.size());
    return id + (version == 3 ? plain_bytes(size) : synchsafe_bytes(size)) + status +
           static_cast<char>(format) + data;
}

/// The frames of a tag's body, without the padding after them; none when something other than
/// padding follows them.
std::optional<std::string_view> frames_of(std::string_view body, unsigned version) {
    std::size_t at = 0;
    while (body.size() - at >= header_bytes && is_frame_id(body.substr(at, 4))) {
        const std::uint32_t size =
            version == 3 ? plain_number(body.substr(at + 4)) : synchsafe_number(body.substr(at + 4));
        if (size > body.size() - at - header_bytes) return std::nullopt;
        at += header_bytes + size;
    }
    if (body.find_first_not_of('\0', at) != std::string_view::npos) return std::nullopt;
    return body.substr(0, at);
}

}  // namespace

std::optional<std::string> joined_id3v2_tags(std::string_view first, std::string_view second) {
    const std::uint64_t first_length = id3v2_tag_length(first);
    const std::uint64_t second_length = id3v2_tag_length(second);
    if (first_length != first.size() || second_length != second.size() || first[3] != second[3]) {
        return std::nullopt;
    }
    const auto version = static_cast<unsigned char>(first[3]);
    // Frames move only between tags whose headers add nothing to them: no unsynchronisation, no
    // extended header, no footer.
    const auto plain = [](std::string_view tag) { return (static_cast<unsigned char>(tag[5]) & 0xd0) == 0; };
    if ((version != 3 && version != 4) || !plain(first) || !plain(second)) return std::nullopt;
    const auto first_frames = frames_of(first.substr(header_bytes), version);
    const auto second_frames = frames_of(second.substr(header_bytes), version);
    if (!first_frames || !second_frames) return std::nullopt;
    const std::uint64_t length = first_length + second_length;
    if (length - header_bytes > 0x0fffffff) return std::nullopt;
    std::string joined(first.substr(0, header_bytes));
    joined.replace(6, 4, synchsafe_bytes(static_cast<std::uint32_t>(length - header_bytes)));
    joined += *first_frames;
    joined += *second_frames;
    joined.resize(length, '\0');
    return joined;
}

std::uint64_t id3v2_tag_length(std::string_view head) {
    if (head.size() < header_bytes || !head.starts_with("ID3")) return 0;
    const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
    return header_bytes + synchsafe_number(head.substr(6, 4)) + (footer ? header_bytes : 0);
}

std::optional<std::string> repaired_id3v2_tag(std::string_view tag) {
    const std::uint64_t length = id3v2_tag_length(tag);
    if (length == 0 || tag.size() < length) return std::nullopt;
    const auto version = static_cast<unsigned char>(tag[3]);
    auto flags = static_cast<unsigned char>(tag[5]);
    // A tag with a footer doesn't take its frames moved about; nor does an ID3v2.4 tag with its
    // frames unsynchronised, each of which says so itself.
    if ((version != 3 && version != 4) || (flags & 0x10) != 0 || (version == 4 && (flags & 0x80) != 0))
        return std::nullopt;

    std::string_view body = tag.substr(header_bytes, length - header_bytes);
    bool changed = false;
    // An ID3v2.3 tag unsynchronised whole, which the decoding library reads frame by frame as if
    // each counted the bytes that unsynchronisation added: the zero after each 0xFF goes, and the
    // tag is the shorter by them.
    std::string synchronised;
    if ((flags & 0x80) != 0) {
        for (std::size_t i = 0; i < body.size(); ++i) {
            synchronised += body[i];
            if (body[i] == '\xff' && i + 1 < body.size() && body[i + 1] == '\0') ++i;
        }
        body = synchronised;
        flags &= ~0x80;
        changed = true;
    }
    if ((flags & 0x40) != 0) {
        if (version == 4)
            return std::nullopt;  // read right as it is, and no other mending is worth moving it
        // The length of an ID3v2.3 extended header leaves out its own 4 bytes.
        if (body.size() < 4 || plain_number(body) > body.size() - 4) return std::nullopt;
        body.remove_prefix(4 + plain_number(body));
        flags &= ~0x40;
        changed = true;
    }

    std::string frames;
    while (body.size() >= header_bytes && is_frame_id(body.substr(0, 4))) {
        const std::uint32_t size =
            version == 3 ? plain_number(body.substr(4)) : synchsafe_number(body.substr(4));
        if (size > body.size() - header_bytes) break;
        frames += mended_frame(body.substr(0, header_bytes + size), version, changed);
        body.remove_prefix(header_bytes + size);
    }
    if (!changed) return std::nullopt;
    // What can't be read as frames stays as it is, after them.
    frames += body;
    const std::size_t room = length - header_bytes;
    frames.resize(room, '\0');
    std::string repaired(tag.substr(0, header_bytes));
    repaired[5] = static_cast<char>(flags);
    return repaired + frames;
}

}  // namespace vantor
