/*
 * Drives a signed-in window with real clicks and keys, and checks the effects mostly through the
 * view's own state: queue, edits, navigator, pins and dialogs. `pick` opens a row's menu and
 * clicks one entry, while `keys_come_back` opens and closes a menu in several ways and checks
 * where the focus ends up. The steps of a test build on one another, as queue lengths are measured
 * against an earlier step and a page left by an entry must be shown again before the next pick.
 * The playlist tests run the same fixture over a generated demo library.
 */
#include "signed_in_window.hpp"
#include "support/temp_home.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <utility>

// Every item of the album's, the track's and the playlist's menus, picked as a listener picks it,
// does what it says.

namespace vantor::test {
namespace {

/// The line of `list` that holds `item`: the index of the delegate it lies in.
int line_of(QQuickItem* item, const QQuickItem* list) {
    // Delegates are direct children of the list's content item, so the climb stops one level below
    // it, at the delegate whose `index` is the line. An item outside the list runs out of parents
    // and gives -1.
    const QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    while (item != nullptr && item->parentItem() != content) item = item->parentItem();
    return item != nullptr ? item->property("index").toInt() : -1;
}

/// The second item shown whose name starts with `prefix`: not the list's first line, where a
/// list that forgot its row puts the keys.
QString second_shown(QQuickItem* root, const QString& prefix) {
    // Names with a further hyphen after the prefix are passed over: for "track-row-",
    // "track-row-0" leaves "0" and counts, while "track-row-0-album-link" leaves "0-album-link"
    // and does not. What follows the prefix in a row's name must therefore be free of hyphens.
    std::vector<QQuickItem*> found;
    // A `std::function` rather than `auto`, because the lambda calls itself by name.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // Returning here leaves out the whole subtree of a hidden item.
        if (!item->isVisible()) return;
        // The row itself, not one of its parts, which are named after it.
        if (item->objectName().startsWith(prefix) && !item->objectName().sliced(prefix.size()).contains('-'))
            found.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    // In the order read: by line, then along it, as a grid's tiles share their line.
    std::ranges::sort(found, {}, [](const QQuickItem* item) {
        // Scene coordinates, since the items found may have different parents and their own
        // positions could not be compared.
        const QPointF at = item->mapToScene({0, 0});
        return std::pair(at.y(), at.x());
    });
    // With fewer than two rows the name is empty, which `keys_come_back` takes as a sign to go on
    // waiting.
    return found.size() > 1 ? found[1]->objectName() : QString();
}

class Menus : public SignedInWindow {
  protected:
    // Declared because the constructor below would otherwise suppress it, and `TEST_F` needs a
    // fixture it can build without arguments.
    Menus() = default;
    explicit Menus(std::vector<std::string> server_arguments) : SignedInWindow(std::move(server_arguments)) {}

    /// Opens the menu with a right click on `item`, then picks `entry` in it (in `submenu` first).
    void pick(const QString& item, const QString& entry, const QString& submenu = {}) {
        // Waits out the double-click interval, so that this click is not joined with the previous
        // one into a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        // A track row by its number, clear of the links in it, which copy their text instead.
        if (item.startsWith("track-row")) {
            qml().click(item, Qt::RightButton, QPoint(12, 10));
        } else {
            qml().click(item, Qt::RightButton);
        }
        qml().settle();
        if (!submenu.isEmpty()) {
            // Looked up as a plain `QObject`, because a Qt Quick menu is a popup and not an item.
            // It is opened by a call instead of by hovering over its entry.
            QObject* menu = qml().root().findChild<QObject*>(submenu);
            // A failed assertion leaves `pick` but not the test that called it, so the checks
            // after the call still run and may fail in turn.
            ASSERT_NE(menu, nullptr) << submenu.toStdString();
            QMetaObject::invokeMethod(menu, "open");
            qml().settle();
        }
        ASSERT_TRUE(shown(entry)) << entry.toStdString();
        qml().click(entry);
        qml().settle();
    }

