/*
 * Signs a whole player window in to a demo server, walks it through its pages and saves a
 * screenshot of each, checking some widths on the way. A parameterized test runs the walk once for
 * each pairing of two colour schemes with three window sizes. Each page is a name with a function
 * that navigates to it, so one loop can show, settle, shoot and check it, first with the queue
 * drawer closed and then open. The filter menu, equalizer and shortcuts follow, as screenshots
 * alone.
 */
#include "library/artist_tables.hpp"
#include "library/fold_key.hpp"
#include "signed_in_window.hpp"
#include "support/temp_home.hpp"
#include "ui/theme/color_scheme.hpp"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <fmt/format.h>

#include <functional>

// Every page of the player at the window sizes people use, in a dark and a light scheme, over the
// demo library: screenshots to look at, and the promises that hold at every size.

namespace vantor::test {
namespace {

/// The folder of the demo library, made before the server that serves it.
struct DemoFolder {
    TempDir demo;
};

// DemoFolder has to stay the first base: bases are constructed in this order, and the
// SignedInWindow constructor is handed a path inside `demo`. Destruction runs the other way, so
// the folder outlives the server.
class Tour : private DemoFolder, public SignedInWindow {
  protected:
    Tour() : SignedInWindow({"--demo", (demo.path() / "demo").string(), "--demo-albums", "16"}) {}
    // The theme is one instance for the process, so a light stop would otherwise leave its colours
    // to later tests.
    ~Tour() override { ui::Theme::instance().apply(ui::ColorScheme::PlainDark, std::nullopt, std::nullopt); }

    // Hides the base method to ask for the 16 albums that the constructor's arguments request, not
    // the default 30. It also waits for playlists, since the "playlist" page opens the first
    // summary and would navigate nowhere without one.
    void sign_in() {
        SignedInWindow::sign_in(16);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view().playlists().summaries().empty(); }, 5000));
    }

    void resize(QSize size) {
        qml().window().resize(size);
        qml().settle();
    }

    /// Lets covers and loaded tracks arrive, then saves the window as it is.
    void shoot(const std::string& name) {
        QTest::qWait(250);
        qml().settle();
        const QSize size = qml().window().size();
        qml().save_screenshot(
            fmt::format("tour-{}-{}-{}x{}", name, scheme_name, size.width(), size.height()));
    }

    /// The item's right edge in the window.
    double right_of(const QString& name) {
        // Mapping the point (width, 0) to the scene makes edges of items with different parents
        // comparable.
        QQuickItem* item = qml().find(name);
        return item->mapToScene(QPointF(item->width(), 0)).x();
    }

    /// What holds on a page at any size: nothing of it past the window's edge, and room to read.
    void check(const std::string& page) {
        const QSize size = qml().window().size();
        const std::string where = fmt::format("{} at {}x{}", page, size.width(), size.height());
        const double page_right = right_of("page");
        if (page == "tracks") {
            // Hidden parts are passed over, as they take no room on screen. The half pixel allows
            // for fractional layout positions.
            for (QQuickItem* part : qml().find("tracks-toolbar")->childItems()) {
                if (!part->isVisible()) continue;
                EXPECT_LE(part->mapToScene(QPointF(part->width(), 0)).x(), page_right + 0.5) << where;
            }
        }
        if (page == "albums-split") {
            // The split page's text pane may appear late, and its width means something only once
            // it is shown.
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown("sp-texts"); }, 5000));
            EXPECT_GE(qml().find("sp-texts")->width(), 240) << where;
            EXPECT_LE(right_of("sp-texts"), page_right + 0.5) << where;
        }
    }

    std::string scheme_name = "dark";
};

struct Page {
    std::string name;
    std::function<void()> show;
};

/// One scheme at one window size, so that each part of the tour has a test's time of its own.
struct Stop {
    ui::ColorScheme scheme;
    QSize size;
};

class TourStop : public Tour, public testing::WithParamInterface<Stop> {};

