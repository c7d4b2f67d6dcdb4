/*
 * Drives the whole player window with clicks and keys, then checks both the view's state and what
 * the QML items show. Tests that need a library or settings write the cache and config files
 * first, because open() starts the player from them. Loading and page changes finish later, so the
 * tests wait for a condition or let the QML settle before they look. Besides history and Escape,
 * they cover the sidebar, names that contain markup, and layouts under very long names.
 */
#include "app/pins.hpp"
#include "library/cache_files.hpp"
#include "player_window.hpp"

#include <QQuickItem>
#include <QTcpServer>
#include <QTest>

#include <fmt/format.h>
#include <gmock/gmock.h>

// Moving through the window: the history by key and mouse, Escape, the sidebar's own entries.

namespace vantor::test {
namespace {

using Navigation = PlayerWindow;

/// Albums of 80 release types, one label among them, and the cache that the start reads.
void write_library() {
    // Must be called before open(). The ASSERT below leaves only this helper, so a failed write
    // marks the test as failed but does not stop it.
    std::vector<Album> albums;
    for (int i = 0; i < 80; ++i) {
        Album album;
        album.id = fmt::format("al-{}", i);
        album.name = fmt::format("Album {}", i);
        album.artist = "Artist";
        album.artist_id = "ar-1";
        album.labels = {"Warp"};
        // The number is padded to two digits so that text order is also number order: "Type 02"
        // comes before "Type 10".
        album.release_type = fmt::format("Type {:02}", i);
        // Albums 0 to 39 belong to library 1 and albums 40 to 79 to library 2, which gives the
        // library picker two to choose from.
        album.library_id = i < 40 ? 1 : 2;
        album.library_name = i < 40 ? "Main" : "Vinyl";
        albums.push_back(std::move(album));
    }
    ASSERT_TRUE(write_library_cache(library_cache_path(), albums));
}

void press_mouse_button(QmlView& qml, Qt::MouseButton button) {
    // Clicks a point inside the page, away from the window's edges, then lets the resulting page
    // change settle before the caller looks.
    QTest::mouseClick(&qml.window(), button, Qt::NoModifier, QPoint(600, 400));
    qml.settle();
}

TEST_F(Navigation, BackAndForwardByKeyAndMouseRestorePageScrollAndQuery) {
    write_library();
    // The address is on the local machine, so no request leaves it. With a server and user saved,
    // the test can click in the page without closing the server dialog first.
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    open();
    // The library is loaded after open() returns, so the shelves are awaited before anything is
    // clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().library().library()->shelves != nullptr; }, 5000));
    qml().click("Release types");
    // Each of the 80 albums has its own release type, hence 80 rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qml().find("facet")->property("count").toInt() == 80; }));
    EXPECT_EQ(text_of("page-title"), "Release types");
    QQuickItem* list = qml().find("facet");
    // Scrolls the list to a position that the history has to bring back later.
    list->setProperty("contentY", 600);
    qml().settle();

    qml().click("search-input");
    qml().type_text("warp");
    EXPECT_EQ(view().navigator().search_query(), "warp");
    EXPECT_EQ(text_of("page-title"), "Search: warp");

    // Takes the focus out of the search field first, so that the shortcut is pressed in the window
    // and not while editing text.
    qml().root().forceActiveFocus();
    qml().key(Qt::Key_BracketLeft, Qt::ControlModifier);
    // Section 6 is Release types. Going back restores three things together: the page, an empty
    // search field and the scroll position of 600.
    EXPECT_EQ(view().navigator().section_kind(), 6);
    EXPECT_EQ(text_of("search-input"), "");
    EXPECT_DOUBLE_EQ(qml().find("facet")->property("contentY").toDouble(), 600);

    // The mouse's buttons work wherever the focus is, a field included.
    qml().click("search-input");
    press_mouse_button(qml(), Qt::ForwardButton);
    EXPECT_EQ(view().navigator().search_query(), "warp");
    EXPECT_EQ(text_of("search-input"), "warp");
    // Two steps back: from the search to Release types, then to Labels, where the player started.
    press_mouse_button(qml(), Qt::BackButton);
    press_mouse_button(qml(), Qt::BackButton);
    EXPECT_EQ(text_of("page-title"), "Labels");
    EXPECT_TRUE(shown("Labels"));
    qml().key(Qt::Key_BracketRight, Qt::ControlModifier);
    // The scroll position survives a second visit too, this time reached by going forward.
    EXPECT_DOUBLE_EQ(qml().find("facet")->property("contentY").toDouble(), 600);

    // A row opens the albums of its type, and the crumb leads back to the list.
    qml().click("facet-row-20");
    EXPECT_EQ(view().navigator().page(), 1);
    EXPECT_EQ(text_of("top-crumb-parent-0"), "Release types");
    // The crumb names the list that the row was opened from and leads back to it.
    qml().click("top-crumb-parent-0");
    EXPECT_EQ(view().navigator().section_kind(), 6);
}

TEST_F(Navigation, AListMovedAsItsFirstRowsArriveStaysWhereItWasMoved) {
    open();
    // A page new to the history, whose rows come later, as a playlist's entries do.
    QmlView list_page(R"(
        import QtQuick
        import Vantor
        Item {
            id: root
            required property Navigator navigator
            function arrive_and_move() {
                for (let i = 0; i < 60; ++i) rows.append({})
                list.forceLayout()
                list.contentY = 300
            }
            ListView {
                id: list
                objectName: "list"
                anchors.fill: parent
                model: ListModel { id: rows }
                delegate: Rectangle { width: ListView.view.width; height: 30 }
            }
            ListScrollKeeper { list: list; navigator: root.navigator }
        }
    )",
                      QVariantMap{{"navigator", QVariant::fromValue(&view().navigator())}});
    list_page.settle();
    // One call appends 60 rows of 30 px, 1800 px in all, lays them out and scrolls to 300. No
    // event is handled between the arrival and the move, so the scroll keeper learns of the rows
    // when the list has already moved and must not put it back to the top.
    QMetaObject::invokeMethod(&list_page.root(), "arrive_and_move");
    list_page.settle();
    EXPECT_DOUBLE_EQ(list_page.find("list")->property("contentY").toDouble(), 300);
}

TEST_F(Navigation, EscapeClosesStackedOverlaysOneByOne) {
    open();
    // The home is empty, so the server dialog is already open and the shortcuts come up as a
    // second overlay.
    ASSERT_TRUE(shown("server-modal-backdrop"));
    view().navigator().toggle_shortcuts();
    qml().settle();
    EXPECT_TRUE(shown("shortcuts-backdrop"));
    // The focus stays in the server dialog's field, and the first Escape closes that dialog while
    // the shortcuts stay open.
    EXPECT_TRUE(qml().find("server-url-input")->hasActiveFocus());

    qml().key(Qt::Key_Escape);
    EXPECT_FALSE(shown("server-modal-backdrop"));
    EXPECT_TRUE(shown("shortcuts-backdrop"));
    qml().key(Qt::Key_Escape);
    EXPECT_FALSE(shown("shortcuts-backdrop"));

    view().navigator().open_equalizer();
    qml().settle();
    ASSERT_TRUE(shown("eq-modal-backdrop"));
    // A click on the card itself must not count as a click on the backdrop around it.
    qml().click("eq-modal-card");
    EXPECT_TRUE(view().navigator().eq_open());
    qml().key(Qt::Key_Escape);
    EXPECT_FALSE(view().navigator().eq_open());

    // In the search field, Escape empties it and lets go of the focus.
    qml().click("search-input");
    qml().type_text("x");
    qml().key(Qt::Key_Escape);
    // A single Escape does both: it clears the text and drops the focus.
    EXPECT_EQ(text_of("search-input"), "");
    EXPECT_FALSE(qml().find("search-input")->hasActiveFocus());
    EXPECT_EQ(view().navigator().page(), 0);
}

TEST_F(Navigation, EscapeInAPageFilterEmptiesItAndLetsItGo) {
    open();
    view().navigator().close_server_setup();
    QmlView filter(R"(
        import QtQuick
        import Vantor
        InputField { objectName: "shelf-filter-input"; width: 200 }
    )");
    // The page's field lives in the window of the page under test.
    auto* dispatcher = new ui::KeyDispatcher(&filter.root());
    // This dispatcher serves the small window of the filter field but acts on the same player
    // view. Its parent is the filter's root item, which deletes it.
    dispatcher->set_view(&view());
    dispatcher->set_window(&filter.window());
    filter.click("shelf-filter-input");
    filter.type_text("warp");
    filter.key(Qt::Key_Escape);
    EXPECT_EQ(filter.find("shelf-filter-input")->property("text").toString(), "");
    // The history still holds its one starting page: neither the typing nor the Escape moved the
    // player to another.
    EXPECT_EQ(view().navigator().history().size(), 1U);
}

TEST_F(Navigation, AResultOpenedFromTheSearchGivesTheKeysBackToTheWindow) {
    write_library();
    open();
    // No config was saved, so the server dialog opens at the start and has to be closed before the
    // page can be used.
    view().navigator().close_server_setup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().library().library()->shelves != nullptr; }, 5000));
    qml().click("search-input");
    qml().type_text("Album 7");
    // Results arrive some time after the typing. "Album 7" also matches Album 70 to 79, and the
    // test takes whichever comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("sr-album-0"); }, 5000));
    qml().click("sr-album-0-area");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("album-page"); }, 5000));
    EXPECT_FALSE(qml().find("search-input")->hasActiveFocus());
    // The text is noted before the key is pressed, so the check holds whether or not opening a
    // result clears the field.
    const QString left = text_of("search-input");
    qml().key(Qt::Key_Space);
    EXPECT_EQ(text_of("search-input"), left) << "Space went to the window, not the field";
}

