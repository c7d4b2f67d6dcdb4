#include "app/qt_text.hpp"
#include "server/nd_session.hpp"
#include "support/server/standin.hpp"
#include "support/ui/main_window.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

#include <QTest>

#include <fmt/format.h>
#include <gmock/gmock.h>

// The main window over the demo library as two releases of the server serve it: one that counts
// playlist removals over the rows it shows, sends no "readonly" and whose cover dates don't follow
// the images, and the newest release.

namespace vantor::test {
namespace {

class ServerReleasesWindow : public MainWindowTest<testing::TestWithParam<const char*>> {
  protected:
    void SetUp() override {
        start_view(server.url());
        show();
    }

    // Refers into the view's own summaries, so a caller that needs the old values after a change
    // has to copy them. An unknown name throws, which fails the test there.
    const PlaylistSummary& playlist(std::string_view name) const {
        for (const PlaylistSummary& summary : view->playlists().summaries()) {
            if (summary.name == name) return summary;
        }
        throw std::runtime_error("no such playlist");
    }
    // Walks the item tree depth first. False means either that no such item exists or that it is
    // hidden, itself or through a parent.
    bool shown(const QString& name) {
        const std::function<bool(QQuickItem*)> visible_in = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if ((child->objectName() == name && child->isVisible()) || visible_in(child)) return true;
            }
            return false;
        };
        return visible_in(&window->root());
    }
    // The first row on screen is the sign that the entries have loaded, so an empty playlist would
    // run into the ten seconds.
    void open(const std::string& playlist_id) {
        view->navigator().navigate(PlaylistPage{playlist_id});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window->settle();
                return shown("pl-track-0");
            },
            10000));
    }
    // Leaves the light scheme set. For "0.63.2" and "cover-after" the files are
    // release-0_63_2-cover-after-dark and its light counterpart.
    void picture(const std::string& what) {
        QTest::qWait(700);
        window->settle();
        for (const auto& [scheme, name] :
             {std::pair{ui::ColorScheme::PlainDark, "dark"}, {ui::ColorScheme::PlainLight, "light"}}) {
            view->preferences().set_scheme(static_cast<int>(scheme));
            QTest::qWait(300);
            window->settle();
            std::string version = GetParam();
            std::ranges::replace(version, '.', '_');
            window->save_screenshot(fmt::format("release-{}-{}-{}", version, what, name));
        }
    }

    // Declared before the server, whose arguments use its path; the server is therefore also
    // destroyed first.
    TempDir demo;
    StandIn server{
        {"--demo", path_text(demo.path() / "demo"), "--demo-albums", "16", "--server-version", GetParam()}};
};

INSTANTIATE_TEST_SUITE_P(Releases, ServerReleasesWindow, testing::Values("0.58", "0.63.2"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "0.63.2" becomes "0_63_2".
                             std::string name = info.param;
                             std::ranges::replace(name, '.', '_');
                             return name;
                         });

TEST_P(ServerReleasesWindow, EditsSearchesAndScansAsEachReleaseAllows) {
    // "Late night" holds an entry whose file went missing, sixth of its stored rows, hidden.
    const PlaylistSummary late = playlist("Late night");
    // The count of 15 includes the hidden entry, while the loaded entries are the 14 rows on show.
    ASSERT_EQ(late.songCount, 15U);
    open(late.id);
    const auto* entries = view->playlists().loaded_entries(late.id);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->size(), 14U);
    // The hidden entry is stored at index 5, so the row shown at 5 is stored at 6. Taking the
    // shown index for a stored one would hit the hidden entry and leave this track in place.
    const Track beside = (*entries)[5];
    const Track after = (*entries)[6];
    view->playlists().remove_playlist_track(QString::fromStdString(late.id), 5, qt(beside.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->notices().toast_text() == "Removed track from playlist"; },
                                10000));
    entries = view->playlists().loaded_entries(late.id);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ((*entries)[5].id, after.id) << "the entry asked for went, not its neighbour";
    EXPECT_EQ(playlist("Late night").songCount, 14U) << "the hidden entry stays";
    picture("removed-beside-missing");

    // Another user's public playlist offers no change, whatever the release sends.
    const PlaylistSummary theirs = playlist("Guest mix");
    EXPECT_TRUE(theirs.readonly);
    open(theirs.id);
    EXPECT_FALSE(shown("pl-rename"));
    EXPECT_FALSE(shown("pl-delete"));
    picture("another-users-playlist");

    // A name tagged decomposed is found by its composed spelling.
    view->navigator().run_saved_search(QString::fromUtf8("caf\u00e9"));
    QTest::qWait(1200);
    window->settle();
    picture("search-decomposed");

    // The account may not scan: said as such, and the session stays.
    server.set_users(R"({"demo": {"password": "demo", "admin": false}})");
    // Compared as a before and after count, because the fixture has already signed in by now.
    const std::size_t sign_ins = server.requests_to("/auth/login").size();
    view->navigator().navigate(SettingsPage{});
    view->settings_tasks().start_scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->settings_tasks().scan_busy(); }, 10000));
    EXPECT_EQ(view->notices().toast_text(), "Scan failed: this account isn't allowed to do that");
    EXPECT_EQ(server.requests_to("/auth/login").size(), sign_ins);
    picture("scan-not-allowed");
}

TEST_P(ServerReleasesWindow, ACoverReplacedOnTheServerShowsAfterAResync) {
    const Album album = view->library().library()->library.albums.at(0);
    view->navigator().navigate(AlbumPage{album.id});
    const auto cover_colour = [&] {
        window->settle();
        QQuickItem* box = window->find("album-cover");
        // The item's centre is in logical units and the screenshot in device pixels, hence the
        // pixel ratio: at a ratio of 2, (100, 80) is read at (200, 160).
        const QPointF middle = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        return window->screenshot().pixelColor((middle * window->window().devicePixelRatio()).toPoint());
    };
    // Adds up the differences of the three channels to allow for scaling and image compression.
    // Against (208, 64, 48), a pixel of (200, 70, 50) differs by 8 + 6 + 2 = 16 and matches.
    const auto shows = [&](QColor wanted) {
        const QColor seen = cover_colour();
        return std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                   std::abs(seen.blue() - wanted.blue()) <
               24;
    };
    // Until the image arrives the box has the theme's raised colour, so any clearly different
    // colour counts as the cover.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(ui::Theme::instance().raised()); }, 10000)) << "no cover";
    const QColor before = cover_colour();
    picture("cover-before");

    // A folder image put in its place, which changes nothing in the album's record on these releases.
    const QColor replaced(0xd0, 0x40, 0x30);
    // If the old cover already had this colour, the wait after the resync would succeed without
    // any change.
    ASSERT_FALSE(shows(replaced));
    server.put_covers({{album.id, replaced.name().toStdString()}});
    view->sync().resync_library();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(replaced); }, 20000))
        << "still " << before.name().toStdString();
    picture("cover-after");
}

}  // namespace
}  // namespace vantor::test
