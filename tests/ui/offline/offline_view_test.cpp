// The offline question, the download line and the keep items, in the real window.

#include "library/fold_key.hpp"
#include "support/ui/root_view.hpp"
#include "ui/offline/offline_texts.hpp"
#include "ui/theme/theme.hpp"

#include <gmock/gmock.h>

namespace vantor::test {
namespace {

using testing::StartsWith;

TEST(OfflineTexts, SayCountsSizesAndWordsAsTheyStand) {
    // Only the kind and the three counts matter to these texts, so the id and the name are fixed.
    const auto keep = [](KeepKind kind, std::uint64_t tracks, std::uint64_t bytes, std::uint64_t unknown) {
        return KeepQuestion{{kind, "x"}, "X", std::nullopt, {tracks, bytes, unknown}};
    };
    struct Case {
        KeepQuestion question;
        bool syncing;
        std::string shown;
    };
    // The syncing sentence needs both a label and no tracks yet; an album without tracks says "0
    // tracks" even during a sync. When the size of every track is unknown no number is given, but
    // when only some are, the known bytes are shown and the rest counted: 3 * 1048576 bytes with 2
    // unknown give "~3.0 MB (2 unknown size)". Zero bytes with nothing unknown is a real size, "~0
    // B".
    const Case cases[] = {
        {keep(KeepKind::Label, 0, 0, 0), true,
         "Tracks still syncing — size estimate will update once sync completes"},
        {keep(KeepKind::Label, 0, 0, 0), false, "0 tracks"},
        {keep(KeepKind::Album, 0, 0, 0), true, "0 tracks"},
        {keep(KeepKind::Album, 3, 0, 3), false, "3 tracks · size unknown"},
        {keep(KeepKind::Album, 1, 2048, 0), false, "1 track · ~2 KB"},
        {keep(KeepKind::Album, 5, 3 * 1048576, 2), false, "5 tracks · ~3.0 MB (2 unknown size)"},
        {keep(KeepKind::Playlist, 2, 0, 0), false, "2 tracks · ~0 B"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::keep_summary_text(c.question, c.syncing), c.shown) << c.shown;

    // The first number is the bytes, so 1024 reads "1 KB". One is singular, and zero takes the
    // plural.
    EXPECT_EQ(ui::remove_summary_text({1024, 1, 1}), "1 kept item · 1 file · 1 KB");
    EXPECT_EQ(ui::remove_summary_text({0, 0, 0}), "0 kept items · 0 files · 0 B");
    EXPECT_EQ(ui::offline_status_text(2, 7, 0), "2 kept · 7 downloaded files");
    // With unsent plays to tell of, the line says "files" instead of "downloaded files" and puts
    // the plays last; with none, it leaves them out.
    EXPECT_EQ(ui::offline_status_text(0, 0, 3), "0 kept · 0 files · 3 unsent plays");
    EXPECT_EQ(ui::download_progress_detail({"Song", 3, 12}), "Downloading offline 3/12 — Song");

    const auto label = ui::confirm_texts(keep(KeepKind::Label, 0, 0, 0));
    EXPECT_EQ(label.caption, "KEEP LABEL OFFLINE");
    // Keeping is an ordinary question; only the removal further down is marked as dangerous.
    EXPECT_FALSE(label.danger);
    const auto remove = ui::confirm_texts(RemoveAllQuestion{});
    EXPECT_EQ(remove.title, "Remove all offline audio?");
    EXPECT_EQ(remove.confirm, "Remove All");
    EXPECT_TRUE(remove.danger);
}

// The size here is the same as the one the fixture passes to RootViewTest.
const QByteArray window_qml = R"(
    import QtQuick
    import Vantor
    Main {
        width: 1160
        height: 760
    }
)";

// The real main window against a demo server of three albums. Each test starts with a connected
// client and a finished track sync, and ends with the plain dark theme put back.
class OfflineWindow : public RootViewTest {
  protected:
    OfflineWindow() : RootViewTest(window_qml, {1160, 760}, {}) {
        // Set in the constructor so that the arguments are there before SetUp runs. The body runs
        // after the members are built, so `demo` already has its path.
        server_arguments = {"--demo", path_text(demo.path() / "demo"), "--demo-albums", "3"};
    }
    void SetUp() override {
        RootViewTest::SetUp();
        // While tracks still sync, the counts in the questions and the album at a given index
        // could change, so the tests wait for the end of it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->session().subsonic_client() && !view->sync().tracks_syncing(); }, 30000));
        window->settle();
    }
    void TearDown() override {
        // The theme is shared by the whole process, and a test may stop at a failed ASSERT while
        // the light one is on.
        ui::Theme::instance().apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
    }