TEST_F(Navigation, TheStatusBarOpensTheServerDialogAndStays) {
    // The config has a server address but no user name. That keeps the dialog closed at the start,
    // and the status bar tells of the missing name instead.
    put_file(config_path(), R"({"server_url": "http://x"})");
    write_library();
    open();
    EXPECT_FALSE(shown("server-modal-backdrop"));
    ASSERT_TRUE(shown("status-bar"));
    EXPECT_THAT(text_of("status-text").toStdString(), testing::HasSubstr("username"));
    qml().click("status-server-btn");
    EXPECT_TRUE(shown("server-modal-backdrop"));
    // The bar must stay visible while the dialog it opened is showing.
    EXPECT_TRUE(shown("status-bar"));
    qml().click("srv-cancel");
    EXPECT_FALSE(shown("server-modal-backdrop"));
}

TEST_F(Navigation, AHostileNameShowsLiterallyInAToastAndFetchesNothing) {
    // A local server stands ready to count connections. If the name below were drawn as rich text,
    // its image would be requested from here.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    // The name mixes what could be misread: tags, an image address, a bare ampersand, and %2,
    // which QString::arg() would take for a placeholder.
    const std::string name =
        fmt::format(R"(<b>x</b><img src="http://127.0.0.1:{}/x"> R&B %2)", server.serverPort());
    open();
    view().notices().show_toast(name);
    qml().settle();
    EXPECT_TRUE(shown("toast-pill"));
    EXPECT_EQ(text_of("toast-text").toStdString(), name);
    // The text property alone would look the same for rich text, so the format is checked as well.
    EXPECT_EQ(qml().find("toast-text")->property("textFormat").toInt(), Qt::PlainText);
    qml().save_screenshot("shell-hostile-toast");
    // A long message wraps inside a pill no wider than 560 px, whose foot stays where it was.
    QQuickItem* pill = qml().find("toast-pill");
    const double one_line = pill->height();
    // The 300 letters have no space between them, so the pill can only hold them by breaking
    // inside the word.
    view().notices().show_toast(std::string(300, 'w'));
    qml().settle();
    EXPECT_LE(pill->width(), 560);
    EXPECT_GT(pill->height(), 2 * one_line);
    // The foot is measured in window coordinates: 102 px above the bottom of a window 760 px high,
    // at 658. A taller pill therefore grows upwards.
    EXPECT_DOUBLE_EQ(pill->mapToScene({0, pill->height()}).y(), 760 - 102);

    // The toast's time runs on the manual clock, so moving it 2500 ms and calling tick() ends the
    // toast without a real wait.
    clock.advance(std::chrono::milliseconds(2500));
    view().tick();
    qml().settle();
    EXPECT_FALSE(shown("toast-pill"));
    // An empty message still shows the pill with its dot.
    view().notices().show_toast("");
    qml().settle();
    EXPECT_TRUE(shown("toast-pill"));
    EXPECT_EQ(connections, 0);
}

// Every text item that shows `needle`, anywhere under `item`.
void collect_texts(QQuickItem* item, const QString& needle, std::vector<QQuickItem*>& found) {
    // The type is matched by class name because QQuickText is not in Qt's public headers. The text
    // property holds the source with its tags, so the needle is found whether the item draws it as
    // plain or as rich text.
    if (item->isVisible() && item->inherits("QQuickText") &&
        item->property("text").toString().contains(needle))
        found.push_back(item);
    for (QQuickItem* child : item->childItems()) collect_texts(child, needle, found);
}

TEST_F(Navigation, AHostileAlbumShowsLiterallyInTheGridAndOnItsPageAndFetchesNothing) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    const std::string name =
        fmt::format(R"(<b>x</b><img src="http://127.0.0.1:{}/x"> R&B %2)", server.serverPort());
    Album album;
    album.id = "al-hostile";
    album.name = name;
    album.artist = name;
    album.artist_id = "ar-hostile";
    album.labels = {name};
    album.song_count = 1;
    // A second release by the same artist and on the same label, so that the album page relates it.
    Album other = album;
    // The copy keeps the artist and label and differs only in its id.
    other.id = "al-hostile-2";
    ASSERT_TRUE(write_library_cache(library_cache_path(), {album, other}));
    Track track;
    track.id = "tr-hostile";
    track.title = name;
    track.album = name;
    // The album's id ties the track to it, which gives the split view and the album page a row to
    // show.
    track.albumId = album.id;
    track.artist = name;
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {track}));
    // Without a saved server the status and dialog would differ; the address points at the local
    // machine, away from the counting server's port.
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    open();
    view().navigator().close_server_setup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().library().library()->library.albums.empty(); }, 5000));

    const auto check_texts = [&](const char* page) {
        // Only items visible at this moment are collected, so this runs once for each view. The
        // search starts at the window's content item to reach overlays too, and the check for an
        // empty result keeps the loop from passing with nothing to test.
        qml().settle();
        std::vector<QQuickItem*> texts;
        collect_texts(qml().window().contentItem(), "<b>x</b>", texts);
        EXPECT_FALSE(texts.empty()) << page;
        for (QQuickItem* text : texts) {
            EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText)
                << page << " " << text->objectName().toStdString();
        }
    };
    view().navigator().open_sidebar_entry(0);
    check_texts("grid");
    view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
    check_texts("album table");
    view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
    // The split view needs its track list before its texts are looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 5000));
    check_texts("split view");
    view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Grid));
    view().navigator().open_album(QString::fromStdString(album.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 5000));
    // The split view has a track-row-0 as well, so the related release is what shows that the
    // album page is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("album-related-title-0"); }, 5000));
    check_texts("album page with its related release");
    // Connections are reported through the event loop, so a late fetch gets 200 ms to show up
    // before the count is read.
    QTest::qWait(200);
    EXPECT_EQ(connections, 0);
}

