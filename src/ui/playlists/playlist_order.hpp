#pragma once

#include "library/track.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor::ui {

/// The orders of the playlists index, as its ORDER buttons name them.
enum class PlaylistOrder : std::uint8_t { Name, Tracks, Runtime, Shuffle };

/// The index's rows: those whose lower-cased name holds the trimmed, lower-cased `filter`, in the
/// order asked for. Name ignores case; Tracks and Runtime put the most first, equal ones by name
/// as written; Shuffle deals the filtered rows by `seed`, the same seed giving the same order.
/// Every sort is stable.
std::vector<PlaylistSummary> playlist_index_rows(std::vector<PlaylistSummary> source, std::string_view filter,
                                                 PlaylistOrder order, std::uint64_t seed);

/// "12 tracks · 48:02", without a singular; "11 tracks · 1 missing · 45:10" for a playlist that
/// counts entries whose files the server no longer has, so that the count it lists elsewhere adds up.
std::string playlist_meta_text(std::uint32_t tracks, std::uint32_t seconds, std::uint32_t missing = 0);

}  // namespace vantor::ui
