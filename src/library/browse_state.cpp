/*
 * Turns the state of a browse page into the conditions for its albums. A scope becomes at most one
 * filter, and `query_filters` joins it with the user's chips into one list.
 */
#include "library/browse_state.hpp"

namespace vantor {

std::optional<BrowseFilter> BrowseScope::to_filter() const {
    using F = BrowseFilter;
    switch (kind) {
        case Kind::All: return std::nullopt;
        // The "No label" group of `label_groups` has the empty key, so a scope with that key must
        // select the albums without labels.
        case Kind::Label: return key.empty() ? F::of(F::Kind::NoLabel) : F::label(key);
        case Kind::Artist: return F::artist(key);
        case Kind::Genre: return F::genre(key);
        case Kind::Decade: return F::decade_of(decade);
        case Kind::ReleaseType: return F::release_type(key);
        case Kind::Favourites: return F::of(F::Kind::Starred);
        case Kind::Unplayed: return F::of(F::Kind::Unplayed);
        case Kind::RecentlyPlayed: return F::of(F::Kind::Played);
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return std::nullopt;
}

bool BrowseSortKey::default_descending() const {
    switch (kind) {
        // This is only a default: `artist_route` opens its page by year ascending.
        case Kind::Year:
        case Kind::Added:
        case Kind::Plays:
        case Kind::LastPlayed:
        case Kind::Rating: return true;
        default: return false;
    }
}

std::vector<BrowseFilter> BrowseState::query_filters() const {
    std::vector<BrowseFilter> filters_of_page;
    filters_of_page.reserve(filters.size() + 1);
    if (auto scoped = scope.to_filter()) filters_of_page.push_back(std::move(*scoped));
    filters_of_page.insert(filters_of_page.end(), filters.begin(), filters.end());
    return filters_of_page;
}

BrowseState browse_of(BrowseSortKey::Kind sort, bool descending, BrowseScope scope, ViewMode mode) {
    BrowseState state;
    state.sort.kind = sort;
    state.descending = descending;
    state.scope = std::move(scope);
    state.view_mode = mode;
    return state;
}

}  // namespace vantor
