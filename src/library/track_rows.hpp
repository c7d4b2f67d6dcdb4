#pragma once

#include "library/track_index.hpp"

namespace vantor {

/// What the tracks table is sorted by. Random rows are shuffled by the page, not sorted.
enum class TrackSortKey : std::uint8_t {
    Title,
    Artist,
    Album,
    Label,
    Year,
    Bpm,
    Plays,
    LastPlayed,
    Rating,
    Time,
    Added,
    Random
};

/// One row of the tracks table, with its keys made once so that sorting only compares.
struct TrackRowKey {
    /// The text key; empty for the numeric ones.
    std::string text;
    /// Fold keys of the track's artist and album, the tie-breaks.
    std::string artist;
    std::string album;
    /// The numeric key; 0 for the text ones.
    std::int64_t number = 0;
    /// The track's position in the list that the rows were made from.
    std::size_t index = 0;
    /// 1 when the track has none.
    std::uint32_t disc = 1;
    /// The largest number when the track has none, so that it comes last on its disc.
    std::uint32_t track = UINT32_MAX;
    /// The track has no value for the key; such rows come last in both directions.
    bool missing = false;

    friend bool operator==(const TrackRowKey&, const TrackRowKey&) = default;
};

/// What the tracks table's filter words are sought in: title, artist, album, the album's labels,
/// catalogue number and genres, and remixer, lower-cased and joined by spaces.
std::string track_filter_text(const Track& track, const Album* album);

/// The rows of the tracks that pass: whose ids are in `only` when it is given, and whose filter
/// text (title, artist, album, the album's labels, catalogue number and genres, remixer, in lower
/// case) holds every word. `words` come lower-cased, without blanks. In track order.
std::vector<TrackRowKey> track_row_keys(std::span<const Track> tracks, const Library& library,
                                        const StringSet* only, std::span<const std::string> words,
                                        TrackSortKey key);

/// The same over an index, whose fold keys are made already.
std::vector<TrackRowKey> track_row_keys(const TrackIndex& index, const Library& library,
                                        const StringSet* only, std::span<const std::string> words,
                                        TrackSortKey key);

/// By the key in the chosen direction, then by artist, album, disc and track, always ascending, so
/// that an album's tracks stay in order. Missing values last either way. Stable.
void sort_track_rows(std::vector<TrackRowKey>& rows, bool descending);

/// Disc, then track number (unnumbered last on their disc), then folded title. Stable.
void sort_tracks_album_order(std::vector<Track>& tracks);

}  // namespace vantor
