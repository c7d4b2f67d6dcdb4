/*
 * Runs the playlist index, a playlist's page and the playlist dialog in a real window, and
 * compares what is on screen with the stores behind it and with the server. The fixture signs in
 * with a client of its own, which creates playlists and reads them back independently of the view.
 * Playlists made that way reach the window when their summaries are installed by hand. Pages load
 * their tracks later, so tests wait until a given row is visible before they touch it.
 */
#include "server/nd_session.hpp"
#include "support/server/standin.hpp"
#include "support/ui/main_window.hpp"
#include "ui/playlists/playlists_index_model.hpp"
#include "ui/shell/key_dispatcher.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QSignalSpy>
#include <QTest>

#include <fmt/format.h>
#include <gmock/gmock.h>

// The playlists in the whole main window: the index, a playlist's page and the dialog, driven by
// real keys and clicks, over the stand-in server.

namespace vantor::test {
namespace {

using testing::ElementsAre;

// The server is a plain member, so each test starts with one that has no playlists yet; the empty
// index and the tests that expect exactly one summary rely on this.
class PlaylistsWindow : public MainWindowTest<> {
  protected:
    void SetUp() override {
        const auto session = navidrome_login(server.url(), "demo", "demo");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // signed-in client.
        ASSERT_TRUE(session);
        client = session->subsonic_client();
        start_view(server.url());
        // The ids of the library's first six tracks, in library order. They are read right after
        // start_view, so the library has to be loaded when that returns.
        songs.clear();
        for (std::size_t i = 0; i < 6; ++i)
            songs.emplace_back(view->library().library()->tracks.tracks[i].id);
    }

    /// Makes a playlist on the server and waits until the window knows it.
    std::string make_playlist(const std::string& name, const std::vector<std::string>& ids) {
        // Both the call and the playlist in its answer have to be there; otherwise value() throws
        // and the test fails here, not later with an empty id.
        const std::string id = client.create_playlist(name, ids).value().value().id;
        view->playlists().install_summaries(client.get_playlists().value());
        return id;
    }
    /// The item of that name on screen now, if any: a list keeps hidden rows of old names for reuse.
    QQuickItem* on_screen(const QString& name) {
        // A std::function, because a lambda can't call itself by its own name. The search goes
        // depth first and returns the first match. isVisible is also false when a parent is
        // hidden, so rows inside a hidden page don't count.
        const std::function<QQuickItem*(QQuickItem*)> visible_in = [&](QQuickItem* item) -> QQuickItem* {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == name && child->isVisible()) return child;
                if (QQuickItem* found = visible_in(child)) return found;
            }
            return nullptr;
        };
        return visible_in(&window->root());
    }
    bool shown(const QString& name) { return on_screen(name) != nullptr; }
    void click_shown(const QString& name) {
        QQuickItem* item = on_screen(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // The click needs a point in the window, so the item's centre is mapped from its own
        // coordinates to the scene's.
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QString text_of(const QString& name) { return window->find(name)->property("text").toString(); }
    // Empty when no toast is shown, which differs from a toast without text.
    std::optional<std::string> toast() const { return view->notices().toast_text(); }
    std::vector<std::string> queued() const {
        std::vector<std::string> ids;
        for (const QueueItem& item : view->playback().queue().items) ids.push_back(item.track_id);
        return ids;
    }

    StandIn server;
    SubsonicClient client;
    std::vector<std::string> songs;
};

TEST_F(PlaylistsWindow, ASpaceTypedInTheDialogIsTextAndShortcutsWorkAgainAfterEscape) {
    show();
    // Records every shortcut command the window fires, so the test can tell a key taken as text
    // from one taken as a command.
    QSignalSpy fired(window->root().property("dispatcher").value<ui::KeyDispatcher*>(),
                     &ui::KeyDispatcher::triggered);
    window->key(Qt::Key_N, Qt::ControlModifier);
    window->settle();
    ASSERT_TRUE(shown("playlist-modal-card"));
    EXPECT_EQ(text_of("pl-modal-kicker"), "NEW PLAYLIST");
    // Ctrl+N was itself a shortcut; clearing drops it, so that the count below covers the typing
    // alone.
    fired.clear();
    window->type_text("Road trip");
    window->settle();
    EXPECT_EQ(text_of("playlist-name-input"), "Road trip");
    EXPECT_EQ(fired.count(), 0);

    window->key(Qt::Key_Escape);
    window->settle();
    EXPECT_FALSE(view->playlist_dialog().is_open());
    window->key(Qt::Key_Space);
    // The same key that was text in the dialog is now a command. In the next line the first index
    // picks the emission, the second its argument.
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).toString(), "vantor::TogglePlayPause");
}

