#pragma once

#include "base/shared_blocks.hpp"
#include "library/album.hpp"

namespace vantor {

/// The albums of a library: a change of one album's plays, star or rating copies its block alone.
using AlbumList = SharedBlocks<Album>;

}  // namespace vantor