    /// A list whose rows have a menu, for `keys_come_back`.
    struct RowList {
        // Goes into the failure trace only, to tell which list was being tried.
        const char* what;
        // Brings up the page that holds the list. It runs before the rows are looked up.
        std::function<void()> show;
        const char* row_prefix;
        // Object name of the item that must have the focus afterwards. "browse-grid" also switches
        // to reading the place as column and row.
        const char* list;
        const char* menu;
        const char* entry;  // one that leaves the rows where they are
    };

    /// However a row's menu opens, by a right click or by the menu key, and however it closes, by
    /// Escape, by one of its entries or by a click outside it, the keys come back to the list at
    /// the row it was for.
    void keys_come_back(const RowList& list) {
        SCOPED_TRACE(list.what);
        list.show();
        qml().settle();
        QString row_name;
        // The predicate also fills `row_name`, asking again until the page shows a second row or
        // five seconds have passed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !(row_name = second_shown(&qml().root(), list.row_prefix)).isEmpty(); }, 5000));
        SCOPED_TRACE(row_name.toStdString());
        QQuickItem* row = qml().find(row_name);
        QQuickItem* rows = qml().find(list.list);
        const bool grid = QString(list.list) == "browse-grid";
        // A grid's place is a column and a line, a plain list's only a line, so its column is set
        // to 0 on both sides of the comparison. In a list without other lines the second row gives
        // (0, 1). It is worked out before a menu opens, while `row` has just been found.
        const QPoint wanted(grid ? row->property("index").toInt() : 0, line_of(row, rows));
        const auto place = [&] {
            return grid ? rows->property("key_place").toPoint()
                        : QPoint(0, rows->property("currentIndex").toInt());
        };
        // Looks at each menu of that name, since more than one may exist, and one visible is
        // enough.
        const auto menu_open = [&] {
            for (const QObject* menu : qml().root().findChildren<QObject*>(list.menu))
                if (menu->property("visible").toBool()) return true;
            return false;
        };
        const auto right_click = [&] {
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
            // A line by its start, clear of the links in it, which copy their text instead.
            qml().click(row_name, Qt::RightButton,
                        row_name.startsWith("tile-") ? QPoint(-1, -1) : QPoint(12, 10));
        };
        // The order matters: the menu key names no row, so the last way relies on the right clicks
        // before it having left the keys on the wanted row.
        const struct {
            const char* way;
            std::function<void()> open;
            std::function<void()> close;
        } ways[] = {
            {"right click, Escape", right_click, [&] { qml().key(Qt::Key_Escape); }},
            {"right click, an entry", right_click, [&] { qml().click(list.entry); }},
            {"the menu key, a click outside", [&] { qml().key(Qt::Key_Menu); },
             [&] { QTest::mouseClick(&qml().window(), Qt::LeftButton, {}, QPoint(4, 4)); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.way);
            way.open();
            qml().settle();
            ASSERT_TRUE(menu_open());
            way.close();
            qml().settle();
            // Closing may take a moment, so the focus is checked only once no menu of that name is
            // visible.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menu_open(); }, 2000));
            qml().settle();
            // Both checks are needed: the list could have the focus but stand at another row, or
            // keep its row while the focus is elsewhere.
            EXPECT_TRUE(rows->hasActiveFocus());
            EXPECT_EQ(place(), wanted);
        }
    }

    // The length of the whole queue, with the playing item counted in.
    std::size_t queued() { return view().playback().queue().items.size(); }
    // An empty text when no toast is up.
    std::string toast() { return view().notices().toast_text().value_or(""); }
};

TEST_F(Menus, EveryItemOfAnAlbumsMenuDoesWhatItSays) {
    sign_in();
    // A copy: a star or a rating swaps the library for a new one.
    const auto library = view().library().library();
    // The label and artist entries picked below need an album that has both, and the library has
    // to hold one, as the result is read at once.
    const Album album = *std::ranges::find_if(
        library->library.albums, [](const Album& a) { return !a.labels.empty() && !a.artists.empty(); });
    const QString tile = QString::fromStdString("tile-" + album.id);
    // Used after each entry that leaves the page. The tile has to be shown again before it can be
    // clicked.
    const auto back_to_albums = [&] {
        view().navigator().open_sidebar_entry(0);
        qml().settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(tile); }, 5000));
    };
    back_to_albums();

