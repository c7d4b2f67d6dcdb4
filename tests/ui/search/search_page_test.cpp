#include "library/query/search_query.hpp"
#include "support/ui/root_view.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/search/search_page_model.hpp"
#include "ui/search/search_texts.hpp"
#include "ui/theme/theme.hpp"

#include <QQuickItem>
#include <QSignalSpy>

#include <gmock/gmock.h>

#include <functional>

// The search page over a real root and the stand-in server's library, with the sidebar beside it.

namespace vantor::test {
namespace {

using ui::SearchPageModel;

QByteArray page_qml(int height) {
    return QByteArray(R"(
    import QtQuick
    import Vantor
    Item {
        id: root
        required property VantorView view
        width: 1280
        height: %1
        ShellState { id: shell; view: root.view }
        Sidebar { id: sidebar; view: root.view; shell: shell; width: shell.sidebar_width; height: parent.height }
        PageHost {
            objectName: "host"
            anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }
            view: root.view
        }
    }
)")
        .replace("%1", QByteArray::number(height));
}

class SearchPage : public RootViewTest {
  protected:
    explicit SearchPage(int height = 760)
        : RootViewTest(page_qml(height), {1280, height}, {"--reference", "300:600:7"}) {}

    void search(const QString& query) {
        view->navigator().run_saved_search(query);
        window->settle();
    }
    SearchPageModel& model() {
        QObject* page = window->find("search-page-host")->property("item").value<QObject*>();
        return *page->property("model").value<SearchPageModel*>();
    }
    QString text_of(const QString& name) { return window->find(name)->property("text").toString(); }
};

TEST_F(SearchPage, AQueryWithManyHitsShowsItsChipsAndCappedSections) {
    search("records");
    EXPECT_TRUE(window->find("sr-labels")->isVisible());
    EXPECT_EQ(model().albums_header(), "ALBUMS · FIRST 120");
    EXPECT_EQ(model().albums()->count(), 10);
    EXPECT_EQ(window->find("sr-more")->property("label").toString(), "Show all 120");
    EXPECT_EQ(model().tracks_header(), "TRACKS · FIRST 120");
    EXPECT_EQ(model().rows()->count(), 120);

    window->click("sr-more");
    window->settle();
    EXPECT_EQ(model().albums()->count(), 120);
    EXPECT_EQ(window->find("sr-more")->property("label").toString(), "Show fewer");

    // A quick filter adds its term: a chip shows it, the plain-word groups go, the albums shrink back.
    window->click("dsl-lens-0");
    window->settle();
    EXPECT_EQ(view->navigator().search_query(), "records is:unplayed");
    EXPECT_EQ(model().chips(), QStringList{"UNPLAYED"});
    EXPECT_TRUE(model().quick_filters()->rows()[0][1].toBool());  // its `active`
    EXPECT_FALSE(window->find("sr-labels")->isVisible());
    EXPECT_LE(model().albums()->count(), 10);
    window->click("dsl-lens-0");
    window->settle();
    EXPECT_EQ(view->navigator().search_query(), "records");

    // Scrolled into the tracks, the rows in view are drawn where the whole list would put them.
    QQuickItem* page = window->find("search-page");
    page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
    window->settle();
    window->save_screenshot("search-records-scrolled");
}

// The chips and rows a query made stay for the next one, which must show its own texts in them.
TEST_F(SearchPage, TheNextQueryShowsItsOwnResultsInTheChipsAndRowsKept) {
    const auto shown = [&] {
        return QStringList{text_of("sr-label-0"), text_of("sr-artist-0"), text_of("sr-al-art-0-0")};
    };
    search("e");
    const QStringList first = shown();
    QObject* chip = window->find("sr-label-0");
    search("y");
    EXPECT_EQ(window->find("sr-label-0"), chip);
    const QStringList second = shown();
    EXPECT_EQ(second[0], model().labels()->rows()[0][0].toString());
    EXPECT_EQ(second[1], model().artists()->rows()[0][0].toString());
    EXPECT_EQ(second[2], model().albums()->rows()[0][2].toStringList().value(0));
    for (int i = 0; i < second.size(); ++i) EXPECT_NE(second[i], first[i]) << i;

    // Past those found, the chips kept for the next query are hidden, so no key or pointer finds them.
    search(model().labels()->rows()[0][0].toString().section(" · ", 0, 0));
    const int labels = model().labels()->count();
    ASSERT_GT(labels, 0);
    ASSERT_LT(labels, 25);
    for (int i = 0; i < 25; ++i) {
        const QQuickItem* kept = window->find(QStringLiteral("sr-label-%1").arg(i))->parentItem();
        EXPECT_EQ(kept->isVisible(), i < labels) << i;
    }
}

// The page is made once: shown again for another search, it shows that search and the scroll
// its history entry had, and while other pages are shown it does not run its query.
TEST_F(SearchPage, TheKeptPageShowsEachSearchWithItsOwnScroll) {
    search("records");
    QQuickItem* page = window->find("search-page");
    page->setProperty("contentY", 300);
    window->settle();
    view->navigator().open_album(QString::fromStdString(library().library.albums.front().id));
    window->settle();
    EXPECT_FALSE(page->isVisible());

    QSignalSpy evaluated(&model(), &SearchPageModel::results_changed);
    view->saved_searches().save_search("records");
    window->settle();
    EXPECT_EQ(evaluated.count(), 0);

    search("e");
    EXPECT_EQ(window->find("search-page"), page);
    EXPECT_TRUE(page->isVisible());
    // The album page it left is hidden at once and unmade once the search changes no more.
    QQuickItem* left = window->find("page");
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return left->property("item").value<QObject*>() == nullptr; }, 30000));
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), 0);
    EXPECT_EQ(model().query(), "e");
    EXPECT_EQ(text_of("sr-label-0"), model().labels()->rows()[0][0].toString());

    view->navigator().go_back();
    window->settle();
    view->navigator().go_back();
    window->settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(model().query(), "records");
    EXPECT_TRUE(model().saved());
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), 300);
}

