#pragma once

#include "library/nav_target.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The pages the user has visited, in order, each with where it was scrolled. Not saved: every launch
// starts with one entry. Main thread only, like the rest of the window's state.

namespace vantor {

/// Where a page stood. A new record is all zero.
struct ScrollRecord {
    /// The virtual list's position: the item of a scroll request still pending, else its own.
    std::uint64_t list_item = 0;
    /// The alignment of that pending request.
    std::uint32_t list_align = 0;
    /// How far the scroll area is scrolled down, in pixels, as a positive number.
    float offset = 0;

    friend bool operator==(const ScrollRecord&, const ScrollRecord&) = default;
};

/// What a page is set back to after a move through the history.
struct ScrollRestore {
    ScrollRecord record;
    /// Only a Browse page in the Grid or Contact layout takes the list position; others only the offset.
    bool list_position_applies = false;
};

enum class NavMove : std::uint8_t {
    /// Nothing changed (an Album without an id; Back at the first entry; Forward at the last).
    None,
    /// The target is the page already shown: only redraw.
    Same,
    /// The current entry changed: restore its scroll.
    Moved,
};

/// What typing into the search field did.
enum class SearchEdit : std::uint8_t {
    None,
    /// The current Search page took the new query; nothing to restore.
    Replaced,
    /// A Search page was pushed.
    Pushed,
    /// The query was erased on a Search page, which was left for the entry before it.
    Left,
};

class NavHistory {
  public:
    explicit NavHistory(NavTarget start);

    const NavTarget& current() const { return entries_[current_]; }
    const ScrollRecord& current_scroll() const { return scrolls_[current_]; }
    std::size_t index() const { return current_; }
    std::size_t size() const { return entries_.size(); }
    ScrollRestore restore() const;

    /// Drops the forward entries and appends `target` with a zero scroll record. Pushes even a target
    /// equal to the current one: `navigate` is what keeps the history free of such steps.
    void push(NavTarget target);

    /// Saves `leaving` for the current page and pushes `target`, unless it is the current page or an
    /// Album without an id.
    NavMove navigate(NavTarget target, const ScrollRecord& leaving);
    /// Each saves `leaving` for the current page, also when there is nowhere to go.
    NavMove back(const ScrollRecord& leaving);
    NavMove forward(const ScrollRecord& leaving);

    /// Typing `query` into the search field: a Search page follows it in place; elsewhere a non-blank
    /// query opens one. Erasing it on a Search page steps back.
    SearchEdit type_search(std::string_view query, const ScrollRecord& leaving);

    // Edits of a current Browse page in place: no entry is pushed and no scroll saved, so Back does not
    // undo them. Each is false, having done nothing, when the current page is not Browse.
    bool set_browse_view_mode(ViewMode mode);
    /// The descending flag stays.
    bool choose_browse_sort(BrowseSortKey key);
    bool shuffle_browse_order(std::uint64_t seed);
    /// Adds nothing when the page's scope already is that filter, or the chip is already there.
    bool add_browse_filter(const BrowseFilter& chip);
    /// Any other edit of the page's state, in place.
    bool edit_browse(const std::function<void(BrowseState&)>& edit);
    /// The order of a current Tracks page; false, doing nothing, on any other page.
    bool set_tracks_view(const TracksView& view);

    /// Puts `target` in place of the current entry, with a zero scroll record: no step is added.
    void replace_current(NavTarget target);

  private:
    BrowseState* browse();

    std::vector<NavTarget> entries_;
    std::vector<ScrollRecord> scrolls_;
    std::size_t current_ = 0;
};

}  // namespace vantor
