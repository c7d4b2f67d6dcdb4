#pragma once

#include "decoding/byte_source.hpp"

#include <cstdint>
#include <vector>

namespace vantor {

/// The sound of each stream of an Ogg file made of several one after the other (a chained file, as
/// a recording of a broadcast or files joined by copying make it), in frames: its own length, its
/// Opus pre-skip left out. The decoding library gives the last stream's alone. Reads every page
/// header of a whole file from its start; none for a file of one stream, one that is not whole, or
/// one whose pages don't follow on. Leaves the source anywhere.
std::vector<std::uint64_t> chained_ogg_streams(ByteSource& source);

}  // namespace vantor
