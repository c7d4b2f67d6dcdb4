#include "app/qt_text.hpp"
#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/theme/theme.hpp"
#include "ui/tracks/track_rows.hpp"
#include "ui/tracks/track_table_layout.hpp"
#include "ui/tracks/tracks_page_model.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

// The Tracks page over a real root: the stand-in server's library, real clicks and drags.

namespace vantor::test {
namespace {

using ui::TrackRows;
using ui::TracksPageModel;

// Equal to the size of the root item in page_qml. The root has a width of its own, so tests that
// narrow the page resize the window and also set the root's width.
constexpr QSize window_size{1180, 640};

// The view is a required property, so it has to come in with the initial properties when the
// component is created. The object name "page" is what the fixture searches for to reach the
// model.
const QByteArray page_qml = R"(
    import QtQuick
    import Vantor
    Item {
        required property VantorView view
        width: 1180
        height: 640
        // The window's ground, as the page host lays it, for the screenshots.
        Rectangle { anchors.fill: parent; color: Theme.background }
        TracksPage { objectName: "page"; anchors.fill: parent; view: parent.view }
    }
)";

class TracksPage : public testing::Test {
  protected:
    // The config has to be on disk before start(), which hands the view no server address. The
    // server's URL is read here, so a derived fixture that wants another server must replace it
    // before it calls this.
    void SetUp() override {
        ensure_gui_application();
        ASSERT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
        start();
    }

    // Kept apart from SetUp so that a test can call stop() and start() again over the same home,
    // server and keychain, as an application restart would. The page is made only once the library
    // has tracks, since the tests address rows by number straight away.
    void start() {
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !view->library().library()->tracks.tracks.empty(); }, 20000));
        page = std::make_unique<QmlView>(
            page_qml, QVariantMap{{"view", QVariant::fromValue<QObject*>(view.get())}}, window_size);
        page->settle();
    }

    // The page goes first because its QML holds a raw pointer to the view. The flush needs the
    // view alive, so it stands between the two resets.
    void stop() {
        page.reset();
        view->flush_on_quit();
        view.reset();
    }

    TracksPageModel& model() { return *page->find("page")->property("model").value<TracksPageModel*>(); }
    TrackRows& rows() { return *model().rows(); }
    // The row picks a position from the model, and that position picks the track in the current
    // library. Neither subscript is checked, so the row must be below the model's count. The id is
    // returned as a string of its own, so it stays valid when a later edit or resync swaps the
    // library.
    std::string row_track(int row) const {
        const auto& loaded = *view->library().library();
        return std::string(loaded.tracks.tracks[model_rows()[static_cast<std::size_t>(row)]].id);
    }
    // Repeats the lookup of model(), which is not const and so cannot be called from here or from
    // row_track(). The result is a view of the model's rows, not a copy: take it anew after a
    // filter, a sort or a new library.
    std::span<const TrackPos> model_rows() const {
        return page->find("page")->property("model").value<TracksPageModel*>()->rows()->rows();
    }
    QString shown_text(const QString& name) { return page->find(name)->property("text").toString(); }

    TempHome home;
    std::unique_ptr<StandIn> server = std::make_unique<StandIn>();
    ManualClock clock;
    Keychain keychain{"demo"};
    std::unique_ptr<VantorView> view;
    // Declared after the view, and so destroyed before it when a test ends without stop(): the
    // page's raw pointer to the view never outlasts it.
    std::unique_ptr<QmlView> page;
};