// The name a form comes with is selected, so that what is typed replaces it.
TEST_F(PlaylistsWindow, TheNameARenameComesWithIsReplacedByWhatIsTyped) {
    show();
    view->playlist_dialog().open_rename_search("label:stone", "Stone");
    window->settle();
    ASSERT_EQ(text_of("playlist-name-input"), "Stone");
    // Typed without a click or a selection first: the field must already have the focus, with its
    // whole text selected. Otherwise the result would be a mix of both names.
    window->type_text("Quarry");
    EXPECT_EQ(text_of("playlist-name-input"), "Quarry");
}

TEST_F(PlaylistsWindow, EnterCreatesAndSignedOutTheDialogSaysWhyAndKeepsTheName) {
    show();
    // Without a client the create can't be sent. The dialog must then stay open with the text
    // exactly as typed, spaces included.
    view->session().set_subsonic_client(std::nullopt);
    window->key(Qt::Key_N, Qt::ControlModifier);
    window->settle();
    window->type_text("  Late night  ");
    window->key(Qt::Key_Return);
    window->settle();
    EXPECT_EQ(toast(), "Sign in to Navidrome to manage playlists");
    EXPECT_TRUE(view->playlist_dialog().is_open());
    EXPECT_EQ(text_of("playlist-name-input"), "  Late night  ");

    view->session().set_subsonic_client(client);
    // Nothing is typed again: this Return sends the name kept from the failed attempt. The spaces
    // are cut only on creating, so the field showed them but the playlist is "Late night".
    window->key(Qt::Key_Return);
    window->settle();
    EXPECT_FALSE(view->playlist_dialog().is_open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == "Created playlist \"Late night\""; }, 10000));
    ASSERT_EQ(view->playlists().summaries().size(), 1U);
    EXPECT_EQ(view->playlists().summaries()[0].name, "Late night");
}

TEST_F(PlaylistsWindow, ARowsPlayButtonPlaysWithoutLeavingTheIndexAndTheRowOpensItsPage) {
    const std::string id = make_playlist("Mix", {songs[0], songs[1]});
    show();
    view->navigator().navigate(SectionKind::Playlists);
    window->settle();
    ASSERT_TRUE(shown("playlist-row-0"));
    window->hover("playlist-row-0");
    window->click("pl-row-play-0");
    // At least two and not exactly two, as the queue may grow beyond the playlist once it plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued().size() >= 2; }, 10000));
    EXPECT_EQ(queued().at(0), songs[0]);
    EXPECT_EQ(queued().at(1), songs[1]);
    // The button lies inside the row, and a click on the row opens the playlist. The route shows
    // that the button's click didn't also count as one on the row.
    EXPECT_EQ(view->navigator().route(), "playlists");

    window->click("playlist-row-0");
    window->settle();
    EXPECT_EQ(view->navigator().route(), "playlist");
    EXPECT_EQ(view->navigator().page_id().toStdString(), id);
}

// Two reasons for an empty list, each with its own text. The offer to create a playlist inside the
// empty area belongs only to the first, while the button "pl-new-btn" works in both.
TEST_F(PlaylistsWindow, AnEmptyIndexOffersANewPlaylistUnlessAFilterHidesThem) {
    show();
    view->navigator().navigate(SectionKind::Playlists);
    window->settle();
    EXPECT_EQ(text_of("playlists-empty-title"), "No playlists yet");
    EXPECT_EQ(text_of("playlists-empty-message"), "Create a playlist or add tracks from any album.");
    ASSERT_TRUE(shown("pl-empty-create"));
    window->click("playlists-filter");
    window->type_text("zzz");
    window->settle();
    EXPECT_EQ(text_of("playlists-empty-title"), "No matching playlists");
    EXPECT_EQ(text_of("playlists-empty-message"), "No playlists match your filter");
    EXPECT_FALSE(shown("pl-empty-create"));
    window->click("pl-new-btn");
    window->settle();
    EXPECT_TRUE(view->playlist_dialog().is_open());
}

