/*
 * Drives the browse page's layouts, the album page and the artist header through real clicks,
 * drags and scrolling, and checks the outcome in the navigator, the playback queue and the items
 * on screen. Each test signs in, picks a layout or page, and reads the expected albums from the
 * browse model or the library instead of fixed names. Two numbers recur: an album's place in the
 * order shown, and its index in the library, from which the table's item names are built. Loading
 * is asynchronous, so tests poll for an item or state before they rely on it. Each ends by
 * checking that no QML warning was logged.
 */
#include "app/covers.hpp"
#include "app/pins.hpp"
#include "signed_in_window.hpp"
#include "ui/browse/browse_model.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/theme/color_scheme.hpp"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <fmt/format.h>

// The table and split layouts of the browse page in the whole window, signed in to the stand-in.

namespace vantor::test {
namespace {

class AlbumLayouts : public SignedInWindow {
  protected:
    // Twenty tracks an album: the longer ones come on two discs.
    AlbumLayouts() : SignedInWindow({"--reference", "30:600:7"}) {}

    // Goes through the navigator, not a button, and settles, so the new layout's items can be
    // looked up once this returns.
    void show_layout(ViewMode mode) {
        view().navigator().set_browse_view_mode(static_cast<int>(mode));
        qml().settle();
    }

    /// The page's albums in the order shown.
    std::vector<std::string> shown_albums() {
        // Sections hold indices into the library that the model's own result was made from. They
        // are turned into ids through `result_library`, since the view's current library may be
        // another one by then.
        auto* browse = qml().root().findChild<ui::BrowseModel*>("browse-model");
        std::vector<std::string> ids;
        for (const BrowseSection& section : browse->sections())
            for (const AlbumIndex album : section.albums)
                ids.push_back(browse->result_library()->library.albums[album].id);
        return ids;
    }

    // The library index of an album, which the table uses in names such as `tbl-alb-7`. It is not
    // the line the album stands on, which depends on sort and grouping. An id that isn't found
    // gives the number of albums.
    AlbumIndex position_of(const std::string& album_id) {
        const auto& albums = view().library().library()->library.albums;
        return static_cast<AlbumIndex>(std::ranges::find(albums, album_id, &Album::id) - albums.begin());
    }

    /// Scrolls the table until the line is in view.
    void scroll_table_to(int line) {
        QQuickItem* list = qml().find("table");
        // Called by name through the meta-object, because the list is held as a plain
        // `QQuickItem`, which has no such method in C++.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, line), Q_ARG(int, 3));
        qml().settle();
    }

    void double_click(const QString& name) {
        QQuickItem* item = qml().find(name);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // Sends the double click as one action at the item's middle, in window coordinates, so it
        // works wherever the item has been scrolled to.
        QTest::mouseDClick(&qml().window(), Qt::LeftButton, {}, at);
        qml().settle();
    }