TEST_F(TracksPage, StarsRatingsLinksAndRowButtonsActWithoutPlayingTheRow) {
    // The 0 addresses the track table's column set, the one that prefs().tracks holds. The rating
    // column has to be switched on before its stars can be clicked.
    view->columns().toggle_column(0, static_cast<int>(TrackColumn::Rating));
    page->settle();
    QSignalSpy navigated(&rows(), &TrackRows::navigate_requested);
    const std::string id = row_track(2);

    page->click("track-row-2-star");
    EXPECT_TRUE(view->edits().track_starred(id));
    page->click("track-row-2-rating-3");
    EXPECT_EQ(view->edits().track_rating(id), 3);
    page->click("track-row-2-rating-3");
    EXPECT_EQ(view->edits().track_rating(id), 0) << "the rating shown clears";
    page->hover("track-row-2");
    page->click("track-row-2-next");
    page->click("track-row-2-add");
    EXPECT_EQ(view->playback().queue().items.size(), 2U);
    page->click("track-row-2-album-link");
    ASSERT_EQ(navigated.size(), 1);
    EXPECT_TRUE(std::holds_alternative<AlbumPage>(navigated[0][0].value<NavTarget>()));
    page->click("track-row-2-label-link");
    EXPECT_EQ(navigated.size(), 2);
    // The request id stays 0 until something is asked to play, so this one check covers every
    // click above. The click on the row's own area below is the first to change it.
    EXPECT_EQ(view->playback().last_request_id(), 0U) << "nothing played";

    page->click("track-row-3-area", Qt::LeftButton, {20, 10});
    EXPECT_NE(view->playback().last_request_id(), 0U);
    const PlayQueue& queue = view->playback().queue();
    ASSERT_TRUE(queue.current);
    EXPECT_EQ(queue.items[*queue.current].track_id, row_track(3));
    // Playing a row queues it and the rows after it, at most 500. With 80 rows, row 3 gives 80 - 3
    // = 77 entries; with 600 rows it gives 500. The two entries that the row's buttons queued are
    // replaced, not added to.
    EXPECT_EQ(queue.items.size(), std::min<std::size_t>(500, model_rows().size() - 3));
    // The stand-in's files may not decode, so the queue may have moved on: the row it stands on is marked.
    page->settle();
    // Copied once, so that all rows are compared with the same id. A track that is in the list
    // once gives exactly one marked row.
    const std::string now = queue.items[*queue.current].track_id;
    for (int row = 0; row < rows().count(); ++row) {
        EXPECT_EQ(rows().data(rows().index(row), TrackRows::Current).toBool(), row_track(row) == now) << row;
    }
}

TEST_F(TracksPage, APreviewMarksItsOwnRowInPlaceOfTheQueuesEntry) {
    // Collects all marked rows among the first six, which take in both rows used below, 4 and 1.
    // Comparing the whole list also catches a mark left behind on the earlier row, which a look at
    // the new row alone would miss.
    const auto current_rows = [&] {
        std::vector<int> marked;
        for (int row = 0; row < 6; ++row) {
            if (rows().data(rows().index(row), TrackRows::Current).toBool()) marked.push_back(row);
        }
        return marked;
    };
    rows().activate(4);
    ASSERT_THAT(current_rows(), testing::ElementsAre(4));
    rows().preview(1);
    EXPECT_TRUE(rows().previewing());
    EXPECT_THAT(current_rows(), testing::ElementsAre(1));
    // The preview lies over the queue without changing its current entry, so ending it is enough
    // for the mark to return from row 1 to row 4.
    view->playback().end_preview(false);
    EXPECT_FALSE(rows().previewing());
    EXPECT_THAT(current_rows(), testing::ElementsAre(4));
}

TEST_F(TracksPage, StarringKeepsTheScrollPosition) {
    QQuickItem* list = page->find("tracks");
    // Mode 0 is ListView.Beginning: row 60 goes to the top of the view, which leaves row 61,
    // clicked below, in sight just under it.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 60), Q_ARG(int, 0));
    page->settle();
    const double scrolled = list->property("contentY").toDouble();
    // Without this the test would prove nothing: a list still at 0 would also be at 0 after a
    // reset.
    ASSERT_GT(scrolled, 0);
    page->click("track-row-61-star");
    page->settle();
    EXPECT_EQ(list->property("contentY").toDouble(), scrolled);
}

