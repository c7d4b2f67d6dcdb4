#pragma once

#include "library/browse_state.hpp"
#include "library/query/album_keys.hpp"

#include <span>
#include <string>
#include <vector>

// The albums of one state of the album browser: those that pass every filter, in the chosen order,
// split into titled sections. Pure: it reads the library on the caller's thread and changes nothing.

namespace vantor {

struct BrowseSection {
    /// An artist as written, a year, "Unknown year", or empty when there is no grouping.
    std::string title;
    /// Album positions, in display order.
    AlbumIndices albums;

    friend bool operator==(const BrowseSection&, const BrowseSection&) = default;
};

/// `keys` were built from `library`. Albums the order cannot tell apart keep library order, and
/// albums without the key's value come last in both directions. Without grouping there is always one
/// section, even an empty one; a grouping of no albums is no sections.
std::vector<BrowseSection> browse_albums(const Library& library, const AlbumKeyTable& keys,
                                         std::span<const BrowseFilter> filters, BrowseSortKey sort,
                                         bool descending, BrowseGroup group);

/// Whether the album at `position` passes one filter. Played asks for a recorded last play, so an
/// album with plays but no time of the last passes neither Played nor Unplayed.
bool browse_filter_matches(const Library& library, const AlbumKeyTable& keys, AlbumIndex position,
                           const BrowseFilter& filter);

}  // namespace vantor
