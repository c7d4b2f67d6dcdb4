#include "signed_in_window.hpp"
#include "ui/kit/icons.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <fmt/format.h>

#include <functional>
#include <vector>

// The browse grid and the album page in the whole window, signed in to the stand-in server.

namespace vantor::test {
namespace {

class BrowsePage : public SignedInWindow {
  protected:
    QQuickItem* grid() { return qml().find("browse-grid"); }
    double grid_y() { return grid()->property("contentY").toDouble(); }
    /// The album of the first card of the grid's `row`th row of cards.
    QString first_album_of_row(int row) {
        QQuickItem* tiles = qml().find(QStringLiteral("grid-tiles-%1").arg(row));
        if (!tiles) return {};
        for (QQuickItem* child : tiles->childItems())
            if (child->objectName().startsWith("tile-") && child->objectName() != "tile-play")
                return child->objectName().mid(5);
        return {};
    }
};

TEST_F(BrowsePage, ExpandingACardMidGridKeepsThePlaceAndASecondClickOpensThePage) {
    sign_in();
    ASSERT_TRUE(shown("browse-grid"));
    const int columns = qml().root().findChild<QObject*>("browse-model")->property("columns").toInt();
    EXPECT_GE(columns, 3);

    grid()->setProperty("contentY", 300.0);
    qml().settle();
    const double before = grid_y();
    const QString album = first_album_of_row(2);
    ASSERT_FALSE(album.isEmpty());
    qml().click("tile-" + album, Qt::LeftButton, QPoint(30, 30));
    qml().settle();

    EXPECT_EQ(view().navigator().expanded_album(), album);
    // The rows above stay put; the grid moves down only as far as the panel needs to be seen.
    EXPECT_GE(grid_y(), before);
    EXPECT_LE(grid_y(), before + 320);
    QQuickItem* panel = qml().find("expanded-album");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(grid_y(), before) << "the panel opened near the bottom is brought into view";
    EXPECT_LT(panel->mapToScene(QPointF(0, 0)).y(), qml().window().height() - 100);
    QQuickItem* notch = qml().find("expanded-notch");
    ASSERT_NE(notch, nullptr);
    EXPECT_TRUE(notch->isVisible());
    // The notch's apex sits over the centre of the card above it.
    QQuickItem* tile = qml().find("tile-" + album);
    const QPointF apex = notch->mapToScene(QPointF(notch->width() / 2, 0));
    const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, 0));
    EXPECT_NEAR(apex.x(), centre.x(), 0.5);

    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("exp-play"); }, 10000));
    qml().save_screenshot("browse-expanded");
    qml().click("tile-" + album, Qt::LeftButton, QPoint(30, 30));
    qml().settle();
    EXPECT_EQ(view().navigator().route(), "album");
    EXPECT_TRUE(shown("album-page"));
    QTest::qWait(300);
    qml().save_screenshot("album-page");
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// An album the server has no cover for is still a record on the grid, and named on the contact sheet.
TEST_F(BrowsePage, AnAlbumWithoutACoverShowsTheRecordsMarkAndOnTheContactSheetItsTitle) {
    server.fault(R"({"path": "/rest/getCoverArt", "times": -1, "action": "status", "status": 404})");
    sign_in();
    const auto placeholders = [&] {
        std::vector<QQuickItem*> shown;
        std::vector<QQuickItem*> items{&qml().root()};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (item->objectName() == "tile-placeholder" && item->isVisible()) shown.push_back(item);
            for (QQuickItem* child : item->childItems()) items.push_back(child);
        }
        return shown;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            qml().settle();
            return !placeholders().empty();
        },
        10000));
    qml().save_screenshot("browse-grid-no-covers");
    qml().key(Qt::Key_2);
    qml().settle();
    ASSERT_FALSE(placeholders().empty());
    QQuickItem* title = placeholders().front()->findChild<QQuickItem*>("tile-placeholder-title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(title->property("text").toString().isEmpty());
    qml().save_screenshot("browse-contact-no-covers");
}