TEST_F(TracksPage, TheContextMenusEntriesAct) {
    const std::string id = row_track(1);
    // Choosing an entry closes the menu, so it is opened afresh before each one, on the same row.
    // The id was taken at the start, so the checks follow the track itself and not whatever stands
    // in row 1 later.
    const auto open = [&] {
        page->click("track-row-1-area", Qt::RightButton, {20, 10});
        page->settle();
    };
    open();
    page->click("menu-queue");
    EXPECT_EQ(view->playback().queue().items.size(), 1U);
    open();
    EXPECT_EQ(page->find("menu-favourite")->property("label").toString(), "Favourite track");
    page->click("menu-favourite");
    EXPECT_TRUE(view->edits().track_starred(id));
    open();
    EXPECT_EQ(page->find("menu-favourite")->property("label").toString(), "Remove favourite");
    // A library that comes while the menu is open, as the favourite's own does, leaves its entries working.
    const auto* shown_library = view->library().library().get();
    // Another row's track is starred, so the one under the open menu keeps its own state. A
    // changed library pointer then tells that the new library has come in behind the menu.
    view->edits().toggle_track_favourite(QString::fromStdString(row_track(4)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->library().library().get() != shown_library; }, 5000));
    page->settle();
    page->click("menu-copy");
    // Looked up by id in the library that has just arrived. Only the start of the copied text is
    // compared, up to the opening bracket.
    const Track& track = *view->library().library()->tracks.track_by_id(id);
    EXPECT_THAT(QGuiApplication::clipboard()->text().toStdString(),
                testing::StartsWith(track.artist + " — " + track.title + " ("));
    EXPECT_EQ(view->notices().toast(), "Copied track info");
    open();
    ASSERT_TRUE(page->find("menu-play")->isVisible());
    page->click("menu-play");
    // The one track, which the queue may go on from with similar ones.
    ASSERT_TRUE(view->playback().queue().current);
    EXPECT_EQ(*view->playback().queue().current, 0U);
    EXPECT_EQ(view->playback().queue().items[0].track_id, id);

    open();
    EXPECT_EQ(page->find("menu-preview")->property("label").toString(), "Preview at 35%");
    page->click("menu-preview");
    ASSERT_TRUE(view->playback().preview());
    EXPECT_EQ(view->playback().preview()->item.track_id, id);
    open();
    page->click("menu-edit");
    EXPECT_TRUE(view->tag_editor().is_open());
}

TEST_F(TracksPage, ResizedMovedAndHiddenColumnsSurviveARestart) {
    using enum TrackColumn;
    // Hidden columns stay in the list with visible set to false, so the search finds any column
    // asked for. The width is optional and must be checked before it is read.
    const auto width_of = [&](TrackColumn column) {
        const auto& cols = view->columns().prefs().tracks.cols;
        return std::ranges::find(cols, column, &ColState<TrackColumn>::id)->width;
    };
    // The built-in layout starts with Title, so the handle after it narrows Artist.
    const double artist_before = page->find("colc-1")->width();
    QQuickItem* handle = page->find("colrs-0");
    const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(&page->window(), Qt::LeftButton, {}, from);
    // Six moves of 5 px drag the handle 30 px to the right. The title gains them and Artist, on
    // the handle's other side, loses them: a column 180 px wide ends at 150. The button is still
    // down at the file check that follows, because the widths are to be written only when the drag
    // ends.
    for (int step = 1; step <= 6; ++step) QTest::mouseMove(&page->window(), from + QPoint(5 * step, 0));
    EXPECT_FALSE(std::filesystem::exists(columns_path())) << "written during the drag";
    QTest::mouseRelease(&page->window(), Qt::LeftButton, {}, from + QPoint(30, 0));
    page->settle();
    ASSERT_TRUE(width_of(Artist));
    EXPECT_NEAR(*width_of(Artist), artist_before - 30, 1.0);
    EXPECT_TRUE(std::filesystem::exists(columns_path()));

    page->drag("colh-5", "colh-1");  // BPM onto Artist
    page->settle();
    page->click("col-picker");
    page->settle();
    page->click("col-picker-2");  // Album
    page->settle();

    // A copy and not a reference: stop() destroys the view that owns the preferences, and this
    // value is compared with those the next view loads.
    const ColumnSet<TrackColumn> expected = view->columns().prefs().tracks;
    EXPECT_EQ(expected.cols[1].id, Bpm);
    EXPECT_FALSE(std::ranges::find(expected.cols, Album, &ColState<TrackColumn>::id)->visible);
    stop();
    start();
    EXPECT_EQ(view->columns().prefs().tracks, expected);
    EXPECT_EQ(shown_text("colh-1"), "BPM");
}

