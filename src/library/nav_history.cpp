/*
 * Keeps visited pages and their scroll records in two parallel vectors, with one index marking the
 * page shown. Both vectors must keep equal length and the index must stay inside them, as every
 * access relies on it unchecked. A move first stores the leaving scroll under the old index, then
 * changes the index; edits of the current page touch only its entry.
 */
#include "library/nav_history.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace vantor {

NavHistory::NavHistory(NavTarget start) : entries_{std::move(start)}, scrolls_(1) {}

ScrollRestore NavHistory::restore() const {
    const auto* page = std::get_if<BrowseState>(&current());
    const bool list = page && (page->view_mode == ViewMode::Grid || page->view_mode == ViewMode::Contact);
    return {current_scroll(), list};
}

void NavHistory::push(NavTarget target) {
    // Cuts both vectors after the current entry. With pages A, B, C and B current, pushing D
    // leaves A, B, D and index 2.
    entries_.resize(current_ + 1);
    scrolls_.resize(current_ + 1);
    entries_.push_back(std::move(target));
    scrolls_.emplace_back();
    current_ = entries_.size() - 1;
}

NavMove NavHistory::navigate(NavTarget target, const ScrollRecord& leaving) {
    if (const auto* album = std::get_if<AlbumPage>(&target); album && album->album_id.empty())
        return NavMove::None;
    if (target == current()) return NavMove::Same;
    // Must precede `push`, which moves `current_` to the new entry.
    scrolls_[current_] = leaving;
    push(std::move(target));
    return NavMove::Moved;
}

NavMove NavHistory::back(const ScrollRecord& leaving) {
    scrolls_[current_] = leaving;
    if (current_ == 0) return NavMove::None;
    --current_;
    return NavMove::Moved;
}

NavMove NavHistory::forward(const ScrollRecord& leaving) {
    scrolls_[current_] = leaving;
    if (current_ + 1 == entries_.size()) return NavMove::None;
    ++current_;
    return NavMove::Moved;
}

SearchEdit NavHistory::type_search(std::string_view query, const ScrollRecord& leaving) {
    auto* search = std::get_if<SearchPage>(&entries_[current_]);
    // Trimming only decides whether the query is blank; the text is stored with its spaces.
    if (!trim(query).empty()) {
        if (search) {
            // Forward entries survive this, as nothing is pushed.
            search->query = query;
            return SearchEdit::Replaced;
        }
        scrolls_[current_] = leaving;
        push(SearchPage{std::string(query)});
        return SearchEdit::Pushed;
    }
    if (!search) return SearchEdit::None;
    // The Search entry keeps its last non-blank query, so Forward shows it again.
    back(leaving);
    return SearchEdit::Left;
}

BrowseState* NavHistory::browse() {
    return std::get_if<BrowseState>(&entries_[current_]);
}

bool NavHistory::set_tracks_view(const TracksView& view) {
    auto* page = std::get_if<TracksView>(&entries_[current_]);
    if (page) *page = view;
    return page != nullptr;
}

void NavHistory::replace_current(NavTarget target) {
    entries_[current_] = std::move(target);
    // The old offset belonged to the replaced page. Forward entries stay.
    scrolls_[current_] = {};
}

bool NavHistory::set_browse_view_mode(ViewMode mode) {
    BrowseState* page = browse();
    if (page) page->view_mode = mode;
    return page != nullptr;
}

bool NavHistory::choose_browse_sort(BrowseSortKey key) {
    BrowseState* page = browse();
    if (page) page->sort = key;
    return page != nullptr;
}

bool NavHistory::shuffle_browse_order(std::uint64_t seed) {
    return choose_browse_sort(BrowseSortKey::shuffle(seed));
}

bool NavHistory::add_browse_filter(const BrowseFilter& chip) {
    BrowseState* page = browse();
    if (!page) return false;
    if (page->scope.to_filter() != chip && std::ranges::find(page->filters, chip) == page->filters.end())
        page->filters.push_back(chip);
    // True even when the chip was not added: it reports a Browse page, not a change.
    return true;
}

bool NavHistory::edit_browse(const std::function<void(BrowseState&)>& edit) {
    BrowseState* page = browse();
    if (page) edit(*page);
    return page != nullptr;
}

}  // namespace vantor