TEST_F(PlaylistsWindow, AnAlbumBecomesAPlaylistFromItsKnownTracksAndThePinNamesIt) {
    show();
    const Album album = view->library().library()->library.albums.at(2);
    const auto known = view->library().album_tracks(album.id);
    // loaded() gives a null pointer unless the tracks are already known. They have to be here, as
    // the test is about creating the playlist without fetching them.
    ASSERT_NE(known.loaded(), nullptr);
    const std::size_t count = known.loaded()->size();
    // With -1 the call adds to no existing playlist but opens the dialog, with the album's name
    // filled in.
    view->playlists().add_album_from_submenu(-1, album.id, album.name);
    window->settle();
    EXPECT_EQ(text_of("pl-modal-description").toStdString(),
              fmt::format("Includes every track from \"{}\".", album.name));
    EXPECT_EQ(text_of("playlist-name-input").toStdString(), album.name);
    window->click("pl-modal-submit");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return toast() == fmt::format("Created \"{}\" ({} tracks)", album.name, count); }, 10000));
    // The server keeps the requests it received. None for the album means that the playlist was
    // made from the tracks the view already had.
    const auto albums_fetched = server.requests_to("/rest/getAlbum");
    EXPECT_TRUE(albums_fetched.empty());

    const std::string id = view->playlists().summaries().at(0).id;
    view->navigator().navigate(PlaylistPage{id});
    window->settle();
    window->click("pl-pin");
    window->settle();
    const auto pins = view->pins().pinned_entries();
    ASSERT_EQ(pins.size(), 1U);
    EXPECT_EQ(pins[0].name, album.name);
    // The button's label follows the pin, so it now offers the opposite action.
    EXPECT_EQ(window->find("pl-pin")->property("label").toString(), "Unpin");
}

TEST_F(PlaylistsWindow, AClickOnTheSecondCopyOfATrackPlaysFromThatPosition) {
    const std::string id = make_playlist("Twice", {songs[0], songs[1], songs[0], songs[2]});
    show();
    view->navigator().navigate(PlaylistPage{id});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window->settle();
            return shown("pl-track-3");
        },
        10000));
    // Eight characters are just "4 tracks"; the runtime after them is left out of the comparison.
    EXPECT_EQ(text_of("playlist-counts").left(8), "4 tracks");
    // The stand-in's files may not decode, so playback may move on at once: the first entry asked
    // for is the one that counts.
    std::optional<std::size_t> first;
    const auto noted = QObject::connect(&view->playback(), &Playback::queue_changed, [&] {
        // Only the first change is kept, since later ones may report an entry that playback has
        // moved on to.
        if (!first) first = view->playback().queue().current;
    });
    // Rows count from 0, so this is the third entry, which holds the same track as the first.
    // Looking the track up by its id would start at 0; only the clicked position gives 2.
    click_shown("pl-track-2");
    QObject::disconnect(noted);
    EXPECT_EQ(first, 2U);
    // The queue may grow with similar tracks once it plays; the playlist comes first.
    const auto queue = queued();
    // Guards the next line, which would read past the end of a shorter queue.
    ASSERT_GE(queue.size(), 4U);
    EXPECT_THAT(std::vector(queue.begin(), queue.begin() + 4),
                ElementsAre(songs[0], songs[1], songs[0], songs[2]));
}

// The index and the menus list the server's count, which holds an entry whose file went missing;
// the page lists what it can play and says what the difference is.
TEST_F(PlaylistsWindow, APageWithAMissingFileSaysWhyItListsOneTrackFewer) {
    const std::string id = make_playlist("Road trip", {songs[0], songs[1], songs[2]});
    // The playlist is created first and the file goes missing afterwards, so the server still
    // counts three entries. The summaries are then installed again to match.
    server.steer_ids("missing", {songs[1]});
    view->playlists().install_summaries(client.get_playlists().value());
    show();
    view->navigator().navigate(PlaylistPage{id});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window->settle();
            return shown("pl-track-1");
        },
        10000));
    // The two playable tracks fill rows 0 and 1 without a gap where the missing one was. Three on
    // the server less two listed gives the "1 missing" below.
    EXPECT_FALSE(shown("pl-track-2"));
    EXPECT_TRUE(text_of("playlist-counts").startsWith("2 tracks · 1 missing · "))
        << text_of("playlist-counts").toStdString();
}

