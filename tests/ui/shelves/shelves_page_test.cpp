/*
 * Drives the shelves pages of labels, artists, genres and decades through navigation, clicks and
 * typed text, then compares the items on screen with the model and the loaded library. The first
 * fixture shows the page inside a PageHost, so that visits to other pages and back can be tested;
 * the second shows it alone with an art cache for tests of covers. Rows in the model are indexes
 * into a shelf list, and a shelf's previews are indexes into the library's albums, so most checks
 * go through both steps. Nearly every action is followed by settle() before anything is read.
 */
#include "library/fold_key.hpp"
#include "support/ui/root_view.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/kit/cover_image.hpp"
#include "ui/shelves/shelves_page_model.hpp"
#include "ui/theme/theme.hpp"

#include <QPointer>
#include <QSignalSpy>

#include <gmock/gmock.h>

// The shelves pages over a real root and the stand-in server's library, driven by real keys and
// clicks.

namespace vantor::test {
namespace {

using ui::ShelvesPageModel;

const QByteArray page_qml = R"(
    import QtQuick
    import Vantor
    Item {
        required property VantorView view
        width: 1100
        height: 640
        PageHost { objectName: "host"; anchors.fill: parent; view: parent.view }
    }
)";

// Searches depth first and returns the first match, or null if there is none; the start item
// itself is not tested. It follows childItems(), the visual tree, because the rows a list creates
// are reached there and need not be QObject children of the item.
QQuickItem* descendant(QQuickItem* item, const QString& name) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = descendant(child, name)) return found;
    }
    return nullptr;
}

class ShelvesPage : public RootViewTest {
  protected:
    ShelvesPage() : RootViewTest(page_qml, {1100, 640}, {"--reference", "300:600:7"}) {}

    void open(SectionKind kind) {
        view->navigator().navigate(kind);
        window->settle();
    }
    // Looked up anew on each call, because navigation can put another page into the host. Call it
    // only while a shelves page is showing, and do not keep the reference across a navigation.
    ShelvesPageModel& model() {
        QObject* page = window->find("page")->property("item").value<QObject*>();
        return *page->property("model").value<ShelvesPageModel*>();
    }
    // Turns the model's rows into names in the order shown: rows {4, 0} give the names of shelves
    // 4 and 0. Every kind other than 2 reads the labels, so this fits the artists and labels pages
    // only.
    std::vector<std::string> shown_names() {
        const ShelfSet& shelves = *library().shelves;
        const auto& list = view->navigator().section_kind() == 2 ? shelves.artists : shelves.labels;
        std::vector<std::string> names;
        for (const std::size_t at : model().rows()) names.push_back(list[at].name);
        return names;
    }
    QString text_of(const QString& name) { return window->find(name)->property("text").toString(); }
};

TEST_F(ShelvesPage, KeepsItsFilterAndShuffleAcrossAVisitToAnAlbum) {
    open(SectionKind::Artists);
    const auto all = shown_names();
    ASSERT_GT(all.size(), 20U);

    window->click("shelves-filter");
    window->type_text("a");
    window->settle();
    window->click("order-Shuffle");
    window->settle();
    const auto shuffled = shown_names();
    ASSERT_FALSE(shuffled.empty());
    EXPECT_LT(shuffled.size(), all.size());
    // Compares folded keys, as plain string order could call a properly sorted list unsorted just
    // for its upper and lower case.
    EXPECT_FALSE(
        std::ranges::is_sorted(shuffled, [](auto& a, auto& b) { return fold_key(a) < fold_key(b); }));

    QQuickItem* list = window->find("shelves");
    list->setProperty("contentY", 200);
    window->settle();
    QQuickItem* cover = nullptr;
    for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems()) {
        // Each row has its own "cover-0", so the search starts inside row 4 and not at the window.
        // Rows that exist but are hidden are passed over.
        if (row->objectName() == "shelf-row-4" && row->isVisible()) cover = descendant(row, "cover-0");
    }
    ASSERT_NE(cover, nullptr);
    // A press ten pixels inside this very cover; a click by name could land on the cover of
    // another row.
    QTest::mouseClick(&window->window(), Qt::LeftButton, {}, cover->mapToScene({10, 10}).toPoint());
    window->settle();
    ASSERT_EQ(view->navigator().route(), "album");
    view->navigator().go_back();
    window->settle();

    EXPECT_EQ(text_of("shelves-filter"), "a");
    // The same deal must come back, not merely the same names, so the whole sequence is compared.
    EXPECT_EQ(shown_names(), shuffled);
    EXPECT_EQ(window->find("shelves")->property("contentY").toReal(), 200);
    EXPECT_EQ(text_of("shelves-count"), QString("%1 artists").arg(shuffled.size()));

    // Another deal is another order; another kind of shelf starts unfiltered.
    clock.advance(std::chrono::seconds(1));
    window->click("order-Shuffle");
    window->settle();
    EXPECT_NE(shown_names(), shuffled);
    open(SectionKind::Labels);
    EXPECT_EQ(text_of("shelves-filter"), "");
    // Order 0 shows that the labels page did not take over the shuffle chosen for the artists.
    EXPECT_EQ(model().order(), 0);
}