TEST_F(TracksPage, AResizeInAWindowTooNarrowForTheWidthsStartsFromTheWidthAskedFor) {
    using enum TrackColumn;
    // Three columns of 400 px ask for 1200 px together, more than the whole page of 1180 px, so
    // the layout has to show them narrower than asked.
    for (const TrackColumn column : {Artist, Album, Label})
        view->columns().set_column_width(0, static_cast<int>(column), 400);
    view->columns().end_edit();
    page->settle();
    ASSERT_LT(page->find("colc-1")->width(), 390) << "the title's room comes out of the wide columns";
    QQuickItem* handle = page->find("colrs-0");
    const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(&page->window(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&page->window(), from + QPoint(5 * step, 0));
    QTest::mouseRelease(&page->window(), Qt::LeftButton, {}, from + QPoint(20, 0));
    page->settle();
    const auto& cols = view->columns().prefs().tracks.cols;
    const auto artist = std::ranges::find(cols, Artist, &ColState<TrackColumn>::id)->width;
    ASSERT_TRUE(artist);
    // The drag takes 20 px from the 400 asked for, which gives 380. Had it started from the width
    // shown, asserted above to be under 390, the result would be below 370 and far outside the 1
    // px allowed.
    EXPECT_NEAR(*artist, 380, 1.0) << "20 px narrower than it asked, not than it was cut to";
}

TEST_F(TracksPage, AResyncWithTheSameCountShowsTheNewRows) {
    const auto before = view->library().library();
    // The library is shared and const, so the titles are changed in a copy. The number of tracks
    // stays the same, so a model that refreshed only when its count changed would go on showing
    // the old titles.
    std::vector<Track> renamed = before->tracks.tracks;
    for (Track& track : renamed) track.title = "Renamed " + track.title;
    QSignalSpy swapped(&view->library(), &LibraryStore::library_changed);
    view->library().install_tracks(std::make_shared<const std::vector<Track>>(std::move(renamed)));
    // wait() counts only a signal that comes while it runs, so it relies on the new library being
    // delivered later through the event loop.
    ASSERT_TRUE(swapped.wait(10000));
    page->settle();
    EXPECT_EQ(rows().count(), static_cast<int>(before->tracks.tracks.size()));
    EXPECT_THAT(rows().data(rows().index(0), TrackRows::Title).toString().toStdString(),
                testing::StartsWith("Renamed "));
}

TEST_F(TracksPage, TheWidestArtistFitsTheColumnFittedToIt) {
    // A name long enough that another family's few px more would cut it, yet within the cap.
    const std::string name = "Wilhelmina Montgomery Fairweather";
    std::vector<Track> tracks = view->library().library()->tracks.tracks;
    tracks.front().artist = name;
    tracks.front().artists = {{.id = "long", .name = name}};
    // Taken before the vector is moved into the store, after which its front element can no longer
    // be read.
    const std::string id(tracks.front().id);
    QSignalSpy swapped(&view->library(), &LibraryStore::library_changed);
    view->library().install_tracks(std::make_shared<const std::vector<Track>>(std::move(tracks)));
    ASSERT_TRUE(swapped.wait(10000));
    page->click("tracks-filter");
    // The filter leaves this one track, so it stands in row 0 whatever the sort order. The
    // assertions on the count and the id make sure the name measured below is the long one.
    page->type_text("Montgomery Fairweather");
    page->settle();
    ASSERT_EQ(rows().count(), 1);
    ASSERT_EQ(row_track(0), id);
    const QQuickItem* shown = page->find("track-row-0-tr-art-0");
    EXPECT_EQ(shown->property("text").toString().toStdString(), name);
    EXPECT_FALSE(shown->property("truncated").toBool()) << "cut in a column fitted to it";
}

TEST_F(TracksPage, FilteringAndTheOrderButtonsChangeTheRows) {
    const std::string summary = shown_text("tracks-summary").toStdString();
    EXPECT_THAT(summary, testing::MatchesRegex("[0-9]+ tracks · [0-9:]+"));
    const Track& first = view->library().library()->tracks.tracks.front();
    page->click("tracks-filter");
    page->type_text(qt(first.title));
    page->settle();
    EXPECT_GE(rows().count(), 1);
    EXPECT_LT(rows().count(), static_cast<int>(view->library().library()->tracks.tracks.size()));
    page->type_text("zzqq-nothing");
    page->settle();
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(shown_text("tracks-summary"), "0 tracks");
    EXPECT_TRUE(page->find("tracks-empty")->isVisible());
    page->key(Qt::Key_Escape);
    page->settle();
    EXPECT_GT(rows().count(), 0);

    page->click("tracks-sort-plays");
    EXPECT_EQ(model().sort(), static_cast<int>(TrackSortKey::Plays));
    EXPECT_TRUE(model().descending());
    // Plays began in descending order, while a first click on the title's header begins ascending,
    // which the arrow up in the caption shows.
    page->click("colh-0");
    page->settle();
    EXPECT_EQ(model().sort(), static_cast<int>(TrackSortKey::Title));
    EXPECT_EQ(shown_text("colh-0"), "TITLE \u2191");
}

TEST_F(TracksPage, EachHistoryEntryKeepsItsOwnOrder) {
    Navigator& navigator = view->navigator();
    navigator.navigate(TracksView::all_tracks());
    page->settle();
    page->click("tracks-sort-plays");
    EXPECT_EQ(std::get<TracksView>(navigator.current()).sort, TrackSortKey::Plays) << "changed in place";
    // Counted after the sort was changed, which rewrote the current entry and added none. Going to
    // the album adds one and going back removes none, hence steps + 1 below.
    const std::size_t steps = navigator.history().size();

    navigator.navigate(AlbumPage{view->library().library()->library.albums.front().id});
    navigator.go_back();
    page->settle();
    EXPECT_EQ(navigator.history().size(), steps + 1);
    EXPECT_EQ(model().sort(), static_cast<int>(TrackSortKey::Plays)) << "Back brings the order back";

    navigator.navigate(TracksView::favourite_tracks());
    page->settle();
    EXPECT_TRUE(model().favourites());
    navigator.go_back();
    page->settle();
    EXPECT_FALSE(model().favourites());
    EXPECT_EQ(model().sort(), static_cast<int>(TrackSortKey::Plays));
}

/// The demo library, made once for the screenshots: real covers, names and lengths.
class DemoTracksPage : public TracksPage {
  protected:
    void SetUp() override {
        // Replaced before the base SetUp runs, because that one writes the server's URL into the
        // config and loads the library from it.
        server = std::make_unique<StandIn>(
            std::vector<std::string>{"--demo", path_text(demo / "demo"), "--demo-albums", "12"});
        TracksPage::SetUp();
    }
    // The theme is one instance for the whole process, so a scheme left on light would carry over
    // into the tests that run next.
    void TearDown() override {
        ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    }

    TempDir demo;
};

// Where no row shown has a tempo, its blank column goes before a name is cut; where there is room
// it stays, header and all.
TEST_F(DemoTracksPage, AColumnNoRowFillsGoesBeforeANameIsCut) {
    std::vector<Track> tracks = view->library().library()->tracks.tracks;
    for (Track& track : tracks) track.bpm.reset();
    QSignalSpy swapped(&view->library(), &LibraryStore::library_changed);
    view->library().install_tracks(std::make_shared<const std::vector<Track>>(std::move(tracks)));
    ASSERT_TRUE(swapped.wait(10000));
    page->settle();
    auto* layout = page->find("page")->findChild<QObject*>("track-table-layout");
    ASSERT_NE(layout, nullptr);
    // Gives the laid-out cell of a column, or nothing where the layout has left the column out.
    const auto cell = [&](TrackColumn column) {
        for (const QVariant& each : layout->property("cells").toList()) {
            const QVariantMap map = each.toMap();
            if (map.value("column").toInt() == static_cast<int>(column)) return std::optional(map);
        }
        return std::optional<QVariantMap>();
    };
    EXPECT_TRUE(cell(TrackColumn::Bpm)) << "a wide page keeps the column";
    int cut = 0;
    // Tries 19 widths, from 1180 down to 640 in steps of 30. A name counts as cut when its column
    // is gone or narrower than it asked. Widths that cut no name are passed over, and the count
    // after the loop makes sure that at least one was really checked.
    for (int width = 1180; width >= 640; width -= 30) {
        page->window().resize(width, 640);
        page->root().setWidth(width);
        page->settle();
        bool name_cut = false;
        for (const TrackColumn name : {TrackColumn::Artist, TrackColumn::Album, TrackColumn::Label}) {
            const auto shown = cell(name);
            name_cut =
                name_cut || !shown || shown->value("width").toDouble() < shown->value("asked").toDouble();
        }
        if (!name_cut) continue;
        ++cut;
        EXPECT_FALSE(cell(TrackColumn::Bpm)) << "a blank tempo column beside a name cut at " << width;
    }
    EXPECT_GT(cut, 0) << "no width cut a name";
    page->window().resize(780, 640);
    page->root().setWidth(780);
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        page->settle();
        page->save_screenshot(scheme == ColorScheme::PlainDark ? "tracks-page-blank-column-dark"
                                                               : "tracks-page-blank-column-light");
    }
}