TEST_F(PlaylistsWindow, APlaylistScrolledDownIsThereAgainAfterBack) {
    std::vector<std::string> long_list;
    // Six songs eight times over make 48 rows, enough for the list to scroll down to the position
    // set below.
    for (int i = 0; i < 8; ++i) long_list.insert(long_list.end(), songs.begin(), songs.end());
    const std::string id = make_playlist("Long", long_list);
    show();
    view->navigator().navigate(PlaylistPage{id});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window->settle();
            return shown("pl-track-3");
        },
        10000));
    // Looked up anew on each call: leaving the page and coming back may replace the list item, and
    // a stored pointer could then dangle.
    const auto list = [&] { return window->find("playlist-table")->property("list").value<QQuickItem*>(); };
    list()->setProperty("contentY", 300.0);
    window->settle();
    view->navigator().navigate(SectionKind::Labels);
    window->settle();
    view->navigator().go_back();
    window->settle();
    // The position is restored only once the list has its rows again, so it is waited for. A
    // difference below one pixel is accepted, as contentY is a floating-point number.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(list()->property("contentY").toDouble() - 300) < 1; }, 2000))
        << list()->property("contentY").toDouble();
    EXPECT_EQ(window->take_warnings(), QStringList());
}

TEST_F(PlaylistsWindow, ARowDraggedOntoAnotherLandsInFrontOfItHereAndOnTheServer) {
    const std::string id = make_playlist("Order", {songs[0], songs[1], songs[2], songs[3]});
    show();
    view->navigator().navigate(PlaylistPage{id});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window->settle();
            return shown("pl-track-3");
        },
        10000));
    // By the first entry's number, which moves it; the rest of a row drags it to the queue.
    auto* handle = window->find("pl-track-0")->findChild<QQuickItem*>("reorder-handle");
    ASSERT_NE(handle, nullptr);
    window->drag(*handle, *window->find("pl-track-3"));
    window->settle();
    // Reads the order from the playlist store the page shows. It is empty as long as the entries
    // aren't loaded.
    const auto screen = [&] {
        std::vector<std::string> ids;
        if (const auto* entries = view->playlists().loaded_entries(id)) {
            for (const Track& entry : *entries) ids.emplace_back(entry.id);
        }
        return ids;
    };
    // Row 0 dropped on row 3 goes in front of that row's track: 0, 1, 2, 3 becomes 1, 2, 0, 3. If
    // this fails, the toast is printed, as it may hold the reason.
    EXPECT_THAT(screen(), ElementsAre(songs[1], songs[2], songs[0], songs[3])) << toast().value_or("");
    // The server's copy is read only after the edit is no longer pending; read earlier, it could
    // still have the old order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playlists().edit_pending(id); }, 10000));
    EXPECT_EQ(toast(), std::nullopt);
    std::vector<std::string> on_server;
    const auto read = client.get_playlist(id);
    ASSERT_TRUE(read);
    for (const Track& entry : *read) on_server.emplace_back(entry.id);
    EXPECT_EQ(on_server, screen());
}