// The shelves' cover strips, the queue's rows and the bar show the same mark as the grid where a
// cover is missing, in place of an empty square.
TEST_F(BrowsePage, TheShelvesTheQueueAndTheBarShowTheRecordsMarkWhereACoverIsMissing) {
    server.fault(R"({"path": "/rest/getCoverArt", "times": -1, "action": "status", "status": 404})");
    sign_in();
    const auto marked = [&](const QString& prefix) {
        qml().settle();
        std::vector<QQuickItem*> items{&qml().root()};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (item->objectName() == "cover-mark" && item->isVisible()) {
                for (QQuickItem* above = item->parentItem(); above != nullptr; above = above->parentItem())
                    if (above->objectName().startsWith(prefix)) return true;
            }
            for (QQuickItem* child : item->childItems()) items.push_back(child);
        }
        return false;
    };
    view().playback().play_album(view().library().library()->library.albums.at(0).id, 0, false);
    view().navigator().toggle_queue();
    view().navigator().open_sidebar_entry(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked("queue-row-"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked("shelf-row-"); }, 10000));
    EXPECT_TRUE(marked("np-art"));
    for (const auto& [scheme, name] :
         {std::pair{ColorScheme::PlainDark, "dark"}, {ColorScheme::PlainLight, "light"}}) {
        view().preferences().set_scheme(static_cast<int>(scheme));
        qml().settle();
        qml().save_screenshot(fmt::format("shelves-queue-no-covers-{}", name));
    }
}

TEST_F(BrowsePage, SortGroupChipsAndScrollComeBackWithBack) {
    sign_in();
    Navigator& navigator = view().navigator();
    navigator.set_browse_sort(static_cast<int>(BrowseSortKey::Kind::Title));
    navigator.set_browse_group(static_cast<int>(BrowseGroup::Year));
    navigator.add_browse_filter(static_cast<int>(BrowseFilter::Kind::Unplayed), {}, 0);
    navigator.add_browse_filter(static_cast<int>(BrowseFilter::Kind::Starred), {}, 0);
    navigator.remove_browse_filter(1);
    qml().settle();
    EXPECT_FALSE(shown("clear-filters")) << "one chip clears itself";
    EXPECT_EQ(qml().find("chip-0")->property("visible").toBool(), true);
    const auto& albums = view().library().library()->library.albums;
    const auto dated =
        std::ranges::find_if(albums, [](const Album& album) { return album.year.has_value(); });
    ASSERT_NE(dated, albums.end());
    navigator.add_browse_filter(static_cast<int>(BrowseFilter::Kind::Decade), {},
                                *dated->year - *dated->year % 10);
    qml().settle();
    const BrowseState wanted = *navigator.browse_state();
    ASSERT_EQ(wanted.filters.size(), 2U);
    EXPECT_TRUE(shown("clear-filters"));
    ASSERT_TRUE(grid()->isVisible());
    grid()->setProperty("contentY", 120.0);
    qml().settle();
    const double before = grid_y();
    ASSERT_GT(before, 0);

    navigator.open_album(QString::fromStdString(view().library().library()->library.albums.front().id));
    qml().settle();
    ASSERT_EQ(navigator.route(), "album");
    navigator.go_back();
    qml().settle();
    qml().settle();

    ASSERT_NE(navigator.browse_state(), nullptr);
    EXPECT_EQ(*navigator.browse_state(), wanted);
    EXPECT_NE(qml().find("chip-1"), nullptr);
    EXPECT_NEAR(grid_y(), before, 1);
}