TEST_F(Navigation, PinsAndSavedSearchesAppearInTheSidebarAndOpenTheirPages) {
    write_library();
    open();
    view().navigator().close_server_setup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().library().library()->shelves != nullptr; }, 5000));
    // The pin is given in lower case although the albums carry "Warp"; it still opens the label's
    // page.
    view().pins().toggle_pin(static_cast<int>(PinKind::Label), "warp");
    view().saved_searches().save_search("label:warp");
    qml().settle();

    qml().click("pin-0");
    EXPECT_TRUE(qml().find("pin-0")->property("selected").toBool());
    // Only the pin is marked as the current entry, though the crumb still names Labels as the
    // parent.
    EXPECT_FALSE(qml().find("Labels")->property("selected").toBool());
    EXPECT_EQ(text_of("top-crumb-parent-0"), "Labels");

    qml().click("saved-search-0");
    // A saved search fills the field and runs just as if its text had been typed.
    EXPECT_EQ(text_of("search-input"), "label:warp");
    EXPECT_EQ(view().navigator().search_query(), "label:warp");
    EXPECT_TRUE(qml().find("saved-search-0")->property("selected").toBool());
    qml().save_screenshot("shell-sidebar-pinned");

    qml().click("saved-search-0", Qt::RightButton);
    qml().click("search-menu-rename");
    // Renaming a search borrows the playlist dialog, so the name is changed and submitted there.
    ASSERT_TRUE(view().playlist_dialog().is_open());
    EXPECT_EQ(view().playlist_dialog().name(), "label:warp") << "the name to change is offered";
    view().playlist_dialog().set_name("Warp records");
    view().playlist_dialog().submit();
    qml().settle();
    EXPECT_FALSE(view().playlist_dialog().is_open());
    // Only the label shown in the sidebar changes; the search itself stays "label:warp", as the
    // query below shows.
    EXPECT_EQ(qml().find("saved-search-0")->property("label").toString(), "Warp records");

    qml().click("saved-search-0", Qt::RightButton);
    qml().click("search-menu-delete");
    EXPECT_TRUE(view().saved_searches().searches().empty());
    // The notice uses the new name, not the query.
    EXPECT_EQ(view().notices().toast(), "Deleted \"Warp records\"");

    // Escape closes an open menu, and only that. A menu is made as it first opens.
    EXPECT_EQ(qml().root().findChild<QObject*>("pin-menu"), nullptr);
    qml().click("pin-0", Qt::RightButton);
    const QObject* pin_menu = qml().root().findChild<QObject*>("pin-menu");
    ASSERT_NE(pin_menu, nullptr);
    // Checks that the menu is open first; otherwise the check after Escape could pass without a
    // menu ever having been shown.
    ASSERT_TRUE(pin_menu->property("opened").toBool());
    qml().key(Qt::Key_Escape);
    EXPECT_FALSE(pin_menu->property("visible").toBool());
    // The search is still there, so the key closed the menu and did not go on to clear the query.
    EXPECT_EQ(view().navigator().search_query(), "label:warp");

    qml().click("pin-0", Qt::RightButton);
    qml().click("pin-menu-unpin");
    EXPECT_TRUE(view().pins().pinned_entries().empty());

    // A random album opens on its page, under its artist.
    qml().root().forceActiveFocus();
    // D is a plain letter, so the focus must be out of the search field or it would be typed
    // there.
    qml().key(Qt::Key_D);
    EXPECT_EQ(view().navigator().page(), 2);
    // The choice is random, so only what the 80 albums share is checked: an id that starts with
    // "al-" and the artist "Artist".
    EXPECT_THAT(view().navigator().page_id().toStdString(), testing::StartsWith("al-"));
    EXPECT_EQ(text_of("top-crumb-parent-0"), "Artist");
    EXPECT_FALSE(shown("page-title"));
}