TEST_F(ShelvesPage, AFilterThatMatchesNothingShowsTheEmptyState) {
    open(SectionKind::Labels);
    window->click("shelves-filter");
    window->type_text("zzqx");
    window->settle();
    EXPECT_EQ(text_of("shelves-count"), "0 labels");
    EXPECT_TRUE(window->find("shelves-empty")->isVisible());
    // The list is hidden as well as empty, so it cannot lie over the message.
    EXPECT_FALSE(window->find("shelves")->isVisible());
    EXPECT_EQ(text_of("shelves-empty-title"), "No labels match filter");
}

TEST_F(ShelvesPage, RowsOpenTheirShelfAndCoversOpenOrPlayTheirAlbum) {
    open(SectionKind::Labels);
    window->click("shelf-row-0");
    window->settle();
    // Null if the current page is not a browse page. The pointer leads into the navigator's own
    // state, so it is not used after go_back() below.
    const auto* browse = std::get_if<BrowseState>(&view->navigator().current());
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->view_mode, ViewMode::Table);
    EXPECT_EQ(browse->sort.kind, BrowseSortKey::Kind::CatNo);
    EXPECT_EQ(browse->scope.kind, BrowseScope::Kind::Label);

    view->navigator().go_back();
    window->settle();
    QTest::mouseClick(&window->window(), Qt::LeftButton, Qt::ControlModifier,
                      window->find("cover-0")->mapToScene({10, 10}).toPoint());
    // The queue fills some time after the click. The route is checked only then, to show that
    // playing the album did not leave the shelves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().queue().current.has_value(); }, 10000));
    EXPECT_EQ(view->navigator().route(), "shelves");
    EXPECT_EQ(*view->playback().queue().current, 0U);
}

TEST_F(ShelvesPage, OnlyLabelAndArtistRowsHaveAMenuAndNoLabelOffersNothingOffline) {
    open(SectionKind::Genres);
    EXPECT_TRUE(model().open_menu(0).isEmpty());
    // A right click on a genre makes no menu, which would show nothing.
    window->click("shelf-row-0", Qt::RightButton);
    window->settle();
    EXPECT_EQ(window->root().findChild<QObject*>("shelf-menu"), nullptr);

    open(SectionKind::Labels);
    const auto& labels = library().shelves->labels;
    const auto rows = model().rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const QVariantMap menu = model().open_menu(static_cast<int>(row));
        EXPECT_EQ(menu.value("pin").toString(), "Pin");
        // The menu takes the row as shown, while the label list needs the index behind it, hence
        // rows[row]. Only the shelf with an empty key has no offline entry.
        EXPECT_EQ(menu.value("offline").toBool(), !labels[rows[row]].key.empty()) << labels[rows[row]].name;
    }

    window->click("shelf-row-0", Qt::RightButton);
    window->settle();
    window->click("menu-pin");
    window->settle();
    EXPECT_EQ(model().open_menu(0).value("pin").toString(), "Unpin");
}