TEST_F(PlaylistsWindow, OnlyAnEditablePlaylistIsOfferedForChangesAndTheFirstEntryIsAtTheTopAlready) {
    const std::string id = make_playlist("Mine", {songs[0], songs[1]});
    show();
    view->navigator().navigate(PlaylistPage{id});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window->settle();
            return shown("pl-track-1");
        },
        10000));
    auto* rows = window->find("playlist-table")->property("rows").value<ui::TrackRows*>();
    ASSERT_NE(rows, nullptr);
    // Opens the row's menu in the model and returns two of its flags: whether the row can be
    // changed as a playlist entry, and whether it can move to the top.
    const auto offers = [&](int row) {
        const QVariantMap menu = rows->open_menu(row);
        return std::pair(menu.value("playlist_row").toBool(), menu.value("move_to_top").toBool());
    };
    const auto handle = [&] {
        return window->find("pl-track-1")->findChild<QQuickItem*>("reorder-handle")->isVisible();
    };
    EXPECT_EQ(offers(0), std::pair(true, false)) << "removed, but not moved to where it is";
    EXPECT_EQ(offers(1), std::pair(true, true));
    EXPECT_TRUE(handle());
    EXPECT_TRUE(shown("pl-rename"));
    EXPECT_TRUE(shown("pl-delete"));
    EXPECT_TRUE(view->playlists().submenu_labels().join(' ').contains("Mine"));

    std::vector<PlaylistSummary> summaries = client.get_playlists().value();
    // Sets the flag for this playlist and clears it for the others. Only the view's summaries
    // change; the server isn't told.
    for (PlaylistSummary& summary : summaries) summary.readonly = summary.id == id;
    view->playlists().install_summaries(std::move(summaries));
    window->settle();
    // The page is already open with its entries loaded, so the menu has to follow the new
    // summaries without a reload.
    EXPECT_EQ(offers(1), std::pair(false, false)) << "a read-only playlist";
    EXPECT_FALSE(handle());
    // Called on the model directly, since the hidden handle rules out a drag. The model itself
    // must refuse the move and leave no edit pending.
    rows->drop_row(1, 0);
    EXPECT_FALSE(view->playlists().edit_pending(id));
    // Neither renamed nor deleted from its page or the index, nor offered to add tracks to.
    EXPECT_FALSE(shown("pl-rename"));
    EXPECT_FALSE(shown("pl-delete"));
    EXPECT_FALSE(view->playlists().submenu_labels().join(' ').contains("Mine"));
    view->navigator().navigate(SectionKind::Playlists);
    window->settle();
    auto* index = qobject_cast<ui::PlaylistsIndexModel*>(
        window->find("playlists-list")->property("model").value<QObject*>());
    ASSERT_NE(index, nullptr);
    // Stays -1 when no row has the id; the assertion after the loop then stops the test before a
    // menu is opened for it.
    int mine = -1;
    for (int row = 0; row < index->count(); ++row) {
        if (index->data(index->index(row), ui::PlaylistsIndexModel::PlaylistId).toString().toStdString() ==
            id)
            mine = row;
    }
    ASSERT_GE(mine, 0);
    EXPECT_FALSE(index->open_menu(mine).value("editable").toBool());
    // The action names no row: it applies to the one whose menu was opened last, so open_menu has
    // to come first. Both actions must do nothing here, as either would open the dialog.
    index->menu_action("rename");
    index->menu_action("delete");
    EXPECT_FALSE(view->playlist_dialog().is_open());
}

// Saves sixteen pictures: four views in two schemes and two window sizes. They aren't compared
// with anything; the test fails only if the playlist's page doesn't appear or a step before it
// breaks.
TEST_F(PlaylistsWindow, PicturesOfTheIndexAPlaylistAndTheDialog) {
    for (int i = 0; i < 5; ++i) {
        make_playlist(fmt::format("Playlist {}", i + 1),
                      {songs[static_cast<std::size_t>(i)], songs[5], songs[0]});
    }
    const std::string id = view->playlists().summaries().front().id;
    for (const auto& [size, size_name] : {std::pair{QSize(900, 600), "small"}, {QSize(1440, 900), "large"}}) {
        show(size);
        for (const auto& [scheme, name] :
             {std::pair{ui::ColorScheme::PlainDark, "dark"}, {ui::ColorScheme::PlainLight, "light"}}) {
            view->preferences().set_scheme(static_cast<int>(scheme));
            view->navigator().navigate(SectionKind::Playlists);
            // settle alone isn't relied on here: the fixed wait gives transitions and covers time
            // to finish, so that the picture doesn't catch them halfway.
            QTest::qWait(800);
            window->settle();
            window->save_screenshot(fmt::format("playlists-index-{}-{}", name, size_name));
            // Each round goes from the index to the page again, so both are drawn in the scheme
            // set at its start.
            view->navigator().navigate(PlaylistPage{id});
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    window->settle();
                    return shown("pl-track-0");
                },
                10000));
            QTest::qWait(800);
            window->settle();
            window->save_screenshot(fmt::format("playlist-page-{}-{}", name, size_name));
            view->playlist_dialog().open_delete_playlist(QString::fromStdString(id), "Playlist 1", 3);
            // The card fades in on the kit's spring.
            QTest::qWait(600);
            window->settle();
            window->save_screenshot(fmt::format("playlist-delete-{}-{}", name, size_name));
            // The delete form is closed before the rename form opens, and that one before the next
            // round, so that no card covers the index in the following picture.
            view->playlist_dialog().close();
            view->playlist_dialog().open_rename_playlist(QString::fromStdString(id), "Playlist 1");
            QTest::qWait(600);
            window->settle();
            window->save_screenshot(fmt::format("playlist-rename-{}-{}", name, size_name));
            view->playlist_dialog().close();
        }
    }
}

}  // namespace
}  // namespace vantor::test