TEST_P(TourStop, EveryPageInItsSchemeAndSize) {
    const auto [scheme, size] = GetParam();
    sign_in();
    Navigator& navigator = view().navigator();
    // Held for the test, since an edit swaps the library for a new one.
    const auto snapshot = view().library().library();
    const Library& library = snapshot->library;
    ASSERT_FALSE(library.albums.empty());
    // The album with the most songs gives the fullest album page; among equals the first one wins.
    const Album& album = *std::ranges::max_element(library.albums, {}, &Album::song_count);
    // The first label found on an album, folded into the form that serves as its key, or an empty
    // string when no album has a label.
    const std::string label_key = [&] {
        for (const Album& a : library.albums)
            if (!a.labels.empty()) return fold_key(a.labels.front());
        return std::string();
    }();
    const std::string artist = album.artists.empty() ? std::string() : artist_key(album.artists.front());
    const auto browse_layout = [&](ViewMode mode) {
        // `mode` is copied because the returned function runs long after this call's parameter is
        // gone. `navigator` is a reference to an object that outlives the page list.
        return [&navigator, mode] {
            navigator.open_sidebar_entry(0);
            navigator.set_browse_view_mode(static_cast<int>(mode));
        };
    };
    const std::vector<Page> pages = {
        {"albums-grid", browse_layout(ViewMode::Grid)},
        {"albums-contact", browse_layout(ViewMode::Contact)},
        {"albums-table", browse_layout(ViewMode::Table)},
        {"albums-split", browse_layout(ViewMode::Split)},
        {"tracks", [&] { navigator.open_sidebar_entry(1); }},
        {"artists", [&] { navigator.open_section(static_cast<int>(SectionKind::Artists)); }},
        {"labels", [&] { navigator.open_section(static_cast<int>(SectionKind::Labels)); }},
        {"years", [&] { navigator.open_section(static_cast<int>(SectionKind::Years)); }},
        {"release-types", [&] { navigator.open_section(static_cast<int>(SectionKind::ReleaseTypes)); }},
        {"label", [&] { navigator.open_pin(0, QString::fromStdString(label_key)); }},
        {"artist", [&] { navigator.open_pin(1, QString::fromStdString(artist)); }},
        {"album", [&] { navigator.open_album(QString::fromStdString(album.id)); }},
        {"playlists", [&] { navigator.open_section(static_cast<int>(SectionKind::Playlists)); }},
        {"playlist",
         [&] {
             if (!view().playlists().summaries().empty())
                 navigator.open_pin(2, QString::fromStdString(view().playlists().summaries().front().id));
         }},
        {"search", [&] { navigator.run_saved_search("e"); }},
        {"settings", [&] { navigator.toggle_settings(); }},
    };

    // The scheme's name goes into the screenshot names, so both are set before the first shot:
    // "tour-tracks-queue-dark-1000x640" is the tracks page with the drawer open.
    ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
    scheme_name = scheme == ui::ColorScheme::PlainDark ? "dark" : "light";
    resize(size);
    for (const bool drawer : {false, true}) {
        // The queue can only be toggled, so its present state is compared first. This keeps the
        // pass right whichever way the drawer starts.
        if (drawer != shown("queue-drawer")) navigator.toggle_queue();
        for (const Page& page : pages) {
            page.show();
            qml().settle();
            shoot(page.name + (drawer ? "-queue" : ""));
            check(page.name);
            // Settings is a toggle too. Left open, it would be closed by the second pass's call,
            // and that pass would shoot another page under its name.
            if (page.name == "settings") navigator.toggle_settings();
        }
    }
    if (shown("queue-drawer")) navigator.toggle_queue();
    navigator.open_sidebar_entry(0);
    qml().settle();
    // Each overlay is closed again before the next opens, so that no shot shows two of them.
    qml().click("add-filter");
    shoot("filter-menu");
    qml().key(Qt::Key_Escape);
    navigator.open_equalizer();
    shoot("equalizer");
    navigator.close_equalizer();
    navigator.toggle_shortcuts();
    shoot("keys");
    navigator.close_shortcuts();
    qml().settle();
}

INSTANTIATE_TEST_SUITE_P(Tour, TourStop,
                         testing::Values(Stop{ui::ColorScheme::PlainDark, {1000, 640}},
                                         Stop{ui::ColorScheme::PlainDark, {1160, 760}},
                                         Stop{ui::ColorScheme::PlainDark, {1600, 1000}},
                                         Stop{ui::ColorScheme::PlainLight, {1000, 640}},
                                         Stop{ui::ColorScheme::PlainLight, {1160, 760}},
                                         Stop{ui::ColorScheme::PlainLight, {1600, 1000}}),
                         [](const testing::TestParamInfo<Stop>& info) {
                             // Gives names such as "Dark1000x640". GoogleTest accepts only
                             // letters, digits and underscores here, and the names must differ
                             // within the suite.
                             return fmt::format(
                                 "{}{}x{}",
                                 info.param.scheme == ui::ColorScheme::PlainDark ? "Dark" : "Light",
                                 info.param.size.width(), info.param.size.height());
                         });

}  // namespace
}  // namespace vantor::test