    /// Screenshots of the window now, dark and light, small and large.
    void save_screenshots(const std::string& name) {
        // Two schemes by two sizes give four pictures, named by scheme and width: "album-split"
        // gives "album-split-dark-900", "album-split-dark-1440" and the same two for light.
        for (const auto scheme : {ui::ColorScheme::PlainDark, ui::ColorScheme::PlainLight}) {
            ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
            for (const QSize size : {QSize(900, 620), QSize(1440, 900)}) {
                qml().window().resize(size);
                qml().settle();
                QTest::qWait(150);
                qml().settle();
                qml().save_screenshot(fmt::format(
                    "{}-{}-{}", name, scheme == ui::ColorScheme::PlainDark ? "dark" : "light", size.width()));
            }
        }
        // The size is put back, so that clicks after the pictures meet the usual layout. The
        // scheme stays at the last one applied, `PlainLight`. Scroll positions may have changed
        // with the resizing, so callers that depend on one set it again.
        qml().window().resize(1160, 760);
        qml().settle();
    }
};

// Follows one header through both directions, then a column with another default direction, and
// last the scroll position across a visit to an album page. The arrow in the header, the
// navigator's state and the order shown are checked separately, since each could change without
// the others.
TEST_F(AlbumLayouts, TableHeadersSortAndASecondClickReverses) {
    sign_in();
    show_layout(ViewMode::Table);
    ASSERT_TRUE(shown("table"));
    // Returns a copy of the state as it is at the call, so each check after a click reads it
    // afresh.
    const auto state = [&] { return *view().navigator().browse_state(); };

    // The third header cell is the title's, in the built-in layout.
    EXPECT_EQ(text_of("colh-2"), "TITLE");
    qml().click("colh-2");
    qml().settle();
    EXPECT_EQ(state().sort.kind, BrowseSortKey::Kind::Title);
    EXPECT_FALSE(state().descending);
    EXPECT_EQ(text_of("colh-2"), "TITLE \u2191");
    // Kept for the comparison below: after the second click the first album has to be a different
    // one.
    const auto ascending = shown_albums();
    ASSERT_GT(ascending.size(), 3U);
    EXPECT_TRUE(shown(QStringLiteral("tbl-alb-%1").arg(position_of(ascending.front()))));

    // The second click must count as a single click. Within the double-click interval at the same
    // spot it would be taken as the second half of a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    qml().click("colh-2");
    qml().settle();
    EXPECT_TRUE(state().descending);
    EXPECT_EQ(text_of("colh-2"), "TITLE \u2193");
    auto descending = shown_albums();
    EXPECT_NE(descending.front(), ascending.front());
    EXPECT_TRUE(shown(QStringLiteral("tbl-alb-%1").arg(position_of(descending.front()))));

    // Another column starts in its own direction: plays, most first.
    view().columns().toggle_column(static_cast<int>(ColumnTable::Albums),
                                   static_cast<int>(AlbumColumn::Plays));
    qml().settle();
    // The new column's place isn't assumed: the first ten header cells are searched for its
    // caption. The match is exact, so it relies on the column not being the sorted one yet, when
    // an arrow would follow the caption.
    QQuickItem* plays = nullptr;
    for (int i = 0; i < 10 && !plays; ++i)
        if (text_of(QStringLiteral("colh-%1").arg(i)) == "PLAYS")
            plays = qml().find(QStringLiteral("colh-%1").arg(i));
    ASSERT_NE(plays, nullptr);
    qml().click(plays->objectName());
    qml().settle();
    EXPECT_EQ(state().sort.kind, BrowseSortKey::Kind::Plays);
    EXPECT_TRUE(state().descending);
    save_screenshots("album-table");

    // Scrolled down, the table is there again after an album page and Back.
    qml().find("table")->setProperty("contentY", 200.0);
    qml().settle();
    view().navigator().open_album(QString::fromStdString(shown_albums().front()));
    qml().settle();
    view().navigator().go_back();
    qml().settle();
    // The position may be restored only after the list has been filled again, so this polls for up
    // to two seconds and accepts less than one pixel of difference from 200. The table is looked
    // up on each try, because Back may have made a new one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(qml().find("table")->property("contentY").toDouble() - 200) < 1; }, 2000))
        << qml().find("table")->property("contentY").toDouble();
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// Checks that a click in an expanded row maps to the right track even when a second disc heading
// has shifted the lines. The first disc alone wouldn't show an error in that sum.
TEST_F(AlbumLayouts, AClickOnADiscTwoTrackOfAnExpandedRowSoundsThatTrack) {
    sign_in();
    show_layout(ViewMode::Table);
    // The stand-in puts the tracks of its longer albums on two discs.
    const auto loaded_library = view().library().library();
    const LoadedLibrary& library = *loaded_library;
    // More than 14 songs is how an album with two discs is picked. That it really has a second
    // disc is checked further down, once its tracks are loaded.
    const auto two_discs = std::ranges::find_if(library.library.albums,
                                                [](const Album& album) { return album.song_count > 14; });
    ASSERT_NE(two_discs, library.library.albums.end());
    const std::string album_id = two_discs->id;
    ASSERT_FALSE(album_id.empty());
    const auto albums = shown_albums();
    const auto line = static_cast<int>(std::ranges::find(albums, album_id) - albums.begin());
    ASSERT_LT(line, static_cast<int>(albums.size()));
    // `line` says where to scroll and `position` says what the items are called; the two differ as
    // soon as the table's order isn't the library's.
    const AlbumIndex position = position_of(album_id);

    scroll_table_to(line);
    qml().click(QStringLiteral("tbl-alb-%1-area").arg(position), Qt::LeftButton, {8, 8});
    EXPECT_EQ(view().navigator().expanded_album().toStdString(), album_id);
    // The row expands at once, but its play button is waited for: the album's tracks have to
    // arrive from the server first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("tbl-play-%1").arg(position)); }, 10000));
    qml().settle();
    EXPECT_EQ(view().navigator().page(), 1) << "the first click opens the album in place";

    const auto tracks = view().library().album_tracks(album_id);
    ASSERT_NE(tracks.loaded(), nullptr);
    const auto& loaded = *tracks.loaded();
    // The index of the first track on disc two, which is also the number of tracks before it. A
    // track without a disc number counts as disc one. If there is none, the index equals the size
    // and the next check stops the test.
    const auto second_disc = static_cast<std::size_t>(
        std::ranges::find_if(loaded, [](const Track& track) { return track.discNumber.value_or(1) == 2; }) -
        loaded.begin());
    ASSERT_LT(second_disc, loaded.size());
    // The header, a heading, the first disc, the second disc's heading, then its first track.
    const int track_line = line + 1 + 1 + static_cast<int>(second_disc) + 2;
    scroll_table_to(track_line);
    EXPECT_TRUE(shown(QStringLiteral("tbl-exp-disc-%1").arg((track_line - 1) * 100 + 2)));
    // Rows are named by album and track together: library index 3 and track index 10 give
    // `exp-tbl-tr-30010`.
    const QString row = QStringLiteral("exp-tbl-tr-%1").arg(position * 10000 + second_disc);
    ASSERT_TRUE(shown(row));
    qml().click(row + "-area", Qt::LeftButton, {40, 8});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().playback().playing_item().has_value(); }, 10000));
    // The first play of a process opens the decoder as its stream is asked for: the ask may come later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests_to("/rest/stream").empty(); }, 10000));
    const auto streams = server.requests_to("/rest/stream");
    // The first stream asked for must be the clicked track, which rules out that the album started
    // from its beginning and then skipped ahead.
    EXPECT_EQ(streams.front().param("id"), loaded[second_disc].id);
    EXPECT_EQ(view().playback().queue().items.size(), loaded.size()) << "the album plays from that track";

