/*
 * Works out the rows, total length and summary of the Tracks page, and how a click changes the
 * sort. `ordered_rows` sorts the index, then `filter_rows` drops the rows that miss a word,
 * shuffles if asked and adds up the time; `order_tracks` runs both in one go. Rows are positions
 * into the index and into the filter texts, so these must all come from the same index.
 */
#include "ui/tracks/track_order.hpp"

#include "base/random.hpp"
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/track_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantor::ui {

std::vector<std::string> filter_words(std::string_view filter) {
    std::vector<std::string> words;
    for (const std::string_view word : split_words(trim(filter))) words.push_back(to_lower(word));
    return words;
}

std::vector<TrackPos> ordered_rows(const TrackIndex& index, const Library& library,
                                   const StringSet* favourites, const TracksView& view) {
    std::vector<TrackRowKey> keys = track_row_keys(index, library, favourites, {}, view.sort);
    // Random keys are left unsorted, because the shuffle in `filter_rows` needs the same starting
    // order each time to give the same result for a seed.
    if (view.sort != TrackSortKey::Random) sort_track_rows(keys, view.descending);
    std::vector<TrackPos> rows;
    rows.reserve(keys.size());
    for (const TrackRowKey& key : keys) rows.push_back(key.index);
    return rows;
}

std::vector<std::string> track_filter_texts(const TrackIndex& index, const Library& library) {
    std::vector<std::string> texts;
    texts.reserve(index.tracks.size());
    for (const Track& track : index.tracks) {
        // Each track adds exactly one text, even without an album, since `filter_rows` looks texts
        // up by track position. Skipping one would shift all that follow.
        texts.push_back(
            track_filter_text(track, track.albumId ? library.album_by_id(*track.albumId) : nullptr));
    }
    return texts;
}

TrackOrder filter_rows(const TrackIndex& index, std::span<const TrackPos> ordered,
                       std::span<const std::string> texts, std::span<const std::string> words,
                       const TracksView& view) {
    TrackOrder order;
    // Without words the texts are never read, which is why `order_tracks` may pass an empty list
    // and save building them.
    if (words.empty()) {
        order.rows.assign(ordered.begin(), ordered.end());
    } else {
        for (const TrackPos row : ordered) {
            const std::string_view text = texts[row];
            if (std::ranges::all_of(words, [&](const std::string& word) { return contains(text, word); })) {
                order.rows.push_back(row);
            }
        }
    }
    // Shuffling comes after filtering, so the arrangement depends on the seed and on which rows
    // are left: another filter can order the same tracks differently.
    if (view.sort == TrackSortKey::Random) Xorshift(view.seed).shuffle(order.rows);
    // A track of unknown length adds 0 and still counts as a row.
    for (const TrackPos row : order.rows) order.total_secs += index.tracks[row].duration.value_or(0);
    return order;
}

TrackOrder order_tracks(const TrackIndex& index, const Library& library, const StringSet* favourites,
                        std::span<const std::string> words, const TracksView& view) {
    const std::vector<TrackPos> ordered = ordered_rows(index, library, favourites, view);
    return filter_rows(index, ordered,
                       words.empty() ? std::vector<std::string>() : track_filter_texts(index, library), words,
                       view);
}

std::string tracks_summary(std::size_t count, std::uint64_t total_secs) {
    // The total goes through a float, as the page has always shown it: huge sums round.
    const auto total = static_cast<float>(total_secs);
    std::string length;
    // A total of 0 fails this test and leaves the length empty, so the summary is the bare count
    // without a separator.
    if (std::isnormal(total) && total >= 1) {
        const auto secs = static_cast<std::uint64_t>(total);
        // 3787 seconds give 1 hour, 63 % 60 = 3 minutes and 7 seconds, "1:03:07"; 187 seconds stay
        // below the hour and give "3:07".
        length = secs >= 3600 ? fmt::format("{}:{:02}:{:02}", secs / 3600, secs / 60 % 60, secs % 60)
                              : fmt::format("{}:{:02}", secs / 60, secs % 60);
    }
    const std::string counted = count == 1 ? std::string("1 track") : fmt::format("{} tracks", count);
    return length.empty() ? counted : fmt::format("{} · {}", counted, length);
}

std::span<const TrackPos> rows_from(std::span<const TrackPos> rows, std::size_t row) {
    // Clamping makes a row past the end yield an empty span, where `subspan` alone would be
    // undefined. For row 200 of 600, the 400 rows that remain are fewer than the limit, so all of
    // them are taken.
    const std::size_t first = std::min(row, rows.size());
    return rows.subspan(first, std::min(play_limit, rows.size() - first));
}

namespace {

std::optional<TrackSortKey> sort_of_column(TrackColumn column) {
    switch (column) {
        case TrackColumn::Title: return TrackSortKey::Title;
        case TrackColumn::Artist: return TrackSortKey::Artist;
        case TrackColumn::Album: return TrackSortKey::Album;
        case TrackColumn::Label: return TrackSortKey::Label;
        case TrackColumn::Year: return TrackSortKey::Year;
        case TrackColumn::Bpm: return TrackSortKey::Bpm;
        case TrackColumn::Plays: return TrackSortKey::Plays;
        case TrackColumn::LastPlayed: return TrackSortKey::LastPlayed;
        case TrackColumn::Rating: return TrackSortKey::Rating;
        case TrackColumn::Time: return TrackSortKey::Time;
        case TrackColumn::Star:
        case TrackColumn::Actions: break;
    }
    return std::nullopt;
}

/// Texts read from A, numbers from the largest.
bool starts_descending(TrackSortKey key) {
    return key != TrackSortKey::Title && key != TrackSortKey::Artist && key != TrackSortKey::Album &&
           key != TrackSortKey::Label;
}

}  // namespace

// Searches `sort_of_column` backwards instead of keeping a second table, so the two cannot
// disagree. Star and Actions give an empty optional, which equals no key, and Random belongs to no
// column, so no header shows it.
std::optional<TrackColumn> column_of_sort(TrackSortKey key) {
    for (std::size_t code = 0; code < track_column_count; ++code) {
        const auto column = static_cast<TrackColumn>(code);
        if (sort_of_column(column) == key) return column;
    }
    return std::nullopt;
}

std::optional<TracksView> sorted_by_column(TracksView view, TrackColumn column) {
    const auto key = sort_of_column(column);
    if (!key) return std::nullopt;
    // From another order, a first click on Plays sorts descending and a second one ascending;
    // Title starts ascending.
    if (view.sort == *key) {
        view.descending = !view.descending;
    } else {
        view.sort = *key;
        view.descending = starts_descending(*key);
    }
    return view;
}

TracksView sorted_by_button(TracksView view, TrackSortKey key) {
    if (view.sort == key) {
        view.descending = !view.descending;
    } else {
        view.sort = key;
        // Unlike a header click, a new key starts descending here whatever it is, text keys
        // included.
        view.descending = true;
    }
    return view;
}

std::string row_number_text(std::size_t position) {
    return fmt::format("{:02}", position + 1);
}

}  // namespace vantor::ui