    pick(tile, "album-menu-play");
    // Playback starts some time after the click, so the queue is measured only once an item is
    // playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().playback().playing_item().has_value(); }, 10000));
    EXPECT_EQ(view().playback().playing_item()->album_id, album.id);
    const std::size_t album_tracks = queued();
    EXPECT_EQ(album_tracks, album.song_count);

    // Both entries add the whole album to what is queued. For an album of 10 tracks the queue goes
    // from 10 to 20 and then 30.
    pick(tile, "album-menu-next");
    EXPECT_EQ(queued(), 2 * album_tracks);
    pick(tile, "album-menu-queue");
    EXPECT_EQ(queued(), 3 * album_tracks);

    // Shuffling replaces the queue instead of adding to it, so the length falls from three albums
    // back to one.
    pick(tile, "album-menu-shuffle");
    EXPECT_TRUE(view().playback().queue().shuffle);
    EXPECT_EQ(queued(), album_tracks);

    // The entry is a toggle, so it is tested against the state found here: the first pick turns it
    // over and the second restores it.
    const bool starred = view().edits().album_starred(album.id);
    const auto album_starred = [&](bool wanted) {
        return QTest::qWaitFor([&] { return view().edits().album_starred(album.id) == wanted; }, 3000);
    };
    pick(tile, "album-menu-favourite");
    EXPECT_TRUE(album_starred(!starred));
    pick(tile, "album-menu-favourite");
    EXPECT_TRUE(album_starred(starred));

    pick(tile, "rate-4", "album-menu-rate");
    EXPECT_EQ(view().edits().album_rating(album.id), 4);

    pick(tile, "album-menu-copy");
    EXPECT_EQ(toast(), "Copied album info");

    pick(tile, "album-menu-open");
    EXPECT_EQ(view().navigator().route(), "album");
    back_to_albums();

    pick(tile, "album-menu-label");
    // Checked first because the state is read through this pointer on the next line, and it is
    // null where no browse page is open.
    ASSERT_NE(view().navigator().browse_state(), nullptr);
    EXPECT_EQ(view().navigator().browse_state()->scope.kind, BrowseScope::Kind::Label);
    back_to_albums();

    pick(tile, "album-menu-artist-0");
    ASSERT_NE(view().navigator().browse_state(), nullptr);
    EXPECT_EQ(view().navigator().browse_state()->scope.kind, BrowseScope::Kind::Artist);
    back_to_albums();

    // Ids in queue order, so that a queue of equal length but other tracks, or another order,
    // counts as changed.
    const auto queue_ids = [&] {
        std::vector<std::string> ids;
        for (const QueueItem& item : view().playback().queue().items) ids.push_back(item.track_id);
        return ids;
    };
    const auto before = queue_ids();
    pick(tile, "album-menu-similar");
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue_ids() != before; }, 5000)) << "a mix took the queue";
}

