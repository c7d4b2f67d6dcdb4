#pragma once

#include "library/positions.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The rows of the shelves: index pages on which each row sums up the albums of one artist, label,
// genre or decade. Albums are named by their position in the library's list.

namespace vantor {

/// One group of a grouping.
struct ShelfGroup {
    /// Never empty.
    std::string key;
    /// The written form that the group's albums use most.
    std::string name;
    /// Distinct albums.
    std::uint64_t count = 0;

    friend bool operator==(const ShelfGroup&, const ShelfGroup&) = default;
};

/// One row of a shelf.
struct ShelfEntry {
    /// A folded label or genre, an artist key, a decade's first year; empty for "No label".
    std::string key;
    std::string name;
    /// A label's top genres, an artist's top labels; at most three.
    std::vector<std::string> top_names;
    /// At most five album positions, newest first.
    Positions preview;
    std::uint64_t release_count = 0;
    /// The greatest `added` of the row's albums; 0 without albums.
    std::int64_t latest_added = 0;
    std::optional<std::uint16_t> first_year;
    std::optional<std::uint16_t> last_year;

    friend bool operator==(const ShelfEntry&, const ShelfEntry&) = default;
};

}  // namespace vantor