    // Refers into the view's library instead of copying, and throws when there is no album at that
    // index.
    const Album& album(std::size_t at) const { return view->library().full_library()->library.albums.at(at); }

    // Leaves the menu open; the caller clicks an entry or closes it with Escape. The page is
    // settled before the click so that the button has its final place, and again afterwards for
    // the menu.
    void open_album_menu(const Album& shown) {
        view->navigator().open_album(QString::fromStdString(shown.id));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->find("album-more") != nullptr; }, 10000));
        window->settle();
        window->click("album-more");
        window->settle();
    }

    QString label_of(const QString& name) { return window->find(name)->property("label").toString(); }
    QString text_of(const QString& name) { return window->find(name)->property("text").toString(); }
    // Asks the root directly, since a missing card is a normal answer here: it means that no
    // question is open.
    bool modal_open() { return window->root().findChild<QQuickItem*>("offline-modal-card") != nullptr; }

    void settle_modal() {
        // Past the card's fade-in.
        QTest::qWait(600);
        window->settle();
    }

    /// Scrolls the Settings page until the named item is in sight.
    void reveal(const QString& name) {
        QQuickItem* item = window->find(name);
        QQuickItem* page = window->find("settings-scroll");
        ASSERT_TRUE(item && page);
        auto* content = page->property("contentItem").value<QQuickItem*>();
        // Measured against the content item, which moves with the scrolling, so the result is the
        // same wherever the page stands now.
        const double top = item->mapToItem(content, QPointF(0, 0)).y();
        // Content shorter than the page would give a negative limit, and std::clamp needs its
        // upper bound to be no lower than its lower one.
        const double most = std::max(0.0, page->property("contentHeight").toDouble() - page->height());
        // Puts the item a third of the way down where there is room. On a page 600 high with 2000
        // of content, an item at 900 scrolls to 700, one at 100 to 0, and one at 1900 to the limit
        // of 1400.
        page->setProperty("contentY", std::clamp(top - page->height() / 3, 0.0, most));
        window->settle();
    }

    TempDir demo;
};

TEST_F(OfflineWindow, TheAlbumMenuAsksBeforeKeepingAndTheQuestionClosesOnlyWhenMeantTo) {
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        const std::string side = scheme == ColorScheme::PlainDark ? "dark" : "light";
        // Each round takes another album, because the first stays kept and its menu would then
        // offer to remove it.
        const Album& kept = album(scheme == ColorScheme::PlainDark ? 0 : 1);
        open_album_menu(kept);
        EXPECT_EQ(label_of("album-menu-keep"), "Keep on this computer…");
        window->save_screenshot("offline-menu-" + side);
        window->click("album-menu-keep");
        ASSERT_TRUE(QTest::qWaitFor([&] { return modal_open(); }, 5000));
        settle_modal();
        EXPECT_EQ(text_of("offline-modal-caption"), "KEEP ALBUM OFFLINE");
        EXPECT_EQ(text_of("offline-modal-title"), QString::fromStdString(kept.name));
        // The number of tracks is taken from the library; the comparison ends at the tilde, so the
        // size itself is left open.
        EXPECT_THAT(
            text_of("offline-modal-summary").toStdString(),
            StartsWith(fmt::format("{} tracks · ~", view->library().album_tracks(kept.id).loaded()->size())));
        window->save_screenshot("offline-keep-" + side);

        // A press on the card's padding stays there; Escape and the dimmed area close.
        window->click("offline-modal-card", Qt::LeftButton, {6, 6});
        EXPECT_TRUE(modal_open());
        window->key(Qt::Key_Escape);
        window->settle();
        EXPECT_FALSE(modal_open());
        // The question is raised directly, as only the ways of closing it matter now. Asking keeps
        // nothing until it is confirmed.
        view->offline().keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
        window->settle();
        window->click("offline-modal-backdrop", Qt::LeftButton, {6, 6});
        EXPECT_FALSE(modal_open());

        view->offline().keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
        window->settle();
        window->click("offline-modal-confirm");
        EXPECT_FALSE(modal_open());
        // An album counts as kept before its files are all there, so the end of the download is
        // awaited as well.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return view->offline().album_kept(QString::fromStdString(kept.id)) &&
                       !view->offline().downloading();
            },
            60000));
        open_album_menu(kept);
        EXPECT_EQ(label_of("album-menu-keep"), "Remove from this computer");
        // Closes the menu so that the next round starts from a clear page.
        window->key(Qt::Key_Escape);
        window->settle();
    }
}

