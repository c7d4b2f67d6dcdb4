#include "app/navigator.hpp"

#include "shell_fixture.hpp"
#include "support/server/standin.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>

namespace vantor {
namespace {

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class NavigatorTest : public testing::Test, public test::PlayerStart {
  protected:
    QCoreApplication application{argc, argv};
    // Built after the application object and destroyed before it, as Qt objects that use the event
    // loop need.
    std::unique_ptr<VantorView> view = start();
    Navigator& nav = view->navigator();
};

// The browse page that sidebar entry 0 opens, with everything but the sort key left at its
// default.
BrowseState albums_by_artist() {
    BrowseState state;
    state.sort.kind = BrowseSortKey::Kind::Artist;
    return state;
}

TEST_F(NavigatorTest, BackAndForwardBringEachPageBackWhereItWasScrolled) {
    QSignalSpy restores(&nav, &Navigator::scroll_restore_requested);
    ASSERT_EQ(nav.current(), NavTarget(SectionKind::Labels));
    // The offset belongs to the page that is current at the time of the call: 120 goes to Labels,
    // 340 to the release types and 15 to the album. Each must be noted before the next page opens.
    nav.note_scroll(120, 4);
    nav.open_sidebar_entry(6);
    nav.note_scroll(340, 9);
    nav.open_album("al-1");
    nav.note_scroll(15, 0);

    nav.go_back();
    EXPECT_EQ(nav.current(), NavTarget(SectionKind::ReleaseTypes));
    EXPECT_EQ(nav.restore_offset(), 340);
    // The signal carries the same offset as restore_offset.
    EXPECT_EQ(restores.last().at(0).toDouble(), 340);
    nav.go_back();
    EXPECT_EQ(nav.restore_offset(), 120);
    EXPECT_FALSE(nav.can_go_back());
    nav.go_forward();
    nav.go_forward();
    EXPECT_EQ(nav.current(), NavTarget(AlbumPage{"al-1"}));
    EXPECT_EQ(nav.restore_offset(), 15);

    // A page visited after a step back drops the pages ahead of it.
    nav.go_back();
    // The step back left the release types current with the album ahead. Opening the entry
    // replaces the album, so the history is Labels, release types, albums: three steps.
    nav.open_sidebar_entry(0);
    EXPECT_EQ(nav.current(), NavTarget(albums_by_artist()));
    EXPECT_FALSE(nav.can_go_forward());
    EXPECT_EQ(nav.history().size(), 3U);
}

TEST_F(NavigatorTest, GoingWhereTheWindowAlreadyIsAddsNothing) {
    QSignalSpy pages(&nav, &Navigator::page_changed);
    // Asking for the section already shown still announces the page once, but adds no step.
    nav.open_section(3);
    EXPECT_EQ(nav.history().size(), 1U);
    EXPECT_EQ(pages.count(), 1);
    // An empty album id is ignored altogether, without even a signal.
    nav.open_album("");
    EXPECT_EQ(nav.history().size(), 1U);
    EXPECT_EQ(pages.count(), 1);
    // With a single step in the history there is nothing to go back to, and no signal is sent.
    nav.go_back();
    EXPECT_EQ(pages.count(), 1);
}

TEST_F(NavigatorTest, TypingFollowsOneSearchPageAndErasingLeavesIt) {
    QSignalSpy field(&nav, &Navigator::search_text_requested);
    // A query of nothing but spaces opens no search page.
    nav.search_for("   ");
    EXPECT_EQ(nav.history().size(), 1U);
    nav.search_for("w");
    // The second query rewrites the search page opened by the first, so two steps remain. The
    // trailing space is kept as typed.
    nav.search_for("warp ");
    EXPECT_EQ(nav.history().size(), 2U);
    EXPECT_EQ(nav.search_query(), "warp ");
    // Typing keeps what the user typed in the field.
    EXPECT_EQ(field.count(), 0);

    // Leaving the search page empties the field, and coming back puts the page's query into it
    // again.
    nav.open_album("al-1");
    EXPECT_EQ(field.last().at(0).toString(), "");
    nav.go_back();
    EXPECT_EQ(field.last().at(0).toString(), "warp ");
    // Emptying the query leaves the search page for the one before it, here Labels.
    nav.search_for("");
    EXPECT_EQ(nav.current(), NavTarget(SectionKind::Labels));
}

TEST_F(NavigatorTest, SettingsAndListeningToggleBackToThePageBefore) {
    nav.open_album("al-1");
    nav.toggle_settings();
    EXPECT_EQ(nav.current(), NavTarget(SettingsPage{}));
    nav.toggle_settings();
    EXPECT_EQ(nav.current(), NavTarget(AlbumPage{"al-1"}));

    nav.toggle_listening();
    EXPECT_EQ(nav.current(), NavTarget(ListeningPage{}));
    nav.toggle_listening();
    EXPECT_EQ(nav.current(), NavTarget(AlbumPage{"al-1"}));
    // Closing Settings steps back and leaves it ahead in the history, where opening Listening then
    // replaces it. What remains is Labels, the album and Listening.
    EXPECT_EQ(nav.history().size(), 3U);
}

TEST_F(NavigatorTest, EscapeClosesTheSignalPanelAfterTheDialogsAndBeforeTheAlbumOpenInPlace) {
    // An open server dialog would take the first collapse for itself and shift all the steps
    // below.
    nav.close_server_setup();
    nav.open_sidebar_entry(0);
    nav.set_expanded_album("al-1");
    view->playback_clock().toggle_signal_panel();
    ASSERT_TRUE(view->playback_clock().signal_open());
    nav.toggle_shortcuts();

    // Each collapse closes one thing and returns true: first the shortcuts, then the signal panel,
    // then the expanded album.
    EXPECT_TRUE(nav.collapse());
    EXPECT_TRUE(view->playback_clock().signal_open());
    EXPECT_TRUE(nav.collapse());
    EXPECT_FALSE(view->playback_clock().signal_open());
    EXPECT_EQ(nav.expanded_album(), "al-1");
    EXPECT_TRUE(nav.collapse());
    EXPECT_EQ(nav.expanded_album(), "");
}

TEST_F(NavigatorTest, BrowseControlsEditThePageInPlaceAndCloseTheAlbumOpenInIt) {
    nav.open_sidebar_entry(0);
    const auto steps = nav.history().size();
    // Reads a fresh copy at each call, so it shows the latest edit. It dereferences the result, so
    // a browse page must be current.
    const auto state = [&] { return *nav.browse_state(); };

    nav.set_browse_sort(static_cast<int>(BrowseSortKey::Kind::Plays));
    EXPECT_EQ(state().sort.kind, BrowseSortKey::Kind::Plays);
    EXPECT_FALSE(state().descending) << "the menu never changes the direction";
    nav.toggle_browse_sort_direction();
    EXPECT_TRUE(state().descending);

    // A genre filter takes its value from the text argument, a decade filter from the number. The
    // repeated "house" is dropped, so three calls leave two filters.
    nav.add_browse_filter(static_cast<int>(BrowseFilter::Kind::Genre), "house", 0);
    nav.add_browse_filter(static_cast<int>(BrowseFilter::Kind::Genre), "house", 0);
    nav.add_browse_filter(static_cast<int>(BrowseFilter::Kind::Decade), {}, 1990);
    EXPECT_EQ(state().filters, (std::vector{BrowseFilter::genre("house"), BrowseFilter::decade_of(1990)}));
    // Index 5 is past the end of the two filters and removes nothing; index 0 then removes
    // "house".
    nav.remove_browse_filter(5);
    nav.remove_browse_filter(0);
    EXPECT_EQ(state().filters, std::vector{BrowseFilter::decade_of(1990)});

    nav.set_expanded_album("al-1");
    // Regrouping closes the expanded album.
    nav.set_browse_group(static_cast<int>(BrowseGroup::Year));
    EXPECT_EQ(state().group, BrowseGroup::Year);
    EXPECT_EQ(nav.expanded_album(), "");

    nav.shuffle_browse();
    EXPECT_EQ(state().sort.kind, BrowseSortKey::Kind::Shuffle);
    nav.clear_browse_filters();
    EXPECT_TRUE(state().filters.empty());
    EXPECT_EQ(nav.history().size(), steps) << "no step of the history for any of them";

    nav.open_album("al-1");
    // On an album page the browse setters have no page to edit and leave the current one alone.
    nav.set_browse_group(static_cast<int>(BrowseGroup::Artist));
    EXPECT_EQ(nav.current(), NavTarget(AlbumPage{"al-1"}));
}

TEST_F(NavigatorTest, EscapeClosesTheInnermostThingFirst) {
    nav.toggle_settings();
    nav.set_expanded_album("al-1");
    nav.toggle_shortcuts();
    nav.open_server_setup();
    ASSERT_TRUE(nav.server_setup_open());
    // Opening the dialog closes the reference; open it again over the dialog.
    nav.toggle_shortcuts();

    // The server dialog goes first although the shortcuts were opened after it, so the order is
    // fixed and does not follow the order of opening. The third call leaves Settings; the album
    // expanded there takes no call of its own. The last returns false because nothing is left to
    // close.
    EXPECT_TRUE(nav.collapse());
    EXPECT_FALSE(nav.server_setup_open());
    EXPECT_TRUE(nav.shortcuts_open());
    EXPECT_TRUE(nav.collapse());
    EXPECT_FALSE(nav.shortcuts_open());
    EXPECT_TRUE(nav.collapse());
    EXPECT_EQ(nav.current(), NavTarget(SectionKind::Labels));
    EXPECT_FALSE(nav.collapse());
}

TEST_F(NavigatorTest, TheConnectionFormRefusesWhatCannotWorkAndSaysWhy) {
    struct Case {
        const char* url;
        const char* user;
        const char* password;
        const char* message;
    };
    // Each row stops at a different check. The first also lacks a user name, yet gets the URL
    // message, so the URL is checked first. Spaces alone count as empty for the URL and the user
    // name.
    const Case cases[] = {
        {"ftp://10.0.0.2", "", "pw", "Server URL must start with http:// or https:// and include a host"},
        {"  ", "demo", "pw", "Enter a valid http:// or https:// Server URL"},
        {"http://10.0.0.2:4533", "   ", "pw", "Enter a Navidrome username"},
        {"http://10.0.0.2:4533", "demo", "", "Enter a password for this server and account"},
    };
    nav.open_server_setup();
    for (const Case& each : cases) {
        // A refusal is shown twice, in the form and as a toast, starts no connection and leaves
        // the dialog open.
        nav.submit_server_setup(each.url, each.user, each.password);
        EXPECT_EQ(nav.server_error().toStdString(), each.message) << each.url;
        EXPECT_EQ(view->notices().toast().toStdString(), each.message) << each.url;
        EXPECT_FALSE(nav.server_connecting());
    }
    EXPECT_TRUE(nav.server_setup_open());
}

TEST_F(NavigatorTest, AnEmptyPasswordKeepsTheStoredOneForTheSameAccount) {
    // Must be written before the second player starts, because that is the player meant to know
    // this account. The fixture's own view was built without it.
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:9", "demo"}));
    auto again = start();
    Navigator& form = again->navigator();
    form.open_server_setup();
    // Outer spaces, the case of the scheme and the final slash make no difference, so this is
    // still the stored account and the empty password is accepted. For an account without a stored
    // password the same input is refused.
    form.submit_server_setup(" HTTP://127.0.0.1:9/ ", " demo ", "");
    EXPECT_EQ(form.server_error(), "");
    EXPECT_TRUE(form.server_connecting());
    // A second Enter while the first attempt runs starts nothing.
    form.submit_server_setup("http://127.0.0.1:9", "", "");
    // The second call has an empty user name, which would normally bring an error. None appears,
    // so the call is dropped before its fields are checked.
    EXPECT_EQ(form.server_error(), "");
    // Opening the dialog again gives nothing up.
    form.open_server_setup();
    EXPECT_TRUE(form.server_connecting());
    EXPECT_TRUE(form.server_setup_open());
}

TEST_F(NavigatorTest, OpeningSearchSettingsOrADialogEndsASchemePreview) {
    const std::vector<std::function<void()>> opens = {
        [&] { nav.focus_search(); },
        [&] { nav.toggle_shortcuts(); },
        [&] { nav.toggle_settings(); },
        [&] { nav.open_server_setup(); },
    };
    for (const auto& open : opens) {
        // Set again in every round, since each action ends the preview. A value of -1 means that
        // no scheme is being previewed.
        view->appearance().preview_scheme(static_cast<int>(ColorScheme::PlainLight));
        ASSERT_EQ(view->appearance().scheme_preview(), static_cast<int>(ColorScheme::PlainLight));
        open();
        EXPECT_EQ(view->appearance().scheme_preview(), -1);
    }
}

TEST_F(NavigatorTest, TheEqualiserAndTheServerDialogCloseWhatWouldLieOverThem) {
    nav.close_server_setup();
    nav.toggle_palette();
    view->playback_clock().toggle_signal_panel();
    nav.open_equalizer();
    EXPECT_TRUE(nav.eq_open());
    EXPECT_FALSE(nav.palette_open());
    EXPECT_FALSE(view->playback_clock().signal_open()) << "the panel's own button is not the only way in";
    nav.close_equalizer();

    view->playlist_dialog().open_new_playlist();
    // The server dialog also closes the playlist dialog, so the two are never open together here.
    nav.open_server_setup();
    EXPECT_TRUE(nav.server_setup_open());
    EXPECT_FALSE(view->playlist_dialog().is_open());
}

TEST_F(NavigatorTest, TheLayoutKeysChangeOnlyABrowsePage) {
    // Labels is not a browse page, so the request changes nothing.
    nav.set_browse_view_mode(static_cast<int>(ViewMode::Table));
    EXPECT_EQ(nav.current(), NavTarget(SectionKind::Labels));
    nav.open_sidebar_entry(0);
    nav.set_expanded_album("al-1");
    nav.set_browse_view_mode(static_cast<int>(ViewMode::Table));
    EXPECT_EQ(nav.browse_view_mode(), static_cast<int>(ViewMode::Table));
    EXPECT_EQ(nav.expanded_album(), "");
    // Labels and the browse page: the new layout edited that page and added no step.
    EXPECT_EQ(nav.history().size(), 2U);
}

TEST_F(NavigatorTest, AnotherServerStartsTheHistoryAgainOnTheStartPageOrOnSettingsAndClosesTheDialog) {
    // Starts a connection and runs the event loop until the attempt ends, 10 s at most. A failed
    // assertion in here leaves only the lambda, not the test.
    const auto connect_to = [&](const test::StandIn& server) {
        view->sync().submit_server_connect(Config{server.url(), "demo"}, std::string("demo"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->sync().connecting(); }, 10000));
    };
    const test::StandIn first;
    // The first connection gives the loop a server to switch from; every later one is then a
    // change of server.
    connect_to(first);
    // The first pass ends on a browsed section and must land on the start page. The second ends on
    // Settings and must stay there. Both shrink the history to one step.
    for (const bool on_settings : {false, true}) {
        nav.navigate(albums_by_artist());
        nav.navigate(SectionKind::Artists);
        if (on_settings) nav.navigate(SettingsPage{});
        view->playlist_dialog().open_new_playlist();
        const test::StandIn other;
        connect_to(other);
        EXPECT_FALSE(view->playlist_dialog().is_open()) << "no dialog of the old server stays";
        // Confirms that the player took this as another server, which the checks on the history
        // depend on.
        ASSERT_EQ(view->notices().toast_text(), "Switched server — syncing library…");
        EXPECT_EQ(nav.history().size(), 1U) << on_settings;
        EXPECT_EQ(nav.current(), on_settings ? NavTarget(SettingsPage{}) : start_page(Prefs{}));
    }
}

TEST(PageRoutes, SendEverySectionButTheShelvesAndPlaylistsToTheReleaseTypes) {
    // A section made from the bare number 9 takes the release types route as well. Browse, album,
    // search, track and settings pages each have their own route.
    const std::pair<NavTarget, std::string_view> cases[] = {
        {SectionKind::Artists, "shelves"},
        {SectionKind::Years, "shelves"},
        {SectionKind::ReleaseTypes, "release-types"},
        {static_cast<SectionKind>(9), "release-types"},
        {SectionKind::Playlists, "playlists"},
        {albums_by_artist(), "browse"},
        {AlbumPage{"a"}, "album"},
        {SearchPage{"q"}, "search"},
        {TracksView::favourite_tracks(), "tracks"},
        {SettingsPage{}, "settings"},
    };
    for (const auto& [page, route] : cases) EXPECT_EQ(page_route(page), route) << route;
}

TEST(SidebarEntries, MarkThePageTheyOpen) {
    // A round trip: the target of each entry from 0 to 11 must mark that same entry.
    for (int entry = 0; entry <= 11; ++entry) {
        EXPECT_EQ(sidebar_active_entry(sidebar_entry_target(entry, ViewMode::Grid)), entry) << entry;
    }
    BrowseState added_oldest_first = std::get<BrowseState>(sidebar_entry_target(9, ViewMode::Grid));
    // Entry 9 is recognised by its direction too. With the order reversed the page is an ordinary
    // browse page and marks entry 0.
    added_oldest_first.descending = false;
    EXPECT_EQ(sidebar_active_entry(added_oldest_first), 0);
    // An album page belongs to no entry and gives -1, while a single playlist marks entry 7.
    EXPECT_EQ(sidebar_active_entry(AlbumPage{"x"}), -1);
    EXPECT_EQ(sidebar_active_entry(PlaylistPage{"p"}), 7);
}

}  // namespace
}  // namespace vantor