TEST_F(DemoTracksPage, LooksRightInADarkAndALightScheme) {
    view->columns().toggle_column(0, static_cast<int>(TrackColumn::Rating));
    view->edits().toggle_track_favourite(QString::fromStdString(row_track(1)));
    view->edits().set_track_rating(QString::fromStdString(row_track(1)), 4);
    // Together with the rating and the favourite on row 1 and the hover on row 4, this puts the
    // list's different row states into a single picture.
    page->click("track-row-2-area", Qt::LeftButton, {20, 10});
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        page->hover("track-row-4");
        page->settle();
        const auto shot = page->save_screenshot(scheme == ColorScheme::PlainDark ? "tracks-page-dark"
                                                                                 : "tracks-page-light");
        EXPECT_TRUE(std::filesystem::exists(shot));
    }
}

// Each caption stands over its own cells, also in a header cell that showed a right-aligned column
// while the page was first laid out; and the label column holds the label with its catalogue number.
TEST_F(DemoTracksPage, CaptionsStandOverTheirCellsAndTheLabelsFitWhole) {
    page->settle();
    const auto scene_x = [](const QQuickItem* item) { return item->mapToScene({0, 0}).x(); };
    int checked = 0;
    for (int i = 0; i < 12; ++i) {
        const QQuickItem* cell = page->find(QString("colc-%1").arg(i));
        const QQuickItem* caption = page->find(QString("colh-%1").arg(i));
        if (!cell->isVisible() || !caption->isVisible() || caption->width() == 0) continue;
        const bool right = caption->property("horizontalAlignment").toInt() == Qt::AlignRight;
        // A right-aligned caption must end where its cell ends: in a cell at x 400 and 46 px wide,
        // a 30 px caption starts at 416. Any other caption starts with its cell.
        const double expected = right ? scene_x(cell) + cell->width() - caption->width() : scene_x(cell);
        EXPECT_NEAR(scene_x(caption), expected, 0.5) << caption->property("text").toString().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 6);
    EXPECT_NEAR(scene_x(page->find("colh-2")), scene_x(page->find("track-row-0-album")), 0.5);
    int labels = 0;
    for (int row = 0; row < 12; ++row) {
        const QQuickItem* link = page->find(QString("track-row-%1-label-link").arg(row));
        if (link == nullptr || !link->isVisible()) continue;
        const QString text = link->property("text").toString();
        labels += text.contains(" · ") ? 1 : 0;
        // The implicit width is what the text would take uncut, so it fits whole when that is no
        // more than the width of its cell.
        EXPECT_LE(link->implicitWidth(), page->find(QString("track-row-%1-label").arg(row))->width())
            << text.toStdString();
    }
    EXPECT_GT(labels, 0) << "the demo's labels come with catalogue numbers";
}

