#pragma once

#include "library/browse_state.hpp"
#include "library/library.hpp"
#include "library/query/shelves.hpp"

#include <optional>
#include <string>

// The names and counts that a Browse page's heading, toolbar and the navigation bar show for its
// scope. Pure: they read the library and its shelves and change nothing.

namespace vantor::ui {

/// "Albums" (or "Recently added" by newest first), the label's, artist's or genre's own spelling,
/// "1990s", "Favourites", "Unplayed", "Recently played"; an unknown key is shown as it is.
std::string scope_title(const BrowseState& state, const Library& library, const ShelfSet& shelves);

/// The releases of a label, artist, genre, decade or release type, and the unplayed albums; none
/// for the scopes without a count of their own, and for a label the shelves don't know.
std::optional<std::uint64_t> scope_release_count(const BrowseScope& scope, const Library& library,
                                                 const ShelfSet& shelves);

/// The stored spelling of the first genre (or release type) of the library's albums whose fold key
/// is `key`; the key itself when none is.
std::string facet_display_name(const Library& library, bool release_type, std::string_view key);

}  // namespace vantor::ui
