#pragma once

#include "library/query/album_keys.hpp"
#include "library/query/search_query.hpp"
#include "library/query/shelves.hpp"
#include "library/query/track_keys.hpp"
#include "library/track_index.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

// One search-language text over the whole library: the albums and tracks that satisfy every term and
// hold every free word, and, for plain words only, the labels and artists whose names hold them.
// Pure: it reads on the caller's thread and changes nothing.

namespace vantor {

/// What a search reads: one library and what was derived from it, all of the same revision.
struct SearchSources {
    const Library& library;
    const AlbumKeyTable& album_keys;
    const ShelfSet& shelves;
    const TrackIndex& tracks;
    const TrackKeys& track_keys;
    /// The favourite tracks: the one word on a track's star, so that a star taken back shows at once.
    const StringSet& starred_track_ids;
};

struct SearchLimits {
    std::size_t albums = 0;
    std::size_t tracks = 0;
};

constexpr SearchLimits search_page_limits{120, 120};
/// The labels, and the artists, that a search finds at most.
constexpr std::size_t search_names_shown = 25;
constexpr SearchLimits palette_search_limits{12, 12};

struct SearchResult {
    /// For the chips of its terms.
    SearchQuery query;
    /// At most `search_names_shown` of each, in shelf order.
    std::vector<LabelGroup> labels;
    std::vector<ShelfGroup> artists;
    /// Positions in the library's albums, in its order: the result is read beside the library it
    /// was found in, so no album is copied.
    AlbumIndices albums;
    /// Positions in the track index, in its order.
    TrackPositions tracks;
};

/// A term holds when its condition does and it is not negated, or it does not and it is: so
/// "-format:flac" keeps the albums without a FLAC track, and "-label:nova" every track without an album.
SearchResult search_library(std::string_view text, const SearchSources& sources, SearchLimits limits);

}  // namespace vantor