TEST_F(SearchPage, ATrackClickQueuesTheResultsFromThatRow) {
    search("records");
    const auto results = model().rows()->rows();
    ASSERT_GE(results.size(), 3U);
    const std::vector<TrackPos> listed(results.begin(), results.end());

    auto* list = window->find("tracks");
    // Asked of the list: a recycled row waiting in its pool still holds the index it had.
    QQuickItem* third = nullptr;
    ASSERT_TRUE(
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, third), Q_ARG(int, 2)));
    ASSERT_NE(third, nullptr);
    QQuickItem* page = window->find("search-page");
    page->setProperty("contentY", page->property("contentY").toReal() + third->mapToScene({0, 0}).y() - 300);
    window->settle();
    QTest::mouseClick(&window->window(), Qt::LeftButton, {},
                      third->mapToScene({60, third->height() / 2}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().queue().current.has_value(); }, 5000));

    const PlayQueue& queue = view->playback().queue();
    ASSERT_EQ(queue.items.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(queue.items[i].track_id, library().tracks.tracks[listed[i]].id) << i;
    // What the click started is the first sound asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->requests_to("/rest/stream").empty(); }, 5000));
    EXPECT_EQ(server->requests_to("/rest/stream").front().param("id"), library().tracks.tracks[listed[2]].id);
}

/// A window too short for more than the labels, artists and albums of a query of many hits.
class ShortSearchPage : public SearchPage {
  protected:
    ShortSearchPage() : SearchPage(420) {}
};

TEST_F(ShortSearchPage, TheTracksAreMadeOnceScrolledToAndLieWhereTheWholeListPutsThem) {
    search("records");
    QQuickItem* page = window->find("search-page");
    EXPECT_EQ(page->findChild<QQuickItem*>("tracks"), nullptr);

    page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
    window->settle();
    QQuickItem* last = window->find("sr-track-119");
    const qreal page_bottom = page->mapToScene({0, page->height()}).y();
    EXPECT_NEAR(last->mapToScene({0, last->height()}).y(), page_bottom - ui::Theme::instance().rem(1.5), 1);

    // Back at the top, the table stays, and the next query's first row is under its header.
    page->setProperty("contentY", 0);
    search("records is:unplayed");
    ASSERT_GT(model().rows()->count(), 0);
    QQuickItem* header = window->find("sr-tracks-header");
    page->setProperty("contentY",
                      header->mapToItem(page->property("contentItem").value<QQuickItem*>(), {0, 0}).y());
    window->settle();
    QQuickItem* first = window->find("sr-track-0");
    EXPECT_NEAR(first->mapToScene({0, 0}).y(), header->mapToScene({0, header->height()}).y() + 28, 1);
}

