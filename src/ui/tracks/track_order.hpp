#pragma once

#include "app/column_prefs.hpp"
#include "library/nav_target.hpp"
#include "library/track_index.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which tracks the Tracks page shows, in which order, and what its summary line says. Pure; safe
// from any thread.

namespace vantor::ui {

/// The filter's words: split at white space and lower-cased; none for a blank filter.
std::vector<std::string> filter_words(std::string_view filter);

/// The rows of the page, as positions in the index, and their total length.
struct TrackOrder {
    std::vector<TrackPos> rows;
    std::uint64_t total_secs = 0;
};

/// The tracks that hold every word, only those in `favourites` when it is given, in the order of
/// `view`: a stable sort with missing keys last, or the seed's shuffle of the index order.
TrackOrder order_tracks(const TrackIndex& index, const Library& library, const StringSet* favourites,
                        std::span<const std::string> words, const TracksView& view);

// The same in steps, so that a page sorts once per order and only filters per keystroke: a stable
// sort restricted to some rows is the sort of those rows.

/// Every track (of `favourites` when given) in the order of `view`; a Random view leaves them in
/// index order, to be shuffled once filtered.
std::vector<TrackPos> ordered_rows(const TrackIndex& index, const Library& library,
                                   const StringSet* favourites, const TracksView& view);
/// What the filter's words are sought in, per track of the index.
std::vector<std::string> track_filter_texts(const TrackIndex& index, const Library& library);
/// Those of `ordered` whose text holds every word, in order, shuffled for a Random view.
TrackOrder filter_rows(const TrackIndex& index, std::span<const TrackPos> ordered,
                       std::span<const std::string> texts, std::span<const std::string> words,
                       const TracksView& view);

/// "1 track · 3:07", "12 tracks · 1:03:07", "0 tracks".
std::string tracks_summary(std::size_t count, std::uint64_t total_secs);

/// The most that one press queues.
inline constexpr std::size_t play_limit = 500;

/// The rows that playing from `row` queues: it and at most 499 after it.
std::span<const TrackPos> rows_from(std::span<const TrackPos> rows, std::size_t row);

/// The order that a click on a column's header gives: the other direction of the order shown, else
/// that column's order in its first direction. None for the columns without an order.
std::optional<TracksView> sorted_by_column(TracksView view, TrackColumn column);
/// The same for the "Most played", "Last played" and "Top rated" buttons, which start descending.
TracksView sorted_by_button(TracksView view, TrackSortKey key);
/// The column whose header shows the order, if any.
std::optional<TrackColumn> column_of_sort(TrackSortKey key);

/// "01" … "99", then "100" and up.
std::string row_number_text(std::size_t position);

}  // namespace vantor::ui