// A keyboard alone: Tab reaches the list, the arrows move its framed row, Enter plays it.
TEST_F(TracksPage, TabReachesTheListWhoseArrowsAndEnterPlayARow) {
    QQuickItem* list = page->find("tracks");
    // The limit of 40 presses turns a list that Tab never reaches into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 40 && !list->hasActiveFocus(); ++i) page->key(Qt::Key_Tab);
    ASSERT_TRUE(list->hasActiveFocus());
    page->settle();
    EXPECT_TRUE(page->find("tracks-focus")->isVisible());
    page->key(Qt::Key_Down);
    page->key(Qt::Key_Down);
    // Two steps down from row 0 frame row 2, and one up frames row 1, which Return then plays.
    EXPECT_EQ(list->property("currentIndex").toInt(), 2);
    page->key(Qt::Key_Up);
    page->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().playing_item().has_value(); }, 5000));
    EXPECT_EQ(view->playback().playing_item()->track_id, row_track(1));

    // A click on a row, which plays it, gives the list the keys there, wherever they were.
    page->find("tracks-filter")->forceActiveFocus();
    page->click("track-row-3", Qt::LeftButton, QPoint(12, 10));
    page->settle();
    EXPECT_TRUE(list->hasActiveFocus());
    page->key(Qt::Key_Down);
    EXPECT_EQ(list->property("currentIndex").toInt(), 4);
    page->key(Qt::Key_Menu);
    page->settle();
    EXPECT_TRUE(page->root().findChild<QObject*>("track-menu")->property("visible").toBool());
}

