/*
 * Turns the palette's text into a ranked list of limited length. Text that parses into search
 * terms goes to the library search alone; other text is scored against the commands and, unless
 * blank, against themes, densities, labels, artists, albums, playlists and tracks, and the matches
 * are merged by rank. Kinds add different offsets to their scores, which decides between equally
 * good matches. Track hits are cached on the track index under the trimmed text. Track rows hold
 * positions, so the result is valid only with the library it was built from.
 */
#include "ui/palette/palette_entries.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"
#include "library/query/search.hpp"
#include "ui/palette/palette_score.hpp"
#include "ui/theme/color_scheme.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::ui {

namespace {

using namespace palette;

// A fixed row before matching. The views point at string literals, which live as long as the
// program; push_command receives copies.
struct Command {
    std::string_view title;
    std::string_view description;
    std::optional<std::string_view> hint;
    // The whole rank while the text is blank; once there is text a tenth of it is added to the
    // score, so 106 counts as 10.
    std::int32_t base;
    PaletteAction action;
};

// The order here does not decide the order on screen: rows are sorted by base, then by title. The
// three commands with base 94 therefore show as Equalizer, Save Queue as Playlist…, Toggle
// Equalizer.
std::vector<Command> fixed_commands() {
    using Kind = BrowseSortKey::Kind;
    using Scope = BrowseScope::Kind;
    return {
        {"Settings", "Audio device, ReplayGain, themes, server, and storage", "⌘,", 106, ToggleSettings{}},
        {"Now Playing View", "Full-screen artwork, tracklist, and lyrics", "⌘L", 104, ToggleListening{}},
        {"Mini Player", "A small player that stays above other windows", "⇧⌘M", 103, ToggleMiniPlayer{}},
        {"Unplayed Albums", "Browse albums with zero plays", std::nullopt, 101,
         Go{browse_of(Kind::Added, true, BrowseScope::of(Scope::Unplayed), ViewMode::Grid)}},
        {"Random Album", "Open a random album from the current view", "D", 99, RandomAlbum{false}},
        {"Play Random Album", "Pick a random album and start playing", "⇧D", 97, RandomAlbum{true}},
        {"Play Similar Tracks", "Build a mix based on the current track", std::nullopt, 96, PlaySimilar{}},
        {"New Playlist…", "Create a new playlist on Navidrome", "⌘N", 95, NewPlaylist{}},
        {"Save Queue as Playlist…", "Save the current queue as a Navidrome playlist", std::nullopt, 94,
         SaveQueueAsPlaylist{}},
        {"Reset Playback Speed", "Reset playback speed to 1.0x", "\\", 93, ResetSpeed{}},
        {"Cycle ReplayGain Mode", "Switch between Album, Track, and Off", std::nullopt, 95,
         CycleReplayGain{}},
        {"Equalizer", "Open the 10-band equalizer", std::nullopt, 94, OpenEqualizer{}},
        {"Toggle Equalizer", "Switch the equalizer on or bypass it", std::nullopt, 94, ToggleEqualizer{}},
        {"Toggle Light / Dark Mode", "Switch between light and dark themes", "⇧T", 93, FlipPolarity{}},
        {"Toggle Queue Drawer", "Show or hide upcoming tracks", "Q", 92, ToggleQueue{}},
        {"Toggle Dynamic Accent", "Match accent color to the playing cover (Plain themes)", std::nullopt, 89,
         ToggleDynamicAccent{}},
        {"Keyboard Shortcuts", "View all keyboard shortcuts", "?", 87, ShowShortcuts{}},
        {"View: Grid", "Album cover grid", "1", 85, SetViewMode{ViewMode::Grid}},
        {"View: Contact", "Compact cover grid", "2", 84, SetViewMode{ViewMode::Contact}},
        {"View: Table", "Detailed album table", "3", 83, SetViewMode{ViewMode::Table}},
        {"View: Split", "Album list with track inspector", "4", 82, SetViewMode{ViewMode::Split}},
        {"Toggle Shuffle", "Shuffle playback order", "S", 78, ToggleShuffle{}},
        {"Cycle Repeat", "Off → All → One", "R", 77, CycleRepeat{}},
        {"Resync Library", "Refresh albums and tracks from Navidrome", std::nullopt, 75, Resync{}},
        {"Sleep Timer: 30 Minutes", "Fade out and pause playback in 30 minutes", std::nullopt, 74,
         SleepTimer{30}},
        {"Sleep Timer: End of Track", "Pause when the current track finishes", std::nullopt, 73,
         SleepTimer{std::nullopt, true}},
        {"Sleep Timer: 15 Minutes", "Fade out and pause playback in 15 minutes", std::nullopt, 68,
         SleepTimer{15}},
        {"Sleep Timer: 60 Minutes", "Fade out and pause playback in 60 minutes", std::nullopt, 67,
         SleepTimer{60}},
        {"Sleep Timer: Off", "Cancel the active sleep timer", std::nullopt, 66, SleepTimer{}},
    };
}

// Adds the row if the text is blank or matches the title, the description or the two joined;
// otherwise adds nothing.
void push_command(std::vector<PaletteEntry>& rows, std::string_view query, std::string title,
                  std::string description, std::optional<std::string_view> hint, std::int32_t base,
                  PaletteAction action) {
    std::int32_t rank = base;
    if (!trim(query).empty()) {
        auto score = palette_match_score(query, title);
        // The title is tried alone first, and a match found any other way loses 60. With base 106,
        // a score of 200 ranks 210 through the title and 150 through the description.
        if (!score) {
            score = palette_match_score(query, description);
            // Joined last, for text whose words are spread over title and description.
            if (!score) score = palette_match_score(query, fmt::format("{} {}", title, description));
            if (!score) return;
            *score -= 60;
        }
        // Integer division keeps the base small beside the score, so it mainly separates close
        // matches.
        rank = *score + base / 10;
    }
    rows.push_back(PaletteEntry{.action = std::move(action),
                                .title = std::move(title),
                                .description = std::move(description),
                                .kind = "ACTION",
                                .hint = hint,
                                .rank = rank});
}

void push_commands(std::vector<PaletteEntry>& rows, std::string_view query, const PaletteSources& sources) {
    const auto fixed = fixed_commands();
    // The rating and server rows sit between the sleep timers and the libraries, as listed.
    for (const Command& command : fixed) {
        push_command(rows, query, std::string(command.title), std::string(command.description), command.hint,
                     command.base, command.action);
    }
    // The bases run from 64 for one star to 60 for five, and clearing follows with 59, so blank
    // text lists them in that order.
    for (int stars = 1; stars <= 5; ++stars) {
        const std::string_view plural = stars == 1 ? "" : "s";
        push_command(rows, query, fmt::format("Rate Playing Track: {} Star{}", stars, plural),
                     fmt::format("Give the current track {} star{}", stars, plural), std::nullopt, 65 - stars,
                     RatePlaying{stars});
    }
    push_command(rows, query, "Rate Playing Track: Clear", "Remove the current track's rating", std::nullopt,
                 59, RatePlaying{0});
    push_command(rows, query, "Server Connection…", "Configure Navidrome URL, username, and password",
                 std::nullopt, 65, ServerConnection{});
    // With fewer than two libraries there is nothing to choose between.
    if (sources.libraries.size() >= 2) {
        push_command(
            rows, query, "Library: All libraries",
            sources.selected_library ? "Show every music library" : "Active · show every music library",
            std::nullopt, 86, FilterLibrary{});
        // These share base 85, one below the row for all libraries, so with blank text they come
        // after it and sort by title.
        for (const LibraryRef& library : sources.libraries) {
            push_command(rows, query, fmt::format("Library: {}", library.name),
                         sources.selected_library == library.id ? "Active music library"
                                                                : "Filter library to this music library",
                         std::nullopt, 85, FilterLibrary{library.id});
        }
    }
    using Kind = BrowseSortKey::Kind;
    push_command(rows, query, "Go to Albums", "Browse all albums", std::nullopt, 72,
                 Go{browse_of(Kind::Artist, false, {}, ViewMode::Grid)});
    push_command(rows, query, "Go to Tracks", "Browse all tracks", std::nullopt, 71,
                 Go{TracksView::all_tracks()});
    push_command(rows, query, "Go to Labels", "Browse by record label", std::nullopt, 70,
                 Go{SectionKind::Labels});
    push_command(rows, query, "Go to Artists", "Browse by artist", std::nullopt, 69,
                 Go{SectionKind::Artists});
}

// Fills both art_id and album_id: the first finds the cover, the second is what lets the palette
// play the album or queue it next.
PaletteEntry album_row(const Album& album, std::int32_t rank) {
    std::string description = album.artist;
    // Empty parts are skipped together with their separator, so an album with just an artist and a
    // date reads "Artist · 1999".
    if (!album.labels.empty() && !album.labels.front().empty()) description += " · " + album.labels.front();
    if (album.catalog_num && !album.catalog_num->empty())
        description.append(" · ").append(*album.catalog_num);
    if (const auto date = album.display_date()) description += " · " + *date;
    return PaletteEntry{.action = Go{AlbumPage{album.id}},
                        .title = album.name,
                        .description = std::move(description),
                        .art_id = album.id,
                        .album_id = album.id,
                        .kind = "ALBUM",
                        .hint = "⌘↵ Play",
                        .rank = rank};
}

// Leaves album_id unset, which is how the palette knows to preview the track instead of queueing
// an album. The position must belong to the library the rows are built from.
PaletteEntry track_row(const Track& track, TrackPos position, std::string description, std::int32_t rank) {
    return PaletteEntry{.track_index = position,
                        .action = PlayTrack{position},
                        .title = std::string(track.title),
                        .description = std::move(description),
                        .art_id = track.albumId,
                        .kind = "TRACK",
                        .hint = "⌥↵ Preview",
                        .rank = rank};
}

std::string artist_and_album(const Track& track) {
    return fmt::format("{} · {}", track.artist, track.album.value_or(""));
}

// Rows for text with search terms, in the order the search returns them, albums before tracks. The
// caller does not sort them, so the fixed ranks 100 and 90 merely agree with that order.
std::vector<PaletteEntry> search_rows(std::string_view trimmed, const LoadedLibrary& loaded) {
    std::vector<PaletteEntry> rows;
    // The search needs all three indexes; while one is missing, such text gives an empty list.
    if (!loaded.album_keys || !loaded.shelves || !loaded.track_keys) return rows;
    const SearchSources sources{loaded.library, *loaded.album_keys, *loaded.shelves,
                                loaded.tracks,  *loaded.track_keys, loaded.starred_tracks};
    const SearchResult found = search_library(trimmed, sources, palette_search_limits);
    for (const AlbumIndex album : found.albums) rows.push_back(album_row(loaded.library.albums[album], 100));
    for (const TrackPos position : found.tracks) {
        const Track& track = loaded.tracks.tracks[position];
        std::string description = artist_and_album(track);
        // A stored tempo of 0 is treated like a missing one.
        if (track.bpm && *track.bpm != 0) description += fmt::format(" · {} BPM", *track.bpm);
        rows.push_back(track_row(track, position, std::move(description), 90));
    }
    // Albums were added first, so the cut takes tracks from the end before it reaches an album.
    if (rows.size() > palette_row_limit) rows.resize(palette_row_limit);
    return rows;
}

// Called for text that is not blank. At equal scores the offsets put labels (15) before artists
// (14), albums (12), themes and playlists (10), tracks (6) and densities (0).
void push_library_rows(std::vector<PaletteEntry>& rows, std::string_view query,
                       const PaletteSources& sources) {
    for (std::size_t i = 0; i < scheme_count; ++i) {
        // Relies on the schemes being numbered from 0 without gaps.
        const auto scheme = static_cast<ColorScheme>(i);
        const SchemeInfo& info = scheme_info(scheme);
        const std::string title = fmt::format("Theme: {}", info.name);
        const std::string_view polarity = is_dark(scheme) ? "Dark" : "Light";
        // The polarity is scored along with the name, so "dark" can find a theme whose title does
        // not contain it.
        const auto score = palette_match_score(query, fmt::format("{} {}", title, polarity));
        if (!score) continue;
        const SchemeColors& colors = scheme_colors(scheme);
        rows.push_back(
            PaletteEntry{.action = Theme{scheme},
                         .title = title,
                         .description = std::string(polarity),
                         .kind = "THEME",
                         .swatch = std::array<Rgb, 4>{colors.background, colors.panel, colors.text,
                                                      scheme_accent(scheme, sources.custom_accent).accent},
                         .rank = *score + 10});
    }
    // The index is cast to Density, so the names must follow the order of its values, as must the
    // matching names in the palette model's toast.
    static constexpr std::array<std::string_view, 3> densities{"Compact", "Normal", "Spacious"};
    for (std::size_t i = 0; i < densities.size(); ++i) {
        const std::string title = fmt::format("Density: {}", densities[i]);
        const auto score = palette_match_score(query, title);
        if (!score) continue;
        rows.push_back(PaletteEntry{.action = SetDensity{static_cast<Density>(i)},
                                    .title = title,
                                    .description = "UI row and grid density",
                                    .kind = "PREF",
                                    .rank = *score});
    }

    const LoadedLibrary& loaded = sources.library;
    using Kind = BrowseSortKey::Kind;
    using Scope = BrowseScope::Kind;
    // Without shelves just the label and artist rows drop out; albums, playlists and tracks below
    // are still matched.
    if (loaded.shelves) {
        for (const LabelGroup& label : loaded.shelves->label_groups) {
            // A group with an empty key gets no row.
            if (label.key.empty()) continue;
            const auto score = palette_match_score(query, label.name);
            if (!score) continue;
            rows.push_back(PaletteEntry{
                .action = Go{browse_of(Kind::CatNo, false,
                                       BrowseScope::of(Scope::Label, fold_key(label.name)), ViewMode::Table)},
                .title = label.name,
                .description = fmt::format("{} releases", label.releases),
                .kind = "LABEL",
                .rank = *score + 15});
        }
        for (const ShelfEntry& artist : loaded.shelves->artists) {
            const auto score = palette_match_score(query, artist.name);
            if (!score) continue;
            rows.push_back(PaletteEntry{
                .action = Go{browse_of(Kind::Year, false, BrowseScope::of(Scope::Artist, artist.key),
                                       ViewMode::Grid)},
                .title = artist.name,
                .description = fmt::format("{} releases", artist.release_count),
                .kind = "ARTIST",
                .rank = *score + 14});
        }
    }
    std::string candidate;
    for (const Album& album : loaded.library.albums) {
        // The fields are scored as one line, so text can combine them, such as an artist and a
        // year. Of several labels only the first counts, as in the row's description.
        candidate =
            fmt::format("{} {} {} {} {}", album.name, album.artist,
                        album.labels.empty() ? std::string_view() : std::string_view(album.labels.front()),
                        album.catalog_num.value_or(""), album.display_date().value_or(""));
        const auto score = palette_match_score(query, candidate);
        if (score) rows.push_back(album_row(album, *score + 12));
    }
    for (const PlaylistSummary& playlist : sources.playlists) {
        const auto score = palette_match_score(query, playlist.name);
        if (!score) continue;
        rows.push_back(PaletteEntry{.action = Go{PlaylistPage{playlist.id}},
                                    .title = playlist.name,
                                    .description = fmt::format("{} tracks", playlist.songCount),
                                    .kind = "PLAYLIST",
                                    .rank = *score + 10});
    }
    // Trimmed here because the text is also the cache key: outer spaces must not make it a
    // different one. The hits arrive already cut to their own limit.
    for (const auto& [score, position] : palette_track_hits(trim(query), loaded.tracks)) {
        const Track& track = loaded.tracks.tracks[position];
        rows.push_back(track_row(track, position, artist_and_album(track), score + 6));
    }
}

// Higher score first, then the earlier position. Positions are unique, so no two hits tie and the
// same hits are cut and ordered the same way each time.
bool better(const std::pair<std::int32_t, TrackPos>& a, const std::pair<std::int32_t, TrackPos>& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
}

}  // namespace

