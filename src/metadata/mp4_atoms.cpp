/*
 * Walks the atom tree of an MP4 file, reading only headers and a few bytes after them, to tell
 * whether the sizes add up. One AtomWalk covers the whole file: atoms_fill steps from atom to
 * atom, and atom_adds_up sends it down into containers, one level deeper each time. The first
 * mismatch ends the walk, but what was noted in the shared Mp4Layout until then stays there.
 */
#include "metadata/mp4_atoms.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace vantor {
namespace {

// The atoms whose children the tag library reads as atoms.
constexpr std::array<std::string_view, 11> containers = {"moov", "udta", "mdia", "meta", "ilst", "stbl",
                                                         "minf", "moof", "traf", "trak", "stsd"};
// The children that a "meta" atom without version and flags starts with.
constexpr std::array<std::string_view, 5> meta_children = {"hdlr", "ilst", "mhdr", "ctry", "lang"};
constexpr int deepest = 32;

// The cast keeps a byte of 0x80 or more from being sign-extended over the bytes before it where
// char is signed; 00 00 01 10 gives 272.
std::uint64_t big_endian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class AtomWalk {
  public:
    explicit AtomWalk(const ReadBytes& read, Mp4Layout& layout) : read_(read), layout_(layout) {}

    /// Whether the atoms from `begin` fill the span up to `end` exactly.
    bool atoms_fill(std::uint64_t begin, std::uint64_t end, int depth, std::string_view parent = {}) {
        if (depth > deepest) return false;
        for (std::uint64_t offset = begin; offset < end;) {
            const std::string head = read_(offset, 16);
            // Old QuickTime files end some containers with four zero bytes.
            if (depth > 0 && end - offset < 8)
                return head.substr(0, end - offset) == std::string(end - offset, '\0');
            if (head.size() < 8) return false;
            std::uint64_t length = big_endian(std::string_view(head).substr(0, 4));
            const std::string_view name = std::string_view(head).substr(4, 4);
            std::uint64_t header = 8;
            if (length == 1) {
                if (head.size() < 16) return false;
                length = big_endian(std::string_view(head).substr(8, 8));
                header = 16;
                if (name == "stco" || name == "co64" || name == "tfhd" || parent == "ilst")
                    layout_.long_header_misread = true;
            } else if (length == 0 && depth == 0) {
                length = end - offset;  // the last atom, up to the end of the file
                layout_.open_ended_atom = offset;
            }
            // The length is compared with the room left, not added to the offset first, so that a
            // huge 64-bit one can't wrap round. The lower bound also catches a nested size of 0,
            // which would keep the loop in place.
            if (length < header || length > end - offset) return false;
            if (!atom_adds_up(offset, header, length, name, depth)) return false;
            offset += length;
        }
        return true;
    }

  private:
    bool atom_adds_up(std::uint64_t offset, std::uint64_t header, std::uint64_t length, std::string_view name,
                      int depth) {
        const std::uint64_t end = offset + length;
        if (name == "stco" || name == "co64") {
            // Version and flags, the count, then the entries.
            const std::string count = read_(offset + header + 4, 4);
            if (count.size() < 4 || length < header + 8) return false;
            const std::uint64_t entry = name == "stco" ? 4 : 8;
            // An stco atom of 32 bytes with a short header has 32 - 8 - 8 = 16 bytes of room, so a
            // count of 4 passes and 5 fails. The check above keeps the subtraction from wrapping.
            return big_endian(count) <= (length - header - 8) / entry;
        }
        if (!is_one_of(containers, name)) return true;
        std::uint64_t children = offset + header;
        if (name == "meta") {
            const std::string next = read_(children, 8);
            if (next.size() < 8) return false;
            // With version and flags in front, bytes 4 to 7 hold the first child's size, not its
            // name, so without a match four bytes are skipped.
            if (!is_one_of(meta_children, std::string_view(next).substr(4, 4))) children += 4;
        } else if (name == "stsd") {
            children += 8;
        }
        // Past the end, the loop in atoms_fill wouldn't run at all and the atom would count as
        // filled.
        if (children > end) return false;
        return atoms_fill(children, end, depth + 1, name);
    }

    const ReadBytes& read_;
    Mp4Layout& layout_;
};

}  // namespace

Mp4Layout read_mp4_layout(const ReadBytes& read, std::uint64_t size) {
    Mp4Layout layout;
    layout.adds_up = AtomWalk(read, layout).atoms_fill(0, size, 0);
    return layout;
}

}  // namespace vantor