TEST_F(Menus, EveryItemOfATracksMenuDoesWhatItSays) {
    sign_in();
    view().navigator().open_sidebar_entry(1);
    qml().settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 5000));
    QQuickItem* rows = qml().find("track-row-0");
    ASSERT_NE(rows, nullptr);
    // Read from the row itself, so the test need not know how the page sorts its tracks.
    const std::string track_id = rows->property("track_id").toString().toStdString();
    ASSERT_FALSE(track_id.empty());

    pick("track-row-0", "menu-play");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().playback().playing_item().has_value(); }, 10000));
    EXPECT_EQ(view().playback().playing_item()->track_id, track_id);
    // Playing a row of the page queues the rows after it too.
    const std::size_t rows_queued = queued();
    // One track is added each time, so the lengths are compared with the count after playing,
    // whatever the page queued. The place tells the two entries apart: "play next" puts the track
    // right behind the current one, "queue" puts it last.
    pick("track-row-0", "menu-play-next");
    EXPECT_EQ(queued(), rows_queued + 1);
    EXPECT_EQ(view().playback().queue().items[*view().playback().queue().current + 1].track_id, track_id);
    pick("track-row-0", "menu-queue");
    EXPECT_EQ(queued(), rows_queued + 2);
    EXPECT_EQ(view().playback().queue().items.back().track_id, track_id);

    const bool starred = view().edits().track_starred(track_id);
    pick("track-row-0", "menu-favourite");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().edits().track_starred(track_id) != starred; }, 3000));

    pick("track-row-0", "menu-rate-3", "menu-rate");
    EXPECT_EQ(view().edits().track_rating(track_id), 3);
    // Rating 0 takes the rating away again, which shows that the submenu can clear what it has
    // set.
    pick("track-row-0", "menu-rate-0", "menu-rate");
    EXPECT_EQ(view().edits().track_rating(track_id), 0);

    pick("track-row-0", "menu-copy");
    EXPECT_EQ(toast(), "Copied track info");

    pick("track-row-0", "menu-album");
    EXPECT_EQ(view().navigator().route(), "album");
    // The album page has replaced the list, so the test goes back and waits for the row before it
    // picks the next entry.
    view().navigator().go_back();
    qml().settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 5000));

    pick("track-row-0", "menu-artist-0");
    ASSERT_NE(view().navigator().browse_state(), nullptr);
    EXPECT_EQ(view().navigator().browse_state()->scope.kind, BrowseScope::Kind::Artist);
}

// In every list whose rows have a menu, the keys come back to the row a menu was for.
TEST_F(Menus, AClosedRowMenuGivesTheKeysBackToItsRow) {
    sign_in();
    const auto show_table = [&] {
        view().navigator().open_sidebar_entry(0);
        view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Table));
        qml().settle();
    };
    // The grid's entry sets no view mode and relies on the one in force, so it stands ahead of the
    // entries that switch to the table and the split.
    const RowList lists[] = {
        {"a track of the tracks page", [&] { view().navigator().open_sidebar_entry(1); }, "track-row-",
         "tracks", "track-menu", "menu-queue"},
        {"an album of the grid", [&] { view().navigator().open_sidebar_entry(0); }, "tile-", "browse-grid",
         "album-menu", "album-menu-queue"},
        {"an album of the table", show_table, "tbl-alb-", "table", "album-menu", "album-menu-queue"},
        {"a track of an album opened in the table",
         [&] {
             show_table();
             // Opens the second album with a left click, so that its tracks appear as further rows
             // of the same table. That is why the list is still "table" while the prefix and the
             // menu are those of tracks.
             qml().click(second_shown(&qml().root(), "tbl-alb-"));
         },
         "exp-tbl-tr-", "table", "track-menu", "menu-queue"},
        {"an album of the split's index",
         [&] {
             view().navigator().open_sidebar_entry(0);
             view().navigator().set_browse_view_mode(static_cast<int>(ViewMode::Split));
         },
         "sp-row-", "split-index", "album-menu", "album-menu-queue"},
        {"a label of the labels' shelves", [&] { view().navigator().open_sidebar_entry(2); }, "shelf-row-",
         "shelves", "shelf-menu", "menu-pin"},
    };
    // A fatal failure ends the check of one list, and the loop goes on with the next.
    for (const RowList& list : lists) keys_come_back(list);
}

/// The demo library, which has playlists, made first.
struct DemoFolder {
    TempDir demo;
};

// Base classes are built in the order listed, so `DemoFolder` has to come first: its directory
// must exist when the arguments for `Menus` are put together. It is also destroyed last, after the
// window and whatever else the fixture holds.
class PlaylistMenus : private DemoFolder, public Menus {
  protected:
    PlaylistMenus() : Menus({"--demo", (demo.path() / "demo").string(), "--demo-albums", "3"}) {}
};