TEST_F(OfflineWindow, ALabelPageKeepsItsLabelAndTheContactSheetMarksKeptAlbums) {
    const Album& labelled = album(0);
    ASSERT_FALSE(labelled.labels.empty());
    BrowseState label_page;
    // The scope takes the folded key of the label, not its name as written.
    label_page.scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(labelled.labels.front()));
    view->navigator().navigate(label_page);
    window->settle();
    EXPECT_EQ(label_of("scope-offline"), "Keep offline");
    window->click("scope-offline");
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal_open(); }, 5000));
    EXPECT_EQ(text_of("offline-modal-caption"), "KEEP LABEL OFFLINE");
    window->click("offline-modal-confirm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return label_of("scope-offline") == "Kept on this computer"; }, 10000));
    EXPECT_TRUE(window->find("scope-offline")->property("emphasised").toBool());

    // A kept album wears its mark on the contact sheet, and only there.
    view->navigator().navigate(BrowseState{});
    view->navigator().set_browse_view_mode(static_cast<int>(ViewMode::Contact));
    window->settle();
    // Asks and confirms in one go without the question's buttons, which were tried on the label
    // above. The album is kept by its own id, apart from its label.
    view->offline().keep_album(QString::fromStdString(labelled.id), QString::fromStdString(labelled.name));
    view->offline().confirm_offline();
    // Waits only for the album to count as kept, not for its files, since that is what the mark
    // stands for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->offline().album_kept(QString::fromStdString(labelled.id)); }, 10000));
    window->settle();
    const auto* tile = window->find(QString::fromStdString("tile-" + labelled.id));
    ASSERT_NE(tile, nullptr);
    const auto* mark = tile->findChild<QQuickItem*>("tile-kept");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    window->save_screenshot("offline-contact-kept");
}

TEST_F(OfflineWindow, TheDownloadLineShowsInTheSidebarAndSettingsUntilCancelledAndRemoveAllAsksFirst) {
    // Slows the audio so that the download is still on its first file, "0/", while the lines are
    // read, the picture is taken and Cancel is pressed.
    server->fault(R"({"path": "/rest/stream", "times": -1, "action": "throttle", "rate": 4000})");
    view->navigator().toggle_settings();
    window->settle();
    Offline& offline = view->offline();
    for (const ColorScheme scheme : {ColorScheme::PlainDark, ColorScheme::PlainLight}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        const std::string side = scheme == ColorScheme::PlainDark ? "dark" : "light";
        const Album& kept = album(0);
        // Cancelling a download leaves the album kept, so the second round finds it kept already
        // and starts the sync again instead of asking.
        if (!offline.album_kept(QString::fromStdString(kept.id))) {
            offline.keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
            offline.confirm_offline();
        } else {
            offline.start_offline_sync(false);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return offline.downloading(); }, 10000));
        window->settle();
        reveal("set-offline-cancel");
        EXPECT_THAT(text_of("set-offline-progress-line").toStdString(), StartsWith("Downloading offline 0/"));
        EXPECT_THAT(text_of("sidebar-offline-line").toStdString(), StartsWith("Downloading offline 0/"));
        EXPECT_TRUE(window->find("sidebar-offline")->isVisible());
        // The whole line has to fit the width of the sidebar without being cut short.
        EXPECT_FALSE(window->find("sidebar-offline-line")->property("truncated").toBool());
        window->save_screenshot("offline-downloading-" + side);
        window->click("set-offline-cancel");
        window->settle();
        EXPECT_FALSE(offline.downloading());
        EXPECT_EQ(view->notices().toast(), "Offline downloads cancelled");
        EXPECT_FALSE(window->find("sidebar-offline")->isVisible());

        // The remove button asks first, with what is kept now.
        reveal("set-clear-offline");
        window->click("set-clear-offline");
        ASSERT_TRUE(QTest::qWaitFor([&] { return modal_open(); }, 5000));
        settle_modal();
        EXPECT_EQ(text_of("offline-modal-title"), "Remove all offline audio?");
        // Still one item, though its download was cancelled a moment ago: what is kept and what
        // has been downloaded are counted apart.
        EXPECT_THAT(text_of("offline-modal-summary").toStdString(), StartsWith("1 kept item · "));
        window->save_screenshot("offline-remove-all-" + side);
        // The dark round answers no, which leaves the album kept for the light round. The light
        // round leaves its question open, and the click after the loop confirms it.
        if (scheme == ColorScheme::PlainDark) {
            window->click("offline-modal-cancel");
            EXPECT_FALSE(modal_open());
        }
    }
    window->click("offline-modal-confirm");
    // The removal is awaited through its notice, and only then is the summary read for its zeros.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->notices().toast() == "Removed all offline audio"; }, 10000));
    window->settle();
    EXPECT_EQ(text_of("set-offline-summary"), "0 kept · 0 downloaded files");
}

}  // namespace
}  // namespace vantor::test
