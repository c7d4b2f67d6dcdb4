/*
 * Filters and orders the rows of the playlists index, and words the line that sums up a playlist's
 * tracks and running time. The rows are taken by value and moved through a working list that pairs
 * each summary with its lower-cased name, then moved out in their final order.
 */
#include "ui/playlists/playlist_order.hpp"

#include "base/random.hpp"
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "ui/kit/format.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::ui {

std::vector<PlaylistSummary> playlist_index_rows(std::vector<PlaylistSummary> source, std::string_view filter,
                                                 PlaylistOrder order, std::uint64_t seed) {
    const std::string wanted = to_lower(trim(filter));
    std::vector<std::pair<std::string, PlaylistSummary>> rows;
    rows.reserve(source.size());
    for (PlaylistSummary& summary : source) {
        // Folded once per playlist and kept beside the summary, since both the filter and the sort
        // by name compare it; a blank filter lets every row through.
        std::string folded = to_lower(summary.name);
        if (!wanted.empty() && folded.find(wanted) == std::string::npos) continue;
        rows.emplace_back(std::move(folded), std::move(summary));
    }
    // Compares the names as written, byte by byte, so as a tie-break "Zed" comes before "abba",
    // while the Name order puts "abba" first.
    const auto by_name = [](const auto& a, const auto& b) { return a.second.name < b.second.name; };
    switch (order) {
        case PlaylistOrder::Name:
            std::ranges::stable_sort(rows, [](const auto& a, const auto& b) { return a.first < b.first; });
            break;
        case PlaylistOrder::Tracks:
            std::ranges::stable_sort(rows, [&](const auto& a, const auto& b) {
                if (a.second.songCount != b.second.songCount) return a.second.songCount > b.second.songCount;
                return by_name(a, b);
            });
            break;
        case PlaylistOrder::Runtime:
            std::ranges::stable_sort(rows, [&](const auto& a, const auto& b) {
                if (a.second.duration != b.second.duration) return a.second.duration > b.second.duration;
                return by_name(a, b);
            });
            break;
        // Deals the rows that passed the filter from the order they came in, so a seed repeats its
        // result only for the same rows in the same incoming order.
        case PlaylistOrder::Shuffle: Xorshift(seed).shuffle(rows); break;
    }
    std::vector<PlaylistSummary> ordered;
    ordered.reserve(rows.size());
    for (auto& row : rows) ordered.push_back(std::move(row.second));
    return ordered;
}

std::string playlist_meta_text(std::uint32_t tracks, std::uint32_t seconds, std::uint32_t missing) {
    if (missing == 0) return fmt::format("{} tracks · {}", tracks, format_duration(seconds));
    return fmt::format("{} tracks · {} missing · {}", tracks, missing, format_duration(seconds));
}

}  // namespace vantor::ui
