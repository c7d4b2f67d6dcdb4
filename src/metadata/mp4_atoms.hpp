#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantor {

/// Reads up to `length` bytes at `offset`; fewer at the end of the file.
using ReadBytes = std::function<std::string(std::uint64_t offset, std::size_t length)>;

/// What the atom walk found of an MP4 file, as the tag library needs it before it rewrites the file.
struct Mp4Layout {
    /// Every atom fits its parent, the children of each container the tag library walks fill it
    /// exactly, and every chunk-offset table holds no more entries than its atom has room for. The
    /// tag library trusts all of these when it saves, and a file where they fail can make it write
    /// for ever.
    bool adds_up = false;
    /// An atom that the tag library reads at fixed offsets for the short header (a chunk-offset
    /// table, a fragment header, an item of the tag) has the 64-bit one: it would rewrite the wrong
    /// bytes.
    bool long_header_misread = false;
    /// Where the last top-level atom starts when its size is 0, which lets it run to the end of the
    /// file: the tag library would grow it to the size of what it adds.
    std::optional<std::uint64_t> open_ended_atom;
};

Mp4Layout read_mp4_layout(const ReadBytes& read, std::uint64_t size);

}  // namespace vantor