TEST_F(SearchPage, ASavedSearchAppearsInTheSidebarAfterARestart) {
    search("  records is:fav ");
    EXPECT_EQ(text_of("save-search-caption"), "Save search");
    window->click("save-search");
    window->settle();
    EXPECT_EQ(text_of("save-search-caption"), "Saved");

    stop();
    start();
    window->settle();
    EXPECT_EQ(window->find("saved-search-0")->property("label").toString(), "records is:fav");
    window->click("saved-search-0");
    window->settle();
    EXPECT_EQ(view->navigator().search_query(), "records is:fav");
    EXPECT_EQ(text_of("save-search-caption"), "Saved");
}

TEST_F(SearchPage, ChipsAndAlbumRowsOpenTheirPages) {
    search("records");
    window->click("sr-label-0");
    window->settle();
    const auto* label = std::get_if<BrowseState>(&view->navigator().current());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->scope.kind, BrowseScope::Kind::Label);
    EXPECT_EQ(label->view_mode, ViewMode::Table);
    EXPECT_EQ(label->sort.kind, BrowseSortKey::Kind::CatNo);

    view->navigator().go_back();
    window->settle();
    window->click("sr-al-art-0-0");
    window->settle();
    const auto* artist = std::get_if<BrowseState>(&view->navigator().current());
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->scope.kind, BrowseScope::Kind::Artist);
    EXPECT_EQ(artist->view_mode, ViewMode::Grid);

    view->navigator().go_back();
    window->settle();
    window->click("sr-album-1", Qt::LeftButton, {20, 20});
    window->settle();
    EXPECT_EQ(view->navigator().route(), "album");
}

// An album row's menu is the albums' menu of every other page, by a right click, the menu key or
// Shift+F10 on the row with the keys; its "Open album page" opens that row's album.
TEST_F(SearchPage, AnAlbumRowOpensTheAlbumsMenuByPointerAndByKey) {
    struct Way {
        const char* what;
        std::function<void()> open;
    };
    const std::vector<Way> ways = {
        {"a right click",
         [&] {
             window->click("sr-album-1", Qt::RightButton, {20, 20});
         }},
        {"the menu key",
         [&] {
             window->find("sr-album-1")->forceActiveFocus(Qt::TabFocusReason);
             window->key(Qt::Key_Menu);
         }},
        {"Shift+F10",
         [&] {
             window->find("sr-album-1")->forceActiveFocus(Qt::TabFocusReason);
             window->key(Qt::Key_F10, Qt::ShiftModifier);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        search("records");
        const std::string album = model().albums()->index(1).data(Qt::UserRole + 1).toString().toStdString();
        way.open();
        window->settle();
        QQuickItem* open = window->find("album-menu-open");
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->isVisible());
        window->click("album-menu-open");
        window->settle();
        ASSERT_EQ(view->navigator().route(), "album");
        EXPECT_EQ(std::get<AlbumPage>(view->navigator().current()).album_id, album);
        view->navigator().go_back();
        window->settle();
    }
}

// No row here draws covers, so none asks for one: the covers of the albums shown are asked for by
// the page itself, as soon as it has the results, and each row is given its file once it comes.
TEST_F(SearchPage, TheCoversOfTheAlbumsShownAreFetchedWithTheResults) {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->sync().signing_in() && !view->sync().tracks_syncing(); }, 20000));
    const auto fetched = [&](const ui::ResultRows::Row& row) {
        const auto file = view->covers().cache().cached_file(row[0].toString().toStdString(),
                                                             SearchPageModel::search_cover_size);
        return file && row[5].toString() == QString::fromStdString(file->string());
    };
    search("records");
    view->covers().wait_for_idle();
    window->settle();
    const std::vector<ui::ResultRows::Row> shown(model().albums()->rows().begin(),
                                                 model().albums()->rows().end());
    ASSERT_EQ(shown.size(), 10U);
    EXPECT_TRUE(std::ranges::all_of(shown, fetched));

    // Those past the tenth, once the page lists them all.
    window->click("sr-more");
    window->settle();
    view->covers().wait_for_idle();
    window->settle();
    const auto all = model().albums()->rows();
    ASSERT_EQ(all.size(), 120U);
    EXPECT_TRUE(std::ranges::all_of(all, fetched));
}