TEST_F(PlaylistMenus, AClosedPlaylistMenuGivesTheKeysBackToItsRow) {
    sign_in(3);
    // More than one playlist, because `keys_come_back` works on the second row shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().playlists().summaries().size() > 1; }, 5000));
    keys_come_back({"a playlist",
                    [&] { view().navigator().open_section(static_cast<int>(SectionKind::Playlists)); },
                    "playlist-row-", "playlists-list", "playlist-row-menu", "pl-menu-pin"});
}

TEST_F(PlaylistMenus, EveryItemOfAPlaylistsMenuDoesWhatItSays) {
    sign_in(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().playlists().summaries().empty(); }, 5000));
    view().navigator().open_section(static_cast<int>(SectionKind::Playlists));
    qml().settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("playlist-row-0"); }, 5000));
    const std::string first = qml().find("playlist-row-0")->property("playlist_id").toString().toStdString();
    // A copy found by the id the row shows, so neither the order of the summaries nor a later
    // change to them matters to the checks below.
    const PlaylistSummary playlist =
        *std::ranges::find(view().playlists().summaries(), first, &PlaylistSummary::id);
    const auto playing_from_playlist = [&] {
        return QTest::qWaitFor([&] { return view().playback().playing_item().has_value(); }, 10000);
    };

    pick("playlist-row-0", "pl-menu-play");
    ASSERT_TRUE(playing_from_playlist());
    const std::size_t tracks = queued();
    EXPECT_GT(tracks, 0U);
    EXPECT_FALSE(view().playback().queue().shuffle);
    pick("playlist-row-0", "pl-menu-next");
    // Unlike the album's entries, the playlist's are given time to take effect before the length
    // is compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queued() == 2 * tracks; }, 5000));
    pick("playlist-row-0", "pl-menu-queue");
    EXPECT_TRUE(QTest::qWaitFor([&] { return queued() == 3 * tracks; }, 5000));
    pick("playlist-row-0", "pl-menu-shuffle");
    // Shuffle and length are awaited together, as either could hold before the queue has been
    // replaced.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view().playback().queue().shuffle && queued() == tracks; }, 5000));

    const auto pinned = [&] {
        return std::ranges::any_of(view().pins().pins(), [&](const Pin& p) {
            // The kind is compared too, since a pin of another kind might carry the same id.
            return p.kind == PinKind::Playlist && p.id == playlist.id;
        });
    };
    EXPECT_FALSE(pinned());
    pick("playlist-row-0", "pl-menu-pin");
    EXPECT_TRUE(pinned());
    pick("playlist-row-0", "pl-menu-pin");
    EXPECT_FALSE(pinned());

    // The entry opens a question first. Escape dismisses it, so that the next right click reaches
    // the row.
    pick("playlist-row-0", "pl-menu-keep");
    EXPECT_TRUE(view().offline().confirm_open());
    qml().key(Qt::Key_Escape);
    qml().settle();

    // Renaming and deleting are tried only on a playlist that may be changed. Both open the same
    // dialog, and `deletes()` tells which of the two it is for. The deletion is not confirmed.
    if (!playlist.readonly) {
        pick("playlist-row-0", "pl-menu-rename");
        EXPECT_TRUE(view().playlist_dialog().is_open());
        EXPECT_FALSE(view().playlist_dialog().deletes());
        qml().key(Qt::Key_Escape);
        qml().settle();
        pick("playlist-row-0", "pl-menu-delete");
        EXPECT_TRUE(view().playlist_dialog().is_open());
        EXPECT_TRUE(view().playlist_dialog().deletes());
    }
}

