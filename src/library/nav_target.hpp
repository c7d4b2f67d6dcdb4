#pragma once

#include "library/browse_state.hpp"
#include "library/track_rows.hpp"

#include <cstdint>
#include <string>
#include <variant>

// Which page the main window shows, with the settings that make it that page. Targets compare
// structurally, so that going to the page already shown can be told apart from going somewhere new.

namespace vantor {

/// The index pages of the sidebar. The sidebar's Albums (0) and Tracks (1) open a Browse and a Tracks
/// target instead, so no Section carries them.
enum class SectionKind : std::uint8_t { Artists = 2, Labels, Genres, Years, ReleaseTypes, Playlists };

/// The track list with its order.
struct TracksView {
    TrackSortKey sort = TrackSortKey::Artist;
    /// Random only.
    std::uint64_t seed = 0;
    bool descending = false;
    bool favourites_only = false;

    static constexpr TracksView all_tracks() { return {}; }
    static constexpr TracksView favourite_tracks() { return {TrackSortKey::Added, 0, true, true}; }

    friend bool operator==(const TracksView& a, const TracksView& b) {
        return a.sort == b.sort && (a.sort != TrackSortKey::Random || a.seed == b.seed) &&
               a.descending == b.descending && a.favourites_only == b.favourites_only;
    }
};

struct AlbumPage {
    std::string album_id;
    friend bool operator==(const AlbumPage&, const AlbumPage&) = default;
};

struct PlaylistPage {
    std::string playlist_id;
    friend bool operator==(const PlaylistPage&, const PlaylistPage&) = default;
};

struct SearchPage {
    /// In the search language, as typed.
    std::string query;
    friend bool operator==(const SearchPage&, const SearchPage&) = default;
};

struct ListeningPage {
    friend bool operator==(const ListeningPage&, const ListeningPage&) = default;
};

struct SettingsPage {
    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

/// One page of the main window. A copy is a deep copy.
using NavTarget = std::variant<SectionKind, BrowseState, AlbumPage, PlaylistPage, SearchPage, TracksView,
                               ListeningPage, SettingsPage>;

}  // namespace vantor
