#pragma once

#include "library/query/album_keys.hpp"
#include "library/query/track_keys.hpp"
#include "library/track_index.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Tracks that suit a seed track or album: on its labels and genres, from nearby years, by its artists,
// at a compatible tempo, with a little chance so that each mix differs. Pure, on the caller's thread.

namespace vantor {

constexpr std::size_t similar_track_count = 28;

struct SimilarSeed {
    std::optional<std::string_view> track_id;
    /// The seed track's album when not given.
    std::optional<std::string_view> album_id;
    /// Of the random spread; 0 stands for 0x9e3779b97f4a7c15.
    std::uint64_t random_seed = 0;
    /// Ids that must not come back, such as the queue's and its history's.
    const StringSet* excluded = nullptr;
    /// When set, only the ids it accepts may come: while the server is away, the kept ones.
    std::function<bool(std::string_view track_id)> playable;
};

/// At most `similar_track_count` positions in `index`, in playing order: the seed track first unless
/// excluded, then the best scored, with no artist credit more than three times. `track_albums` are
/// `TrackKeys::albums` of the library and the index.
TrackPositions similar_tracks(const TrackIndex& index, const Library& library, const AlbumKeyTable& keys,
                              std::span<const AlbumIndex> track_albums, const SimilarSeed& seed);

}  // namespace vantor