    // Back to the album's own line, so that the pictures show the row's head and the Close button
    // below can be clicked.
    scroll_table_to(line);
    save_screenshots("album-table-expanded");
    // Close folds the album away and opens nothing.
    qml().click(QStringLiteral("tbl-close-%1").arg(position));
    qml().settle();
    EXPECT_EQ(view().navigator().expanded_album(), QString());
    EXPECT_EQ(view().navigator().page(), 1);
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// Keeps the three steps apart: what is selected with no click at all, what a click changes while
// the page stays, and what a double click opens. The page number tells them apart, 1 for browse
// and 2 for an album.
TEST_F(AlbumLayouts, SplitPreselectsTheFirstAlbumAClickChangesOnlyTheInspectorADoubleClickOpensThePage) {
    sign_in();
    show_layout(ViewMode::Split);
    const auto albums = shown_albums();
    ASSERT_GT(albums.size(), 3U);
    const auto loaded = view().library().library();
    const Library& library = loaded->library;
    // The inspector shows names while the order shown is kept as ids, so the expected name is
    // looked up in the library.
    const auto name_of = [&](const std::string& id) {
        return QString::fromStdString(library.album_by_id(id)->name);
    };

    ASSERT_TRUE(shown("split-inspector"));
    // Nothing has been clicked yet, so the first album's name here can come only from the
    // preselection.
    EXPECT_EQ(text_of("sp-title"), name_of(albums[0]));
    // Selecting it asks for its tracks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("sp-play"); }, 10000));
    EXPECT_TRUE(shown("sp-tracks"));

    qml().click("sp-row-2-area");
    qml().settle();
    EXPECT_EQ(text_of("sp-title"), name_of(albums[2]));
    EXPECT_EQ(view().navigator().page(), 1) << "a click stays on the browse page";
    EXPECT_EQ(view().navigator().browse_state()->view_mode, ViewMode::Split);
    // Both rows are checked, since the selection has to move and not merely grow.
    EXPECT_TRUE(qml().find("sp-row-2")->property("selected").toBool());
    EXPECT_FALSE(qml().find("sp-row-0")->property("selected").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("sp-play"); }, 10000));
    save_screenshots("album-split");

    // Scrolled down, the index opens an album, and Back brings it to the same place.
    QQuickItem* index = qml().find("split-index");
    index->setProperty("contentY", 150.0);
    qml().settle();
    // The click on row 2 was a single one. Waiting past the interval keeps it from being joined
    // with the presses that follow.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    double_click("sp-row-4-area");
    EXPECT_EQ(view().navigator().page(), 2) << "a double click opens the album's page";
    EXPECT_EQ(view().navigator().page_id().toStdString(), albums[4]);
    view().navigator().go_back();
    qml().settle();
    // Looked up again because the browse page may have been made anew on the way back; the earlier
    // pointer may belong to an item that is gone.
    index = qml().find("split-index");
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(index->property("contentY").toDouble() - 150) < 1; }, 2000))
        << index->property("contentY").toDouble();
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// The artist is reached through a link of the library's first album, so the test needs no fixed
// name. It then goes through the header's facts, Play and Pin, and checks in which layouts and
// scopes the header and the top tracks appear.
TEST_F(AlbumLayouts, AnArtistsHeaderShowsItsFactsTopTracksInTheGridAndPlaysThePageInOrder) {
    sign_in();
    const auto loaded = view().library().library();
    const LoadedLibrary& library = *loaded;
    const auto links = ui::album_artist_links(library.library, library.library.albums.front());
    ASSERT_FALSE(links.empty());
    view().navigator().navigate(links.front().target);
    qml().settle();
    // A reference to the navigator's own state, not a copy: its scope's key is used further down
    // for the pin's label.
    const BrowseState& state = *view().navigator().browse_state();
    ASSERT_EQ(state.scope.kind, BrowseScope::Kind::Artist);

    ASSERT_TRUE(shown("scope-header"));
    EXPECT_EQ(text_of("scope-caption"), "ARTIST");
    const auto albums = shown_albums();
    // The count comes from the albums on the page, so three albums shown must read "3 releases".
    EXPECT_TRUE(text_of("scope-facts-text").startsWith(QStringLiteral("%1 releases").arg(albums.size())));
    EXPECT_TRUE(shown("scope-top-tracks")) << "the grid lists the artist's top tracks";
    EXPECT_EQ(qml().find("scope-pin")->property("label").toString(), "Pin");
    save_screenshots("scope-header");

    // Play queues the page's albums in its order, each from its first disc and track.
    qml().click("scope-play");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().playback().queue().items.empty(); }, 5000));
    const auto& queue = view().playback().queue().items;
    EXPECT_EQ(queue.front().album_id, albums.front());
    // `album_at` only moves forward through the page's albums. For albums A, B, C a queue of A, A,
    // C passes, B being skipped, while A, C, B fails: looking for B after C runs off the end. The
    // order of tracks within an album isn't checked here.
    std::size_t album_at = 0;
    for (const QueueItem& item : queue) {
        while (album_at < albums.size() && albums[album_at] != item.album_id) ++album_at;
        ASSERT_LT(album_at, albums.size()) << "the albums follow the page's order";
    }

    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    qml().click("scope-pin");
    qml().settle();
    EXPECT_EQ(qml().find("scope-pin")->property("label").toString(), "Unpin");
    // The same pin is read in a second place, the label for the artist's menu, to show that the
    // button changed the shared pins and not just its own text.
    EXPECT_EQ(
        view().pins().menu_label(static_cast<int>(PinKind::Artist), QString::fromStdString(state.scope.key)),
        "Unpin");

    show_layout(ViewMode::Table);
    EXPECT_TRUE(shown("scope-header"));
    EXPECT_FALSE(shown("scope-top-tracks")) << "the table has no top tracks";
    view().navigator().open_sidebar_entry(0);
    qml().settle();
    EXPECT_FALSE(shown("scope-header")) << "all albums have no header";
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// One visit to an album page with related releases, in order: preview of a track, cards hidden
// below the page and drawn once scrolled to, a card opening its release, Back restoring the scroll
// position, and a card's artist link. Later steps build on the scroll position left by earlier
// ones.
TEST_F(AlbumLayouts, TheAlbumPageListsRelatedReleasesAndAnAltClickPreviewsARow) {
    sign_in();
    // An album with related releases: more by its artist, or on its label; their ids, since the
    // library may be replaced while the page shows.
    const auto loaded = view().library().library();
    const Library& library = loaded->library;
    // The first album with at least one related section; without one there would be no cards to
    // look at.
    const auto with_related = std::ranges::find_if(
        library.albums, [&](const Album& album) { return !library.related_sections(album.id).empty(); });
    ASSERT_NE(with_related, library.albums.end());
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (const RelatedSection& section : library.related_sections(with_related->id)) {
        sections.emplace_back(section.title, std::vector<std::string>{});
        for (const AlbumIndex album : section.albums)
            sections.back().second.push_back(library.albums[album].id);
    }
    view().navigator().open_album(QString::fromStdString(with_related->id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("track-row-0"); }, 10000));
    qml().settle();

    // Alt held: the row is heard without the queue changing.
    QQuickItem* row = qml().find("track-row-1-area");
    // Sent directly instead of through `click`, which passes no keyboard modifier. The point is 40
    // pixels in from the row's left edge, at half its height.
    const QPoint at = row->mapToScene(QPointF(40, row->height() / 2)).toPoint();
    QTest::mouseClick(&qml().window(), Qt::LeftButton, Qt::AltModifier, at);
    qml().settle();
    EXPECT_TRUE(view().playback().previewing());
    EXPECT_TRUE(view().playback().queue().items.empty());
    view().playback().end_preview(false);

    // Cards below the page are left out of its drawing, in their place; scrolled to, they show.
    QQuickItem* page = qml().find("album-page");
    // An item's own opacity isn't enough, since a hidden ancestor hides it too. The opacities up
    // to the top are multiplied: 1 for a card inside a parent at 0 gives 0, so it isn't drawn. A
    // missing item counts as not drawn.
    const auto drawn = [](const QQuickItem* item) {
        if (item == nullptr) return false;
        double opacity = 1;
        for (; item != nullptr; item = item->parentItem()) opacity *= item->opacity();
        return opacity > 0;
    };
    // Remembered to compare after scrolling: leaving cards out of the drawing must not change the
    // page's length, or the content would jump as they appear.
    const double height = page->property("contentHeight").toDouble();
    const QQuickItem* caption = qml().find("album-related-title-0");
    ASSERT_NE(caption, nullptr);
    // Makes sure the setup fits: if the caption were within the page's height, the cards might
    // rightly be drawn and the next check would mean nothing.
    ASSERT_GE(caption->mapToItem(page, QPointF(0, 0)).y(), page->height())
        << "the cards begin below the page";
    EXPECT_FALSE(drawn(qml().find("alb-rel-0")));
    // The last scroll position is the content's height less the page's: 1500 and 700 give 800.
    // Content shorter than the page would give a negative number, hence the lower bound of 0.
    page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
    qml().settle();
    // The cards may have been made again meanwhile, for a library that replaced the one shown.
    EXPECT_TRUE(drawn(qml().find("alb-rel-0")));
    EXPECT_EQ(page->property("contentHeight").toDouble(), height);
    EXPECT_EQ(text_of("album-related-title-0"), QString::fromStdString(sections.front().first));
    ASSERT_TRUE(shown("alb-rel-0"));
    save_screenshots("album-page");

    // A card opens its release.
    page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
    // Scrolled to the end once more, because the pictures resized the window and with it the page.
    qml().settle();
    const std::string related = sections.front().second.front();
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    const double scrolled = page->property("contentY").toDouble();
    // Were this 0, the check after Back would pass even if no position had been restored.
    ASSERT_GT(scrolled, 0);
    qml().click("alb-rel-0-art");
    qml().settle();
    EXPECT_EQ(view().navigator().page_id().toStdString(), related);
    // The related album's page begins at its top, and Back finds the first one where it was left.
    EXPECT_EQ(qml().find("album-page")->property("contentY").toDouble(), 0);
    view().navigator().go_back();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(qml().find("album-page")->property("contentY").toDouble() - scrolled) < 1; },
        5000))
        << qml().find("album-page")->property("contentY").toDouble();
    // A card's artist, named for its card, opens that artist's page.
    const QString album_shown = view().navigator().page_id();
    qml().click("alb-rel-0-artists-0");
    qml().settle();
    EXPECT_NE(view().navigator().page_id(), album_shown) << view().navigator().route().toStdString();
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// Each layout's artist link goes by the name of its card or row, shows the name, and opens that
// artist; so does a release's on the listening page.
TEST_F(AlbumLayouts, EveryLayoutsArtistLinkIsNamedForItsCardOrRowAndOpensTheArtist) {
    // One table of links drives the whole test: each entry pairs an item's name with the steps
    // that bring it on screen. The loop opens, waits, clicks and checks the same outcome for every
    // entry. The album at the front of the order shown stands for its layout's first card or row.
    sign_in();
    const std::string first_id = shown_albums().at(0);
    const QString first = QString::fromStdString(first_id);
    Navigator& navigator = view().navigator();
    // Makes the opening steps without running them; mode, group and expanded album are copied
    // because the steps run later, in the loop. The sidebar entry comes first, since the previous
    // link left the page on one artist. The expanded album is set last, and an empty one folds
    // away what was open.
    const auto browse = [&](ViewMode mode, BrowseGroup group, const QString& expanded = {}) {
        return [&navigator, this, mode, group, expanded] {
            navigator.open_sidebar_entry(0);
            navigator.set_browse_group(static_cast<int>(group));
            show_layout(mode);
            navigator.set_expanded_album(expanded);
        };
    };
    struct Link {
        QString name;
        std::function<void()> open;
    };
    const std::vector<Link> links = {
        {"tile-" + first + "-artists-0", browse(ViewMode::Grid, BrowseGroup::None)},
        {"exp-artists-0", browse(ViewMode::Grid, BrowseGroup::None, first)},
        {"tbl-hdr-0-artists-0", browse(ViewMode::Table, BrowseGroup::Artist)},
        {"sp-row-0-artists-0", browse(ViewMode::Split, BrowseGroup::None)},
        {"sp-artists-0", browse(ViewMode::Split, BrowseGroup::None)},
        {"ls-rel-art-0-0-0",
         [&] {
             view().playback().play_album(first_id, 0, false);
             navigator.set_listening_tab(3);
             navigator.toggle_listening();
             qml().settle();
             // The releases stand below the fold.
             QQuickItem* page = qml().find("listening-scroll");
             page->setProperty("contentY", page->property("contentHeight").toDouble() - page->height());
         }},
    };
    // Each click ends on an artist's albums, so the entries depend on their own opening steps to
    // leave that scope again.
    for (const Link& link : links) {
        SCOPED_TRACE(link.name.toStdString());
        link.open();
        qml().settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(link.name); }, 5000));
        EXPECT_GT(qml().find(link.name)->width(), 20) << "the name shows";
        qml().click(link.name);
        qml().settle();
        EXPECT_EQ(navigator.route(), "browse");
        EXPECT_EQ(navigator.browse_state()->scope.kind, BrowseScope::Kind::Artist)
            << "the artist's albums are shown";
    }
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// A press that moves away must end as a drop on the queue and not as a click on the row, so both
// the queue and the expanded album are checked.
TEST_F(AlbumLayouts, AnAlbumLineDraggedOntoTheQueueIsAppended) {
    sign_in();
    show_layout(ViewMode::Table);
    view().navigator().toggle_queue();
    qml().settle();
    ASSERT_TRUE(shown("queue-drawer"));
    const std::string album = shown_albums().front();
    // From the line's cover, where no link takes the press.
    QQuickItem* line = qml().find(QStringLiteral("tbl-alb-%1-area").arg(position_of(album)));
    QQuickItem* drawer = qml().find("queue-drawer");
    // Starts 30 pixels in from the left. `QmlView::drag` would press at the line's middle, so the
    // press, the moves and the release are sent here by hand.
    const QPointF start = line->mapToScene(QPointF(30, line->height() / 2));
    const QPointF end = drawer->mapToScene(QPointF(drawer->width() / 2, drawer->height() / 2));
    QTest::mousePress(&qml().window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (int step = 1; step <= 12; ++step) {
        // Twelve equal steps with a short wait after each, so the drag is recognised and the
        // drawer sees the pointer arrive before the release.
        QTest::mouseMove(&qml().window(), (start + (end - start) * step / 12).toPoint());
        QTest::qWait(5);
    }
    QTest::mouseRelease(&qml().window(), Qt::LeftButton, Qt::NoModifier, end.toPoint());
    const auto items = [&] { return view().playback().queue().items; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !items().empty(); }, 10000));
    // `all_of` is true for an empty list, so this counts only because the wait above has made sure
    // that something was queued.
    EXPECT_TRUE(std::ranges::all_of(items(), [&](const QueueItem& item) { return item.album_id == album; }));
    EXPECT_EQ(view().navigator().expanded_album(), QString()) << "a drag is not a click";
    EXPECT_EQ(qml().take_warnings(), QStringList());
}