TEST_F(BrowsePage, TheFilterMenuOpensFromItsButtonWithFourSubmenusAndTheFlags) {
    sign_in();
    qml().click("add-filter");
    QQuickItem* button = qml().find("add-filter");
    QObject* menu = qml().root().findChild<QObject*>("filter-menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(menu->property("parent").value<QQuickItem*>(), button);
    EXPECT_NEAR(menu->property("y").toReal(), button->height(), 1) << "it hangs from the button";
    QStringList titles;
    for (int i = 0; i < 4; ++i) {
        QObject* section = qml().root().findChild<QObject*>(QString("filter-section-%1").arg(i));
        ASSERT_NE(section, nullptr);
        titles << section->property("title").toString();
    }
    EXPECT_EQ(titles, QStringList({"Release type", "Decade", "Genre", "Label"}));

    // A submenu holds its section and scrolls within 400 px.
    QObject* genres = qml().root().findChild<QObject*>("filter-section-2");
    QMetaObject::invokeMethod(genres, "open");
    qml().settle();
    // Its rows are made between frames once the menu shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qml().find("filter-menu-2-0") != nullptr; }, 5000));
    qml().settle();
    EXPECT_LE(genres->property("height").toReal(), 400);
    EXPECT_EQ(qml().find("filter-menu-2-0")->property("label").toString(),
              QString::fromStdString(view().library().library()->shelves->genre_groups.at(0).name));

    qml().click("filter-flag-1");
    ASSERT_EQ(view().navigator().browse_state()->filters.size(), 1U);
    EXPECT_EQ(view().navigator().browse_state()->filters[0].kind, BrowseFilter::Kind::Unplayed);
}

// The filter menu opened again keeps the rows it made, and makes them anew, between frames, for the
// labels a new library brings.
TEST_F(BrowsePage, TheFilterMenuKeepsItsRowsUntilTheLibraryBringsNewShelves) {
    sign_in();
    const auto open_labels = [&] {
        qml().click("add-filter");
        qml().settle();
        QObject* labels = qml().root().findChild<QObject*>("filter-section-3");
        EXPECT_NE(labels, nullptr);
        if (labels != nullptr) QMetaObject::invokeMethod(labels, "open");
        qml().settle();
    };
    const auto close = [&] {
        qml().key(Qt::Key_Escape);
        qml().key(Qt::Key_Escape);
        qml().settle();
    };
    const auto shown_labels = [&] {
        QStringList labels;
        for (const QObject* row : qml().root().findChildren<QObject*>())
            if (row->objectName().startsWith("filter-menu-3-")) labels << row->property("label").toString();
        return labels;
    };

    open_labels();
    const auto first_row_now = [&] { return qml().root().findChild<QObject*>("filter-menu-3-0"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return first_row_now() != nullptr; }, 5000));
    const QPointer<QObject> first_row = first_row_now();
    close();
    open_labels();
    EXPECT_EQ(first_row_now(), first_row.data()) << "made again";
    close();

    const auto before = view().library().library()->shelves;
    auto albums = std::make_shared<std::vector<Album>>(view().library().library()->library.albums);
    albums->front().labels = {"Quietly Pressed Test Records"};
    view().library().install_albums(albums);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().library().library()->shelves != before; }, 5000));
    qml().settle();
    open_labels();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown_labels().contains("Quietly Pressed Test Records"); }, 5000))
        << shown_labels().join(", ").toStdString();
}

// The sort menu hangs from its button whether the pointer or the keys press it, and its items
// name the sort in force and change it.
TEST_F(BrowsePage, TheSortMenuOpensFromItsButtonByPointerOrKeyAndSetsTheSort) {
    sign_in();
    struct Way {
        const char* what;
        std::function<void()> open;
        int item;  // in the menu's order
        BrowseSortKey::Kind sort;
    };
    const std::vector<Way> ways = {
        {"a click", [&] { qml().click("sort"); }, 2, BrowseSortKey::Kind::Title},
        {"Enter",
         [&] {
             qml().find("sort")->forceActiveFocus(Qt::TabFocusReason);
             qml().key(Qt::Key_Return);
         },
         4, BrowseSortKey::Kind::Year},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        way.open();
        qml().settle();
        QObject* menu = qml().root().findChild<QObject*>("sort-menu");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->property("visible").toBool());
        QQuickItem* button = qml().find("sort");
        EXPECT_EQ(menu->property("parent").value<QQuickItem*>(), button);
        EXPECT_NEAR(menu->property("y").toReal(), button->height(), 1);
        const QString item = QStringLiteral("sort-menu-%1").arg(way.item);
        qml().click(item);
        qml().settle();
        EXPECT_FALSE(menu->property("visible").toBool());
        EXPECT_EQ(view().navigator().browse_state()->sort.kind, way.sort);
        qml().click("sort");
        qml().settle();
        EXPECT_TRUE(qml().find(item)->property("checked").toBool()) << "the menu marks the sort in force";
        qml().key(Qt::Key_Escape);
        qml().settle();
    }
}