// Scores the tracks against the text and returns the best, best first, at most palette_track_limit
// of them. The caller trims the text.
PaletteCache::Scored palette_track_hits(std::string_view trimmed_query, const TrackIndex& tracks) {
    // Compared before lowering, so the same words in another case are scored again.
    if (auto cached = tracks.palette_cache.get(); cached && cached->first == trimmed_query) {
        return std::move(cached->second);
    }
    const std::string lowered = to_lower(trimmed_query);
    PaletteCache::Scored hits;
    const std::vector<std::string_view> words = split_words(lowered);
    // Declared outside the loop and passed in for each track, so their memory can be reused.
    std::u32string scratch;
    std::string line;
    for (TrackPos i = 0; i < tracks.search_texts->size(); ++i) {
        // Rules tracks out by their pieces before the full line is fetched and scored. It must not
        // reject a line that would score, or that hit is lost.
        if (!may_score(words, tracks.search_texts->pieces(i))) continue;
        if (const auto score = fuzzy_word_score(lowered, tracks.search_texts->line(i, line), scratch)) {
            hits.emplace_back(*score, i);
        }
    }
    if (hits.size() > palette_track_limit) {
        // Moves the best hits to the front without ordering the rest, so the sort below handles no
        // more than the limit. The size check above keeps the middle iterator inside the vector.
        std::nth_element(hits.begin(), hits.begin() + palette_track_limit, hits.end(), better);
        hits.resize(palette_track_limit);
    }
    std::ranges::sort(hits, better);
    // Stored after the cut and the sort, so a cached answer equals a fresh one.
    tracks.palette_cache.set({std::string(trimmed_query), hits});
    return hits;
}

std::vector<PaletteEntry> build_palette_entries(std::string_view query, const PaletteSources& sources) {
    const std::string_view trimmed = trim(query);
    // A single parsed term is enough to leave out commands, themes and all other scored rows.
    if (!parse_query(trimmed).terms.empty()) return search_rows(trimmed, sources.library);
    std::vector<PaletteEntry> rows;
    push_commands(rows, query, sources);
    // Blank text lists the commands alone, ranked by their bases.
    if (!trimmed.empty()) push_library_rows(rows, query, sources);
    // Equal ranks go by title, and rows equal in both keep the order they were added in, so an
    // album stays ahead of a track of the same name.
    std::ranges::stable_sort(rows, [](const PaletteEntry& a, const PaletteEntry& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.title < b.title;
    });
    // Cut after sorting, so the lowest ranks are the ones dropped.
    if (rows.size() > palette_row_limit) rows.resize(palette_row_limit);
    return rows;
}

}  // namespace vantor::ui
