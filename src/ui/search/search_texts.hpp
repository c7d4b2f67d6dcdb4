#pragma once

#include "library/query/search_query.hpp"

#include <optional>
#include <string>
#include <string_view>

// The rules of the search page that need no window: the chip of a term, and the quick filters
// that add or take away a common term.

namespace vantor::ui {

/// "LABEL: warp", "NOT UNPLAYED", "FMT: FLAC", "YEAR: 1990–1999".
std::string term_chip(const QueryTerm& term);

struct QuickFilter {
    std::string_view caption;
    std::string_view term;
};
inline constexpr QuickFilter search_quick_filters[] = {
    {"Unplayed", "is:unplayed"}, {"Favourites", "is:fav"}, {"EPs", "type:ep"}, {"Hi-Res", "is:hires"}};

/// Whether a piece of `query`, split at white space, is `term` (ASCII letters in any case).
bool query_has_term(std::string_view query, std::string_view term);

/// `query` without every copy of `term`, the rest joined by single spaces; or, when it has none,
/// with the term appended to the trimmed text.
std::string toggle_query_term(std::string_view query, std::string_view term);

/// "ALBUMS · 12", or "ALBUMS · FIRST 120" when the search stopped at its cap.
std::string result_header(std::string_view group, std::size_t count, std::size_t cap);

}  // namespace vantor::ui
