/*
 * Drives NavHistory through moves, search typing and edits of a browse page, and checks how pages
 * compare. The history is a list of entries with a current position, and each entry holds a target
 * and a scroll record. A move takes the scroll of the page being left, stores it there, and then
 * shows the record of the entry arrived at. Target equality decides whether navigate adds an
 * entry, so the comparison tests support the history tests.
 */
#include "library/nav_history.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

const NavTarget a = SectionKind::Labels;
const NavTarget b = AlbumPage{"al1"};
const NavTarget c = SearchPage{"nova"};
const NavTarget d = SettingsPage{};

ScrollRecord scrolled(float offset) {
    // The list fields are fixed, so two records differ by offset alone.
    return {.list_item = 3, .list_align = 1, .offset = offset};
}

// The history is taken by value, so rewinding and replaying it leaves the caller's position and
// scroll records as they were.
std::vector<NavTarget> walk(NavHistory history) {
    while (history.back({}) == NavMove::Moved) {
    }
    std::vector<NavTarget> entries{history.current()};
    while (history.forward({}) == NavMove::Moved) entries.push_back(history.current());
    return entries;
}

TEST(NavHistory, BackAndForwardKeepEachPagesScroll) {
    NavHistory history(a);
    EXPECT_EQ(history.back(scrolled(5)), NavMove::None);
    EXPECT_EQ(history.forward(scrolled(7)), NavMove::None);
    EXPECT_EQ(history.size(), 1);
    // Even a move that goes nowhere stores the scroll it was given: 7 has replaced the 5 from the
    // line before.
    EXPECT_EQ(history.current_scroll(), scrolled(7));

    EXPECT_EQ(history.navigate(b, scrolled(10)), NavMove::Moved);
    EXPECT_EQ(history.current_scroll(), ScrollRecord{});
    EXPECT_EQ(history.navigate(c, scrolled(20)), NavMove::Moved);
    // 30 is saved on c, the page being left, and b comes back with the 20 saved when c was opened.
    EXPECT_EQ(history.back(scrolled(30)), NavMove::Moved);
    EXPECT_EQ(history.current(), b);
    EXPECT_EQ(history.current_scroll(), scrolled(20));
    EXPECT_EQ(history.forward(scrolled(21)), NavMove::Moved);
    EXPECT_EQ(history.current_scroll(), scrolled(30));
}

TEST(NavHistory, NavigatingCutsOffTheForwardEntries) {
    NavHistory history(a);
    history.navigate(b, {});
    history.navigate(c, {});
    history.back({});
    history.back({});
    // The history stands at a again, with b and c ahead of it. The new entry takes the place of
    // both.
    EXPECT_EQ(history.navigate(d, {}), NavMove::Moved);
    EXPECT_EQ(history.forward({}), NavMove::None);
    EXPECT_THAT(walk(history), testing::ElementsAre(a, d));
}

TEST(NavHistory, GoingWhereWeAreAddsNothing) {
    NavHistory history(c);
    EXPECT_EQ(history.navigate(SearchPage{"nova"}, scrolled(4)), NavMove::Same);
    // Unlike a failed back or forward, navigating to the current page discards the scroll it is
    // given.
    EXPECT_EQ(history.current_scroll(), ScrollRecord{});
    // An album page with an empty id is not a destination, so no entry is added.
    EXPECT_EQ(history.navigate(AlbumPage{""}, {}), NavMove::None);
    EXPECT_EQ(history.navigate(SearchPage{"warp"}, {}), NavMove::Moved);
    EXPECT_EQ(history.size(), 2);
    // push skips the comparison that navigate makes and adds a second entry equal to the current
    // one.
    history.push(SearchPage{"warp"});
    EXPECT_EQ(history.size(), 3);
}

TEST(NavHistory, TypingFollowsTheSearchPageAndErasingLeavesIt) {
    NavHistory history(a);
    EXPECT_EQ(history.type_search("   ", {}), SearchEdit::None);
    EXPECT_EQ(history.type_search("n", scrolled(8)), SearchEdit::Pushed);
    // Further typing rewrites the search entry in place, so one step back leaves the search
    // however many letters were typed. The text is stored untrimmed.
    EXPECT_EQ(history.type_search("nova ", scrolled(9)), SearchEdit::Replaced);
    EXPECT_EQ(history.current(), NavTarget(SearchPage{"nova "}));
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(history.type_search("", {}), SearchEdit::Left);
    EXPECT_EQ(history.current(), a);
    EXPECT_EQ(history.current_scroll(), scrolled(8));

    NavHistory only_search(c);
    // With no earlier entry to return to, erasing the text still reports Left and the index stays
    // at 0.
    EXPECT_EQ(only_search.type_search(" ", {}), SearchEdit::Left);
    EXPECT_EQ(only_search.index(), 0);
}

