#pragma once

#include "base/shared_blocks.hpp"
#include "library/track.hpp"

namespace vantor {

/// The tracks of an index: a change of one track's plays, star or rating copies its block alone.
using TrackList = SharedBlocks<Track>;

}  // namespace vantor