TEST_F(BrowsePage, ColumnsFollowTheWindowsWidth) {
    sign_in();
    QObject* model = qml().root().findChild<QObject*>("browse-model");
    const int wide = model->property("columns").toInt();
    qml().save_screenshot("browse-grid");
    qml().window().resize(760, 700);
    qml().root().setWidth(760);
    qml().settle();
    const int narrow = model->property("columns").toInt();
    EXPECT_LT(narrow, wide);
    EXPECT_GE(narrow, 1);
    qml().save_screenshot("browse-grid-small");
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

/// The album page of an album whose tracks the player does not know yet.
class AlbumLoad : public BrowsePage {
  protected:
    void open_unknown_album() {
        sign_in();
        view().library().install_tracks(std::make_shared<const std::vector<Track>>());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view().library().full_library()->tracks.tracks.empty(); }, 10000));
        album = view().library().library()->library.albums.at(3).id;
        view().navigator().open_album(QString::fromStdString(album));
        qml().settle();
    }
    std::string album;
};

TEST_F(AlbumLoad, ASlowAlbumShowsItsNoticeSendsOneRequestAndPlaysOnce) {
    // Long enough that both clicks land before the reply, however busy the machine.
    server.fault(R"({"path": "/rest/getAlbum", "action": "stall", "seconds": 3})");
    open_unknown_album();
    EXPECT_EQ(text_of("album-status"), "Loading tracks…");
    const auto plays_before = view().playback().last_request_id();
    qml().click("album-play");
    qml().click("album-play");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().playback().queue().items.empty(); }, 10000));
    qml().settle();
    EXPECT_EQ(server.requests_to("/rest/getAlbum").size(), 1U);
    const auto items = view().library().album_queue_items(album);
    ASSERT_TRUE(items);
    EXPECT_EQ(view().playback().queue().items.size(), items->size()) << "the album is queued once";
    // Started once: its first track was asked for once, whatever a busy machine does after it. The
    // first play of a process opens the decoder as its stream is asked for, so the ask may come late.
    const auto first_streams = [&] {
        return std::ranges::count(server.requests_to("/rest/stream"), items->front().track_id,
                                  [](const auto& r) { return r.param("id"); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return first_streams() > 0; }, 10000));
    qml().settle();
    EXPECT_EQ(first_streams(), 1) << "and starts once";
    EXPECT_GT(view().playback().last_request_id(), plays_before);
    EXPECT_TRUE(shown("track-row-0"));
}

TEST_F(AlbumLoad, AFailedLoadShowsInlineAndIsNotTriedAgainByItself) {
    server.fault(R"({"path": "/rest/getAlbum", "action": "status", "status": 500, "times": -1})");
    open_unknown_album();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return text_of("album-status").startsWith("Couldn't load tracks: "); }, 10000));
    QTest::qWait(500);
    qml().settle();
    EXPECT_EQ(server.requests_to("/rest/getAlbum").size(), 1U) << "no retry loop";
    EXPECT_TRUE(shown("album-retry"));
    qml().click("album-retry");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests_to("/rest/getAlbum").size() == 2U; }, 10000));
}