TEST(NavTarget, ComparesPagesByWhatTheyShow) {
    BrowseState labelled{
        .filters = {BrowseFilter::label("warp"), BrowseFilter::of(BrowseFilter::Kind::Starred)}};
    BrowseState reordered = labelled;
    std::swap(reordered.filters[0], reordered.filters[1]);
    // Filters compare in order, so the same two swapged round make a different page.
    EXPECT_NE(NavTarget(labelled), NavTarget(reordered));

    const BrowseState shuffled{.sort = BrowseSortKey::shuffle(1)};
    BrowseState reshuffled = shuffled;
    EXPECT_EQ(NavTarget(shuffled), NavTarget(reshuffled));
    reshuffled.sort.seed = 2;
    EXPECT_NE(NavTarget(shuffled), NavTarget(reshuffled));
    // The seed counts for a shuffle only; under a year sort, seeds 1 and 2 give equal pages.
    EXPECT_EQ(NavTarget(BrowseState{.sort = {BrowseSortKey::Kind::Year, 1}}),
              NavTarget(BrowseState{.sort = {BrowseSortKey::Kind::Year, 2}}));

    const TracksView random{.sort = TrackSortKey::Random, .seed = 1};
    EXPECT_NE(random, (TracksView{.sort = TrackSortKey::Random, .seed = 2}));
    EXPECT_EQ((TracksView{.sort = TrackSortKey::Album, .seed = 1}),
              (TracksView{.sort = TrackSortKey::Album, .seed = 2}));
    EXPECT_NE(NavTarget(TracksView::all_tracks()), NavTarget(TracksView::favourite_tracks()));
    // The kind of page is part of the comparison, so equal ids do not make an album and a playlist
    // the same.
    EXPECT_NE(NavTarget(AlbumPage{"x"}), NavTarget(PlaylistPage{"x"}));
    EXPECT_EQ(NavTarget(ListeningPage{}), NavTarget(ListeningPage{}));
}

TEST(NavHistory, EditsABrowsePageInPlace) {
    NavHistory history(
        BrowseState{.descending = true, .scope = BrowseScope::of(BrowseScope::Kind::Label, "x")});
    EXPECT_TRUE(history.set_browse_view_mode(ViewMode::Table));
    EXPECT_TRUE(history.choose_browse_sort({BrowseSortKey::Kind::Title}));
    // The result says that the current page is a browse page, not that a filter was added. This
    // label is already the scope and the second techno is a duplicate, so one filter remains.
    EXPECT_TRUE(history.add_browse_filter(BrowseFilter::label("x")));
    EXPECT_TRUE(history.add_browse_filter(BrowseFilter::genre("techno")));
    EXPECT_TRUE(history.add_browse_filter(BrowseFilter::genre("techno")));
    const auto& page = std::get<BrowseState>(history.current());
    EXPECT_EQ(page.view_mode, ViewMode::Table);
    EXPECT_EQ(page.sort, BrowseSortKey{BrowseSortKey::Kind::Title});
    EXPECT_TRUE(page.descending);
    EXPECT_THAT(page.filters, testing::ElementsAre(BrowseFilter::genre("techno")));
    EXPECT_EQ(history.size(), 1);
    EXPECT_TRUE(history.shuffle_browse_order(9));
    // The target is fetched again because the shuffle has changed the entry since page was taken.
    EXPECT_EQ(std::get<BrowseState>(history.current()).sort, BrowseSortKey::shuffle(9));

    // A label scope without a value covers the unlabelled albums, which makes the NoLabel filter
    // redundant.
    NavHistory unlabelled(BrowseState{.scope = BrowseScope::of(BrowseScope::Kind::Label)});
    unlabelled.add_browse_filter(BrowseFilter::of(BrowseFilter::Kind::NoLabel));
    EXPECT_TRUE(std::get<BrowseState>(unlabelled.current()).filters.empty());

    NavHistory album(b);
    EXPECT_FALSE(album.set_browse_view_mode(ViewMode::Split));
    EXPECT_FALSE(album.choose_browse_sort({}));
    EXPECT_FALSE(album.add_browse_filter(BrowseFilter::genre("techno")));
    EXPECT_EQ(album.current(), b);
}

TEST(NavHistory, OnlyAGridOrContactBrowsePageTakesItsListPosition) {
    const std::pair<NavTarget, bool> cases[] = {
        {BrowseState{.view_mode = ViewMode::Grid}, true},
        {BrowseState{.view_mode = ViewMode::Contact}, true},
        {BrowseState{.view_mode = ViewMode::Table}, false},
        {BrowseState{.view_mode = ViewMode::Split}, false},
        {b, false},
    };
    for (const auto& [target, applies] : cases) {
        NavHistory history(target);
        history.navigate(d, scrolled(12));
        history.back({});
        // The record comes back whatever the view. The flag tells the caller whether its list
        // position may be used, and reading it a second time shows that restore() does not use the
        // record up.
        EXPECT_EQ(history.restore().record, scrolled(12));
        EXPECT_EQ(history.restore().list_position_applies, applies);
    }
}

}  // namespace
}  // namespace vantor