// The page is drawn anew, and sent to the screen whole, only for a query that finds something else
// than the last one did: a letter that finds the same changes nothing but the field.
TEST_F(SearchPage, TellsWhetherAQueryFoundSomethingElse) {
    search("records");
    const std::pair<const char*, bool> queries[] = {
        {"records ", false}, {"zzqx", true}, {"zzqxy", false}, {"records", true}};
    for (const auto& [query, replaced] : queries) {
        search(query);
        EXPECT_EQ(model().replaced(), replaced) << query;
    }
}

TEST_F(SearchPage, ABlankQueryShowsOnlyTheEmptyTracksGroup) {
    search("zzqx");
    EXPECT_FALSE(window->find("sr-albums")->isVisible());
    EXPECT_EQ(model().tracks_header(), "TRACKS · 0");
    EXPECT_TRUE(window->find("sr-tracks-empty")->isVisible());
}

const QByteArray demo_qml = R"(
    import QtQuick
    import Vantor
    Rectangle {
        required property VantorView view
        required property ArtLru art_cache
        width: 1180
        height: 760
        color: Theme.background
        SearchPage { anchors.fill: parent; view: parent.view; art_cache: parent.art_cache }
    }
)";

/// The demo library, made once for the screenshots: real covers and names.
class DemoSearch : public RootViewTest {
  protected:
    DemoSearch() : RootViewTest(demo_qml, {1180, 760}, {}) {
        server_arguments = {"--demo", path_text(demo.path() / "demo"), "--demo-albums", "12"};
        window_properties.insert("art_cache", QVariant::fromValue(&covers));
    }
    void TearDown() override {
        ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    }

    TempDir demo;
    ui::ArtLru covers;
};

TEST_F(DemoSearch, LooksRightInADarkAndALightScheme) {
    covers.attach(window->window());
    const std::pair<const char*, const char*> queries[] = {{"e", "words"},
                                                           {"e is:unplayed -fmt:mp3", "terms"}};
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        for (const auto& [query, name] : queries) {
            view->navigator().run_saved_search(QString::fromUtf8(query));
            QTest::qWait(1500);
            window->hover("dsl-lens-1");
            window->settle();
            const auto shot = window->save_screenshot(
                fmt::format("search-{}-{}", name, scheme == ColorScheme::PlainDark ? "dark" : "light"));
            EXPECT_TRUE(std::filesystem::exists(shot));
        }
    }
}

TEST(SearchTexts, TermChips) {
    const std::pair<const char*, const char*> cases[] = {
        {"-label:warp", "NOT LABEL: warp"},
        {"fmt:flac", "FMT: FLAC"},
        {"is:fav", "FAVOURITE"},
        {"-is:unplayed", "NOT UNPLAYED"},
        {"year:1990..1999", "YEAR: 1990–1999"},
        {"is:hires", "HI-RES"},
    };
    for (const auto& [query, chip] : cases) {
        const SearchQuery parsed = parse_query(query);
        ASSERT_EQ(parsed.terms.size(), 1U) << query;
        EXPECT_EQ(ui::term_chip(parsed.terms[0]), chip) << query;
    }
}

TEST(SearchTexts, QuickFiltersAddAndTakeAwayTheirTerm) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {" deep  house ", "is:unplayed", "deep  house is:unplayed"},
        {"deep  house is:unplayed", "is:unplayed", "deep house"},
        {"is:fav house IS:FAV", "is:fav", "house"},
        {"is:unplayed", "is:unplayed", ""},
        {"-is:unplayed", "is:unplayed", "-is:unplayed is:unplayed"},
        {"", "type:ep", "type:ep"},
    };
    for (const auto& [query, term, result] : cases)
        EXPECT_EQ(ui::toggle_query_term(query, term), result) << query;
    EXPECT_TRUE(ui::query_has_term("x IS:FAV", "is:fav"));
    EXPECT_FALSE(ui::query_has_term("is:loved is:favourite", "is:fav"));
}

}  // namespace
}  // namespace vantor::test