// The header line is one Tab stop, the next Tab goes on to the rows; its side arrows frame a
// label or the picker, Return and Space sort by the framed label, and Return on the picker, the
// menu key or Shift+F10 open the picker, which gives the keys back to the header when it closes.
TEST_F(TracksPage, TheHeaderIsOneStopWhoseArrowsSortAndOpenThePicker) {
    QQuickItem* header = page->find("track-header");
    for (int i = 0; i < 40 && !header->hasActiveFocus(); ++i) page->key(Qt::Key_Tab);
    ASSERT_TRUE(header->hasActiveFocus());
    page->key(Qt::Key_Tab);
    EXPECT_TRUE(page->find("tracks")->hasActiveFocus()) << "one stop for the whole line";
    page->key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(header->hasActiveFocus());
    page->settle();

    const auto framed = [&] { return header->property("key_cell").toInt(); };
    const int first = framed();
    EXPECT_TRUE(page->find(QString("colk-%1").arg(first))->isVisible());
    page->key(Qt::Key_Right);
    page->settle();
    EXPECT_EQ(framed(), first + 1);
    EXPECT_TRUE(page->find(QString("colk-%1").arg(first + 1))->isVisible());
    EXPECT_FALSE(page->find(QString("colk-%1").arg(first))->isVisible());
    // This page stands on a dark ground of the test's own: the mark in the dark scheme.
    page->save_screenshot("tracks-header-keys-dark");
    // Read before the first sort, while this caption has no arrow. The two keys then add the arrow
    // up and turn it down on the same label.
    const QString label = shown_text(QString("colh-%1").arg(framed()));
    page->key(Qt::Key_Return);
    page->settle();
    EXPECT_EQ(shown_text(QString("colh-%1").arg(framed())), label + " \u2191");
    page->key(Qt::Key_Space);
    page->settle();
    EXPECT_EQ(shown_text(QString("colh-%1").arg(framed())), label + " \u2193");

    QObject* menu = page->find("col-picker")->findChild<QObject*>("dropdown-menu:col-picker");
    ASSERT_NE(menu, nullptr);
    const auto menu_open = [&] { return menu->property("visible").toBool(); };
    // The last: Return on the picker itself.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier},
                                         {Qt::Key_F10, Qt::ShiftModifier},
                                         {Qt::Key_Return, Qt::NoModifier}}) {
        if (key == Qt::Key_Return) {
            // The picker stands in the row's buttons' cell, wherever that is.
            const auto on_picker = [&] {
                return page->find(QString("colc-%1").arg(framed()))->property("actions").toBool();
            };
            // The picker may lie on either side of the framed cell, so the frame goes right first
            // and then left. Once it is found, both loops stop, and the second does nothing if the
            // first got there.
            for (int i = 0; i < 12 && !on_picker(); ++i) page->key(Qt::Key_Right);
            for (int i = 0; i < 12 && !on_picker(); ++i) page->key(Qt::Key_Left);
            page->key(Qt::Key_Return);
        } else {
            page->key(key, modifiers);
        }
        page->settle();
        EXPECT_TRUE(menu_open()) << QKeySequence(key).toString().toStdString();
        page->key(Qt::Key_Escape);
        page->settle();
        EXPECT_FALSE(menu_open());
        // The next round sends its key to whatever has the focus, so the header must have it back
        // before the loop goes on.
        EXPECT_TRUE(header->hasActiveFocus());
    }
}

// At 1000 px with the queue drawer open the page has some 560 px: the title stays, and the
// rightmost optional columns make room for it.
TEST_F(DemoTracksPage, ANarrowPageKeepsTheTitleAndTheTime) {
    page->window().resize(560, 640);
    page->root().setWidth(560);
    page->settle();
    auto* layout = page->find("page")->findChild<QObject*>("track-table-layout");
    ASSERT_NE(layout, nullptr);
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        page->settle();
        QQuickItem* title = page->find("track-row-0");
        ASSERT_NE(title, nullptr);
        // Indexed by the column's enum value and not by its place on the screen, so the lookups
        // hold whatever order the columns stand in.
        const auto widths = layout->property("widths").toList();
        EXPECT_GE(widths[static_cast<int>(TrackColumn::Title)].toDouble(), ui::title_floor_px);
        EXPECT_GE(widths[static_cast<int>(TrackColumn::Time)].toDouble(), 46);
        page->save_screenshot(scheme == ColorScheme::PlainDark ? "tracks-page-narrow-dark"
                                                               : "tracks-page-narrow-light");
    }
}

}  // namespace
}  // namespace vantor::test
