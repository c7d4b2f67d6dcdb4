#pragma once

#include "library/album.hpp"

#include <cstdint>
#include <vector>

namespace vantor::test {

/// A library as a large collection looks: labels with catalogue numbers, genres over six decades,
/// albums, EPs and compilations, multi-disc sets, guests and remixers, two music libraries, and
/// names in several scripts. The same seed and scale always give the same library.
struct ReferenceLibrary {
    std::vector<Album> albums;
    std::vector<Track> tracks;
};

/// 10,000 albums and 100,000 tracks at scale 1, and as many times more at a larger scale.
ReferenceLibrary make_reference_library(std::uint32_t scale = 1, std::uint64_t seed = 0x5eed'1ab5);

}  // namespace vantor::test