// The signal for a finished cover is sent by hand for one album, and the layout's model must
// answer with a change to a single row. A wider change would make rows refresh whose covers are
// the same as before.
TEST_F(AlbumLayouts, ACoverThatArrivesRefreshesOnlyTheRowThatShowsIt) {
    sign_in();
    const auto albums = shown_albums();
    ASSERT_GT(albums.size(), 8U);
    // A row of -1 means that the row's number isn't checked for that layout, only that exactly one
    // row changed. In the split layout the row has to be 5, the album's place in the order shown.
    const struct {
        ViewMode mode;
        const char* model;
        int row;
    } layouts[] = {{ViewMode::Grid, "browse-model", -1},
                   {ViewMode::Table, "album-table-model", -1},
                   {ViewMode::Split, "album-split-model", 5}};
    for (const auto& layout : layouts) {
        show_layout(layout.mode);
        auto* model = qml().root().findChild<QAbstractItemModel*>(layout.model);
        ASSERT_NE(model, nullptr) << layout.model;
        // Made after the layout has settled, and anew for each layout, so changes from the switch
        // itself aren't counted.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        emit view().covers().cover_ready(QString::fromStdString(albums[5]), 300);
        ASSERT_EQ(changed.size(), 1) << layout.model;
        // The signal's first two arguments are the top left and bottom right index of the change;
        // equal rows mean that it covers one row.
        const auto first = changed.front().at(0).value<QModelIndex>().row();
        EXPECT_EQ(first, changed.front().at(1).value<QModelIndex>().row()) << layout.model;
        if (layout.row >= 0) {
            EXPECT_EQ(first, layout.row);
        }
        // Another server's cover, or one no album has, changes nothing.
        emit view().covers().cover_ready(QStringLiteral("no-such-album"), 300);
        // The spy counts from its start, so still 1 means that the unknown id added nothing to the
        // change seen before.
        EXPECT_EQ(changed.size(), 1) << layout.model;
    }
}

}  // namespace
}  // namespace vantor::test
