#pragma once

#include "library/browse_state.hpp"
#include "library/library.hpp"
#include "library/query/browse.hpp"
#include "library/query/shelves.hpp"
#include "library/queue_item.hpp"
#include "library/track_index.hpp"

#include <optional>
#include <string>
#include <vector>

// What the header of a label's, artist's, genre's, decade's, release type's or the unplayed page
// says, and which tracks its Play and Shuffle buttons queue. Pure.

namespace vantor::ui {

/// An artist's releases in a few words, worked out once per artist and library.
struct ArtistSummary {
    /// "4 releases · 1994–2003".
    std::string facts;
    /// The three labels the artist's albums carry most, each as first written.
    std::vector<std::string> top_labels;
    /// The four tracks to start with: favourites, then the most played, then by title.
    std::vector<TrackPos> top_tracks;
};
ArtistSummary artist_summary(const Library& library, const TrackIndex& tracks, std::string_view key);

struct ScopeHeader {
    /// "LABEL", "ARTIST", "GENRE", "DECADE", "RELEASE TYPE" or "UNPLAYED".
    std::string caption;
    /// "12 releases · 1994–2003 · Techno, House", "3 unplayed releases".
    std::string facts;
};

/// The header of a page's scope; none for all albums, the favourites, the recently played and a
/// label that the shelves don't know. An artist's facts come from its summary.
std::optional<ScopeHeader> scope_header(const BrowseScope& scope, const Library& library,
                                        const ShelfSet& shelves, const ArtistSummary* artist);

/// At most 250 tracks of the page's albums in its order, each album by disc and track; shuffled,
/// 250 drawn at random from all of them. Empty when the index holds no track of these albums.
std::vector<TrackPos> scope_tracks(const Library& library, const TrackIndex& tracks,
                                   const std::vector<BrowseSection>& sections, bool shuffle,
                                   std::uint64_t seed);

/// The most a page's Play or Shuffle queues.
inline constexpr std::size_t scope_queue_limit = 250;

}  // namespace vantor::ui