TEST_F(Navigation, TheLibraryPickerShowsOneLibraryAndMarksItsChoice) {
    write_library();
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    open();
    // The libraries come from the ids and names that the cached albums carry: 1 is Main and 2 is
    // Vinyl.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().library().libraries().size() == 2; }, 5000));
    qml().settle();
    ASSERT_TRUE(shown("sidebar-lib-picker"));
    EXPECT_EQ(text_of("sidebar-lib-label"), "All libraries");

    qml().click("sidebar-lib-picker");
    const auto checked = [&](const char* item) { return qml().find(item)->property("checked").toBool(); };
    EXPECT_EQ(qml().find("library-menu-2")->property("label").toString(), "Vinyl");
    // Entry 0 stands for all libraries and is the choice at the start; entry 2 is Vinyl.
    EXPECT_TRUE(checked("library-menu-0"));
    EXPECT_FALSE(checked("library-menu-2"));
    qml().click("library-menu-2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().library().selected_library() == 2U; }, 5000));
    qml().settle();
    EXPECT_EQ(text_of("sidebar-lib-label"), "Vinyl");
    // The menu is opened again to see that the mark has moved, with just one of these two entries
    // checked.
    qml().click("sidebar-lib-picker");
    EXPECT_FALSE(checked("library-menu-0"));
    EXPECT_TRUE(checked("library-menu-2"));
    qml().save_screenshot("shell-library-menu");
    qml().key(Qt::Key_Escape);
}

TEST_F(Navigation, AnAlbumOfVeryLongNamesKeepsItsFactsInsideEveryViewOfIt) {
    // Forty wide letters without a space cannot wrap between words, so each name presses against
    // the width of its place.
    const std::string long_name(40, 'W');
    Album album;
    album.id = "al-long";
    album.name = long_name + " " + long_name;
    album.artist = long_name;
    album.artist_id = "ar-long";
    album.labels = {long_name + " " + long_name + " Recordings"};
    album.catalog_num = "CAT-" + long_name;
    album.song_count = 1;
    ASSERT_TRUE(write_library_cache(library_cache_path(), {album}));
    Track track;
    track.id = "tr-long";
    track.title = long_name;
    track.albumId = album.id;
    track.artist = long_name;
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {track}));
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    open();
    view().navigator().close_server_setup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().library().library()->library.albums.empty(); }, 5000));
    view().navigator().open_sidebar_entry(0);
    qml().settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("tile-al-long"); }, 5000));
    // A click near the tile's top left corner opens the album's panel in the grid, where the play
    // button then appears.
    qml().click("tile-al-long", Qt::LeftButton, QPoint(30, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("exp-play"); }, 5000));

    QQuickItem* facts = qml().find("exp-label")->parentItem();
    // The facts and the button have different parents, so their edges are compared in window
    // coordinates.
    const double facts_right = facts->mapToScene(QPointF(facts->width(), 0)).x();
    EXPECT_TRUE(facts->clip());
    EXPECT_LT(facts_right, qml().find("exp-play")->mapToScene(QPointF(0, 0)).x());
    // In a narrow window the facts keep 240 px and the actions go below them.
    qml().window().resize(700, 600);
    qml().settle();
    EXPECT_GE(qml().find("exp-label")->parentItem()->width(), 240);
    EXPECT_GT(qml().find("exp-play")->mapToScene(QPointF(0, 0)).y(),
              qml().find("exp-label")->mapToScene(QPointF(0, 0)).y());
    QQuickItem* close = qml().find("exp-close");
    QQuickItem* panel = qml().find("expanded-album");
    // The button's right edge is mapped into the panel, so the check is that it ends inside the
    // panel's own width.
    EXPECT_LE(close->mapToItem(panel, QPointF(close->width(), 0)).x(), panel->width()) << "the buttons wrap";
    // Returns to the full size, so that the views below are not measured in the narrow window.
    qml().window().resize(1160, 760);
    qml().settle();

    // The split view's inspector cuts the label to its facts line.
    view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("sp-label"); }, 5000));
    QQuickItem* label = qml().find("sp-label");
    EXPECT_LE(label->width(), label->parentItem()->width());

    // On its page the hero grows downwards to hold the long title, and no name runs past the facts.
    view().navigator().open_album(QString::fromStdString(album.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 5000));
    qml().settle();
    QQuickItem* page = qml().find("album-page");
    QQuickItem* title = qml().find("album-title");
    // A hero of fixed height would push a tall title above the top of the page, giving a negative
    // y.
    EXPECT_GE(title->mapToItem(page, QPointF(0, 0)).y(), 0);
    for (const char* name : {"alb-hero-art-0", "label-0"}) {
        QQuickItem* link = qml().find(name);
        // The title's right edge marks the end of the facts column; 1 px is allowed for rounding.
        EXPECT_LE(link->mapToScene(QPointF(link->width(), 0)).x(),
                  title->mapToScene(QPointF(title->width(), 0)).x() + 1)
            << name;
    }

    // The listening page cuts the album and the label to its facts line.
    view().playback().play_album(album.id, 0, false);
    // An album has to be playing first, as the listening page shows the names of what is played.
    view().navigator().navigate(ListeningPage{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("ls-label"); }, 5000));
    for (const char* name : {"ls-album", "ls-label"}) {
        QQuickItem* link = qml().find(name);
        // The line that limits the name is two levels up, so the link's right edge is mapped into
        // that item.
        QQuickItem* line = link->parentItem()->parentItem();
        EXPECT_LE(link->mapToItem(line, QPointF(link->width(), 0)).x(), line->width()) << name;
    }
    // Read last, so that it covers the layouts tried above, the resizes included.
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