TEST_F(ShelvesPage, ANewLibraryKeepsTheRowsItLeavesAsTheyWereAndReadsAChangedOneAgain) {
    open(SectionKind::Labels);
    // A QPointer turns null when its item is destroyed. Finding the same pointer again after each
    // new library therefore proves that the row's item was kept and not rebuilt.
    const QPointer<QQuickItem> row = window->find("shelf-row-0");
    ASSERT_NE(row, nullptr);
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    const auto rebuilt = [&](auto install) {
        // The revision is read before installing; read afterwards, it could already be the new one
        // and the wait would run out.
        const std::uint64_t revision = view->library().revision();
        install();
        return QTest::qWaitFor([&] { return view->library().revision() != revision; }, 10000);
    };

    // The tracks again with one retitled: new shelves that read as the old ones did. (The very same
    // tracks would build nothing.)
    std::vector<Track> tracks = library().tracks.tracks;
    tracks.front().title = tracks.front().title + " (Edit)";
    ASSERT_TRUE(rebuilt([&] {
        view->library().install_tracks(std::make_shared<const std::vector<Track>>(std::move(tracks)));
    }));
    window->settle();
    // The spies are never cleared, so their counts run on through the whole test: after the one
    // change below, the rating must leave changed at 1, not 0.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(window->find("shelf-row-0"), row.data());

    // A renamed album changes what its label's row shows, and nothing else.
    std::vector<Album> albums = library().library.albums;
    // Belongs to the shelves of the library now loaded, so it is used only before the renamed
    // albums are installed.
    const ShelfEntry& first = library().shelves->labels[model().rows()[0]];
    ASSERT_FALSE(first.preview.empty());
    // From the first row to its label, from there to the first preview, and from that index to the
    // album: the one whose cover leads the row.
    const std::string renamed = albums[first.preview[0]].name + " (Remastered)";
    albums[first.preview[0]].name = renamed;
    ASSERT_TRUE(rebuilt([&] {
        view->library().install_albums(std::make_shared<const std::vector<Album>>(std::move(albums)));
    }));
    window->settle();
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index, so this is the row that was
    // reported.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(window->find("shelf-row-0"), row.data());
    const QVariantList covers = model().data(model().index(0), ShelvesPageModel::Covers).toList();
    ASSERT_FALSE(covers.isEmpty());
    EXPECT_EQ(covers.front().toMap().value("name").toString().toStdString(), renamed);

    // A rating keeps the shelves and every row as it was, and the page lets go of the library before.
    const std::weak_ptr<const LoadedLibrary> before = view->library().library();
    const std::shared_ptr<const ShelfSet> shelves = library().shelves;
    // A copy, since a reference would point into a library that is about to be replaced.
    const Album rated = library().library.albums[shelves->labels[model().rows()[0]].preview[0]];
    // Stays within 1 to 5 and always differs from the old rating: 0 becomes 1, 4 becomes 5 and 5
    // becomes 1. An unchanged rating might bring no new revision to wait for.
    const auto rating = static_cast<std::uint8_t>(rated.rating % 5 + 1);
    ASSERT_TRUE(rebuilt([&] { view->library().mark_album(rated.id, std::nullopt, rating); }));
    window->settle();
    // Compares pointers, not contents: the new library must share the very same shelf set.
    EXPECT_EQ(library().shelves, shelves);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(window->find("shelf-row-0"), row.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return before.expired(); }, 5000));
}

// Holds the page directly, without a PageHost, so the art cache has to be handed in from outside
// along with the view.
const QByteArray demo_qml = R"(
    import QtQuick
    import Vantor
    Item {
        required property VantorView view
        required property ArtLru art_cache
        width: 1100
        height: 640
        ShelvesPage { objectName: "shelves-page"; anchors.fill: parent; view: parent.view; art_cache: parent.art_cache }
    }
)";

/// The demo library, made once for the screenshots: real covers and names.
class DemoShelves : public RootViewTest {
  protected:
    DemoShelves() : RootViewTest(demo_qml, {1100, 640}, {}) {
        // Set in the constructor's body because demo and covers are members, which do not exist
        // yet while the base class is being built.
        server_arguments = {"--demo", path_text(demo.path() / "demo"), "--demo-albums", "12"};
        window_properties.insert("art_cache", QVariant::fromValue(&covers));
    }
    void TearDown() override {
        // The theme is one instance for the whole process, so a scheme left behind would carry
        // over into the tests that run next.
        ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    }

    TempDir demo;
    ui::ArtLru covers;
};

TEST_F(DemoShelves, LooksRightInADarkAndALightScheme) {
    covers.attach(window->window());
    const std::pair<SectionKind, const char*> kinds[] = {{SectionKind::Labels, "labels"},
                                                         {SectionKind::Artists, "artists"},
                                                         {SectionKind::Genres, "genres"},
                                                         {SectionKind::Years, "decades"}};
    // Two schemes by four kinds make eight pictures, named for example "shelves-decades-light".
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        for (const auto& [kind, name] : kinds) {
            view->navigator().navigate(kind);
            // The covers come from the server, then from the decoder.
            QTest::qWait(1500);
            window->hover("shelf-row-1");
            window->settle();
            const auto shot = window->save_screenshot(
                fmt::format("shelves-{}-{}", name, scheme == ColorScheme::PlainDark ? "dark" : "light"));
            // Checks only that the picture was written; how it looks is left to the person who
            // opens it.
            EXPECT_TRUE(std::filesystem::exists(shot));
        }
    }
}

// Appends every cover below the item, depth first, without clearing found. The pointers are
// guarded because a list may destroy its rows while a test still holds them.
void cover_images(QQuickItem* item, std::vector<QPointer<ui::CoverImage>>& found) {
    for (QQuickItem* child : item->childItems()) {
        if (auto* image = qobject_cast<ui::CoverImage*>(child)) found.emplace_back(image);
        cover_images(child, found);
    }
}