TEST_F(BrowsePage, StarsRowButtonsAndLinksActWithoutPlayingTheRow) {
    sign_in();
    // A copy: a star or a rating makes a new library.
    const Album album = view().library().library()->library.albums.at(2);
    const QString id = QString::fromStdString(album.id);
    view().navigator().open_album(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-2"); }, 10000));

    // Apart by more than a double click, so that each is a click of its own.
    const auto click = [&](const QString& name) {
        qml().click(name);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    };
    qml().hover("track-row-0");
    click("track-row-0-star");
    // A row's buttons are there while the pointer is over the row.
    qml().hover("track-row-1");
    click("track-row-1-next");
    qml().hover("track-row-3");
    click("track-row-3-add");
    // The hero's stars rate the album, and the star it shows clears it.
    click("star-4");
    EXPECT_EQ(view().edits().album_rating(album.id), 4);
    EXPECT_EQ(qml().find("star-4")->property("icon").toInt(), static_cast<int>(ui::Icon::StarFilled));
    EXPECT_EQ(qml().find("star-5")->property("icon").toInt(), static_cast<int>(ui::Icon::Star));
    click("star-4");
    EXPECT_EQ(view().edits().album_rating(album.id), 0);
    qml().settle();
    EXPECT_EQ(view().playback_clock().state(), static_cast<int>(PlaybackState::Stopped));
    EXPECT_EQ(view().playback().queue().items.size(), 2U) << "the two row buttons each queued one track";

    // The album's menu favourites and rates it and plays nothing.
    qml().click("album-more");
    EXPECT_EQ(qml().find("album-menu-favourite-page")->property("label").toString(),
              album.starred ? "Remove favourite" : "Favourite album");
    QObject* rate = qml().root().findChild<QObject*>("album-menu-rate");
    ASSERT_NE(rate, nullptr);
    QMetaObject::invokeMethod(rate, "open");
    qml().settle();
    qml().click("rate-3");
    qml().settle();
    EXPECT_EQ(view().edits().album_rating(album.id), 3);
    EXPECT_EQ(view().playback_clock().state(), static_cast<int>(PlaybackState::Stopped));

    // The caption names the release type, and the album once the queue is on it.
    const QString type =
        album.release_type ? QString::fromStdString(std::string(*album.release_type)).toUpper() : "RELEASE";
    EXPECT_EQ(text_of("album-caption"), type);
    // A click on the third row plays the album from its third track.
    click("track-row-2-title");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().playback().playing_item().has_value(); }, 10000));
    const auto items = view().library().album_queue_items(album.id);
    ASSERT_TRUE(items);
    // The first sound asked for is that track, whatever a busy machine makes of the ones after it.
    // The first play of a process opens the decoder as its stream is asked for, so the ask may come
    // after the queue is on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests_to("/rest/stream").empty(); }, 10000));
    const auto streams = server.requests_to("/rest/stream");
    EXPECT_EQ(streams.front().param("id"), items->at(2).track_id);
    qml().settle();
    EXPECT_EQ(text_of("album-caption"), type + " · NOW PLAYING");
    EXPECT_EQ(
        qml().find("album-cover")->property("border").value<QObject*>()->property("color").value<QColor>(),
        ui::Theme::instance().accent());
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

TEST_F(BrowsePage, AnAlbumThatIsGoneSaysSoAndAsksForNothing) {
    sign_in();
    view().navigator().open_album("no-such-album");
    qml().settle();
    EXPECT_TRUE(shown("album-missing"));
    EXPECT_EQ(text_of("album-missing"), "Album not found");
    EXPECT_FALSE(shown("album-play"));
    EXPECT_TRUE(server.requests_to("/rest/getAlbum").empty());
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// A failed album is asked for again once for each thing the user does with it, never twice.
TEST_F(AlbumLoad, AFailedAlbumIsAskedForOnceMoreByEachExpandOrOpening) {
    server.fault(R"({"path": "/rest/getAlbum", "action": "status", "status": 500, "times": -1})");
    open_unknown_album();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return text_of("album-status").startsWith("Couldn't load tracks: "); }, 10000));
    const auto asked = [&] { return server.requests_to("/rest/getAlbum").size(); };
    const auto settled_after = [&](std::size_t before) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked() > before; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view().library().album_load_pending(album); }, 10000));
        QTest::qWait(300);
        qml().settle();
        return asked() - before;
    };
    ASSERT_EQ(asked(), 1U);
    view().navigator().open_sidebar_entry(0);
    qml().settle();
    const QString tile = QString::fromStdString("tile-" + album);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(tile); }, 5000));
    qml().click(tile, Qt::LeftButton, QPoint(30, 30));
    EXPECT_EQ(settled_after(1), 1U) << "the expand";
    qml().click(tile, Qt::LeftButton, QPoint(30, 30));
    EXPECT_EQ(settled_after(2), 1U) << "the opening of its page";
}

}  // namespace
}  // namespace vantor::test
