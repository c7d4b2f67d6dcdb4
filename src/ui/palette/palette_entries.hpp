#pragma once

#include "app/prefs.hpp"
#include "library/library_load.hpp"
#include "library/nav_target.hpp"
#include "ui/theme/color.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The rows of the command palette for what was typed: commands, themes and settings, and hits from
// the library. Built anew from the query every time it is read; only the track scan is cached, in
// the track index it scanned. Pure apart from that cache; main thread.

namespace vantor::ui {

namespace palette {

struct Go {
    NavTarget target;
};
/// A position in the track index the rows were built from.
struct PlayTrack {
    TrackPos track = 0;
};
struct Theme {
    ColorScheme scheme = ColorScheme::PlainDark;
};
struct FlipPolarity {};
struct ToggleDynamicAccent {};
struct CycleReplayGain {};
struct OpenEqualizer {};
struct ToggleEqualizer {};
/// None: every library.
struct FilterLibrary {
    std::optional<std::uint32_t> library_id;
};
struct ResetSpeed {};
struct RandomAlbum {
    bool play = false;
};
struct ShowShortcuts {};
struct ToggleSettings {};
struct SetDensity {
    Density density = Density::Normal;
};
struct SetViewMode {
    ViewMode mode = ViewMode::Grid;
};
struct ToggleQueue {};
struct ToggleListening {};
struct ToggleMiniPlayer {};
struct ToggleShuffle {};
struct CycleRepeat {};
struct PlaySimilar {};
/// Neither minutes nor the end of the track: off.
struct SleepTimer {
    std::optional<std::uint32_t> minutes;
    bool end_of_track = false;
};
/// 0 clears.
struct RatePlaying {
    int stars = 0;
};
struct ServerConnection {};
struct Resync {};
struct NewPlaylist {};
struct SaveQueueAsPlaylist {};

}  // namespace palette

using PaletteAction =
    std::variant<palette::Go, palette::PlayTrack, palette::Theme, palette::FlipPolarity,
                 palette::ToggleDynamicAccent, palette::CycleReplayGain, palette::OpenEqualizer,
                 palette::ToggleEqualizer, palette::FilterLibrary, palette::ResetSpeed, palette::RandomAlbum,
                 palette::ShowShortcuts, palette::ToggleSettings, palette::SetDensity, palette::SetViewMode,
                 palette::ToggleQueue, palette::ToggleListening, palette::ToggleMiniPlayer,
                 palette::ToggleShuffle, palette::CycleRepeat, palette::PlaySimilar, palette::SleepTimer,
                 palette::RatePlaying, palette::ServerConnection, palette::Resync, palette::NewPlaylist,
                 palette::SaveQueueAsPlaylist>;

/// One row of the palette.
struct PaletteEntry {
    /// Track hits: the track's position in the index.
    std::optional<TrackPos> track_index;
    PaletteAction action;
    std::string title;
    std::string description;
    /// The cover the row shows.
    std::optional<std::string> art_id;
    /// Album hits: what ⌘↵ plays and ⌥↵ queues next.
    std::optional<std::string> album_id;
    /// "ACTION", "ALBUM", "TRACK", "THEME", "PREF", "LABEL", "ARTIST", "PLAYLIST".
    std::string_view kind;
    std::optional<std::string_view> hint;
    /// Theme rows: background, panel and text of the scheme, then its accent.
    std::optional<std::array<Rgb, 4>> swatch;
    /// Higher first.
    std::int32_t rank = 0;
};

/// What the rows are made from.
struct PaletteSources {
    const LoadedLibrary& library;
    /// The server's libraries; their rows show only when there are two or more.
    std::span<const LibraryRef> libraries;
    std::optional<std::uint32_t> selected_library;
    std::optional<Rgb> custom_accent;
    /// The account's playlists, for their hits.
    std::span<const PlaylistSummary> playlists = {};
};

inline constexpr std::size_t palette_row_limit = 18;
/// Tracks kept from one scan before the final cut.
inline constexpr std::size_t palette_track_limit = 40;

/// At most 18 rows, in the order shown. A query with a key:value term lists albums and tracks of
/// the search; any other lists commands, then for a typed text also themes, densities, labels,
/// artists, albums and tracks, all by rank.
std::vector<PaletteEntry> build_palette_entries(std::string_view query, const PaletteSources& sources);

/// The best 40 (score, position) pairs of the tracks for a query, best first; the last query's are
/// reused from the index's cache.
PaletteCache::Scored palette_track_hits(std::string_view trimmed_query, const TrackIndex& tracks);

}  // namespace vantor::ui
