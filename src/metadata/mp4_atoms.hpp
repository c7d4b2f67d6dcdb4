#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantor {

/// Reads up to `length` bytes at `offset`; fewer at the end of the file.
using ReadBytes = std::function<std::string(std::uint64_t offset, std::size_t length)>;

/// Whether the atoms of an MP4 file of `size` bytes add up, as the tag library needs them to
/// before it rewrites the file: every atom fits its parent, the children of each container the tag
/// library walks fill it exactly, and every chunk-offset table holds no more entries than its atom
/// has room for. The tag library trusts all of these when it saves, and a file where they fail
/// can make it write for ever.
bool mp4_atoms_add_up(const ReadBytes& read, std::uint64_t size);

}  // namespace vantor