TEST_F(Navigation, TheAlbumTablesArtistColumnHoldsItsWidestName) {
    Album album;
    album.id = "al-wide";
    album.name = "Wide";
    // One artist is made of wide letters and the other is just "Ii", so a column sized by the
    // wrong row would cut the long name.
    album.artist = "Mmmw Wwmm Mwmw Wmwm";
    album.artist_id = "ar-wide";
    album.song_count = 1;
    Album other = album;
    other.id = "al-narrow";
    other.artist = "Ii";
    other.artist_id = "ar-narrow";
    ASSERT_TRUE(write_library_cache(library_cache_path(), {album, other}));
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    open();
    view().navigator().close_server_setup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().library().library()->library.albums.empty(); }, 5000));
    view().navigator().open_sidebar_entry(0);
    view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
    qml().settle();
    const auto& albums = view().library().library()->library.albums;
    // Row names are built from the album's position in the loaded library, which need not be the
    // order of the cache. At position 0 the name is "tbl-alb-0-art-0".
    const auto wide = std::ranges::find(albums, std::string("al-wide"), &Album::id) - albums.begin();
    const QString name = QStringLiteral("tbl-alb-%1-art-0").arg(wide);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(name); }, 5000));
    // A QML Text reports truncated when it had to leave out part of its text, so false means the
    // whole name fits.
    EXPECT_FALSE(qml().find(name)->property("truncated").toBool());
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

}  // namespace
}  // namespace vantor::test