// A tile asks for its cover once and waits for word of it: what it asked for before the sign-in
// must come with the sign-in, though no library comes after it.
TEST_F(DemoShelves, EveryCoverAskedForBeforeTheSignInArrives) {
    covers.attach(window->window());
    // The sync signs in again when it ends; it must not come between.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->sync().signing_in() && !view->sync().tracks_syncing(); }, 20000));
    view->navigator().navigate(SectionKind::Genres);
    window->settle();
    // Lets running fetches end first, so that none can write a file back after the folder is
    // removed.
    view->covers().wait_for_idle();
    // Its covers decoded too: a decode that found its file removed would stay a failure for the
    // tiles of the same cover asked for next.
    std::vector<QPointer<ui::CoverImage>> shown;
    cover_images(&window->root(), shown);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window->settle();
            // A tile that is gone or has no source has nothing left to decode, so it counts as
            // done here.
            return std::ranges::all_of(
                shown, [](const auto& tile) { return !tile || tile->source().isEmpty() || tile->ready(); });
        },
        20000));
    // The order matters: files and memory of the covers go first, then the client, and only then
    // does the labels page open. Its tiles thus ask while there is neither a file nor a server to
    // answer them.
    std::filesystem::remove_all(view->covers().art_folder());
    view->covers().forget_all();
    const auto client = view->session().subsonic_client();
    view->session().set_subsonic_client(std::nullopt);
    view->navigator().navigate(SectionKind::Labels);
    window->settle();
    std::vector<QPointer<ui::CoverImage>> tiles;
    cover_images(&window->root(), tiles);
    // Both none_of and all_of hold for an empty list, so without this the checks below could pass
    // with no tiles at all.
    ASSERT_GT(tiles.size(), 10U);
    ASSERT_TRUE(std::ranges::none_of(tiles, [](const auto& tile) { return tile->ready(); }));
    view->session().set_subsonic_client(client);
    // Stricter than the wait above: a tile destroyed in the meantime counts as not ready, so the
    // tiles that asked must themselves receive their covers.
    const auto all_ready = [&] {
        return std::ranges::all_of(tiles, [](const auto& tile) { return tile && tile->ready(); });
    };
    // Some forty fetches from the stand-in, three at a time: under a loaded machine they take seconds.
    for (int round = 0; round < 800 && !all_ready(); ++round) {
        QTest::qWait(25);
        window->settle();
    }
    EXPECT_TRUE(all_ready());
}

TEST(ShelfRow, SummaryAndTarget) {
    // Sets only what the summary and the target need; a test that passes {} for a year leaves it
    // unknown.
    const auto entry = [](std::string key, std::uint64_t count, std::optional<std::uint16_t> first,
                          std::optional<std::uint16_t> last, std::vector<std::string> top) {
        return ShelfEntry{.key = std::move(key),
                          .name = "x",
                          .top_names = std::move(top),
                          .release_count = count,
                          .first_year = first,
                          .last_year = last};
    };
    // Exactly one release takes the singular, and zero takes the plural. Missing years and names
    // leave no separator behind.
    EXPECT_EQ(ui::shelf_summary(entry("a", 1, {}, {}, {})), "1 release");
    EXPECT_EQ(ui::shelf_summary(entry("a", 0, {}, {}, {})), "0 releases");
    EXPECT_EQ(ui::shelf_summary(entry("a", 4, 1994, 2003, {"House", "Techno"})),
              "4 releases · 1994–2003 · House, Techno");
    // Equal first and last years collapse into one: 2001, not 2001–2001.
    EXPECT_EQ(ui::shelf_summary(entry("a", 2, 2001, 2001, {})), "2 releases · 2001");

    // For kind 5 the key is read as a year, so "1990" leads to the scope of that decade, sorted by
    // year in a grid.
    const auto decade = ui::shelf_target(5, entry("1990", 1, {}, {}, {}));
    ASSERT_TRUE(decade);
    const auto& state = std::get<BrowseState>(*decade);
    EXPECT_EQ(state.scope, BrowseScope::decade_of(1990));
    EXPECT_EQ(state.sort.kind, BrowseSortKey::Kind::Year);
    EXPECT_EQ(state.view_mode, ViewMode::Grid);
    // Keys that are no usable year give no target: nothing at all, a bare sign, a letter among the
    // digits, a number above the 65535 that 16 bits hold, and a negative one.
    for (const char* key : {"", "+", "19x0", "70000", "-1"})
        EXPECT_FALSE(ui::shelf_target(5, entry(key, 1, {}, {}, {}))) << key;
    // For kind 4 the key is a word and not a number, and the albums are sorted by artist instead.
    EXPECT_EQ(std::get<BrowseState>(*ui::shelf_target(4, entry("house", 1, {}, {}, {}))).sort.kind,
              BrowseSortKey::Kind::Artist);
}

}  // namespace
}  // namespace vantor::test