// What the album's and the track's menus do with playlists, the offline store, the tag editor,
// similar music and the label, over a library that has playlists to add to.
TEST_F(PlaylistMenus, TheAlbumsAndTracksMenusKeepEditAddToPlaylistsAndGoToTheLabel) {
    sign_in(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().playlists().summaries().empty(); }, 5000));
    const auto library = view().library().library();
    const Album album =
        *std::ranges::find_if(library->library.albums, [](const Album& a) { return !a.labels.empty(); });
    const QString tile = QString::fromStdString("tile-" + album.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(tile); }, 5000));
    // The first playlist the submenus offer: the first one this user may change.
    const PlaylistSummary target = *std::ranges::find_if(
        view().playlists().summaries(), [](const PlaylistSummary& p) { return !p.readonly; });
    // Looks the playlist up afresh on each call, as `target` is a copy and keeps its old song
    // count.
    const auto songs_in_target = [&] {
        return std::ranges::find(view().playlists().summaries(), target.id, &PlaylistSummary::id)->songCount;
    };
    const auto closed = [&] {
        qml().key(Qt::Key_Escape);
        qml().settle();
    };

    pick(tile, "album-menu-keep");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().offline().confirm_open(); }, 5000))
        << "keeping asks first, with the size";
    closed();
    EXPECT_FALSE(view().offline().confirm_open());

    pick(tile, "album-menu-edit");
    EXPECT_TRUE(view().tag_editor().is_open());
    view().tag_editor().close_metadata_editor();
    qml().settle();

    pick(tile, "playlist-new", "album-menu-playlists");
    EXPECT_TRUE(view().playlist_dialog().is_open());
    view().playlist_dialog().close();
    qml().settle();

    const auto before = songs_in_target();
    pick(tile, "playlist-0", "album-menu-playlists");
    // An album may add several songs, so a higher count is enough here. The single track further
    // down must add exactly one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return songs_in_target() > before; }, 5000)) << toast();
    // Compares the end of the message only, which leaves the number of tracks open.
    EXPECT_THAT(toast(), testing::EndsWith(fmt::format("tracks to \"{}\"", target.name)));

    view().navigator().open_sidebar_entry(1);
    qml().settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 5000));
    const auto queue_ids = [&] {
        std::vector<std::string> ids;
        for (const QueueItem& item : view().playback().queue().items) ids.push_back(item.track_id);
        return ids;
    };
    const auto queued_before = queue_ids();
    // A right click on a link of the row copies its text, and says so, where elsewhere on the
    // row it opens the menu.
    QQuickItem* album_link = qml().find("track-row-0")->findChild<QQuickItem*>("track-row-0-album-link");
    ASSERT_NE(album_link, nullptr);
    // The click below bypasses `pick`, so it needs the same pause against being taken for a double
    // click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // Aims 4 pixels into the link and at half its height, turned into scene coordinates because
    // the click goes to the window.
    QTest::mouseClick(&qml().window(), Qt::RightButton, {},
                      album_link->mapToScene({4, album_link->height() / 2}).toPoint());
    qml().settle();
    const QString album_name = album_link->property("text").toString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), album_name);
    EXPECT_EQ(toast(), fmt::format("Copied “{}”", album_name.toStdString()));
    pick("track-row-0", "menu-similar");
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue_ids() != queued_before; }, 5000))
        << "a mix took the queue";

    pick("track-row-0", "menu-edit");
    EXPECT_TRUE(view().tag_editor().is_open());
    view().tag_editor().close_metadata_editor();
    qml().settle();

    // Counted anew, since the album added above has already changed the number.
    const auto with_one_more = songs_in_target();
    pick("track-row-0", "playlist-0", "menu-playlists");
    EXPECT_TRUE(QTest::qWaitFor([&] { return songs_in_target() == with_one_more + 1; }, 5000)) << toast();

    pick("track-row-0", "menu-preview");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().playback().previewing(); }, 5000));

    ASSERT_TRUE(shown("track-row-0"));
    pick("track-row-0", "menu-label");
    ASSERT_NE(view().navigator().browse_state(), nullptr);
    EXPECT_EQ(view().navigator().browse_state()->scope.kind, BrowseScope::Kind::Label);
}

}  // namespace
}  // namespace vantor::test
