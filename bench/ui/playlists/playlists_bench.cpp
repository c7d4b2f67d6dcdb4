// The playlists over the reference library: a 5,000-entry playlist's page from the moment its
// list arrives to the frame that shows it, and a track's menu with 500 playlists to add to.

#include "target.hpp"
#include "ui/reference_root.hpp"

#include <QCoreApplication>

#include <fmt/format.h>

#include <chrono>

namespace vantor::bench {
namespace {

constexpr std::string_view big_playlist = "big";

constexpr std::string_view page_window = R"(
    import QtQuick
    import Vantor
    Item {
        required property VantorView view
        width: 1440
        height: 900
        PlaylistPage { objectName: "page"; anchors.fill: parent; view: parent.view }
    }
)";

struct Window : ReferenceRoot {
    std::unique_ptr<test::QmlView> window;
    std::vector<Track> entries;

    Window() {
        const auto& tracks = view->library().library()->tracks.tracks;
        // Every 20th track, so that the entries come from many albums and artists.
        for (std::size_t i = 0; entries.size() < 5000; i += 20) entries.push_back(tracks[i % tracks.size()]);
        std::vector<PlaylistSummary> summaries;
        summaries.push_back({.id = std::string(big_playlist), .name = "Big", .songCount = 5000});
        for (int i = 1; i < 500; ++i)
            summaries.push_back(
                {.id = fmt::format("p{}", i), .name = fmt::format("Playlist {}", i), .songCount = 12});
        view->playlists().install_summaries(std::move(summaries));
        view->navigator().navigate(PlaylistPage{std::string(big_playlist)});
        window = open_page();
    }

    ~Window() { window.reset(); }

    /// The playlist's page in a window of its own, drawn once.
    std::unique_ptr<test::QmlView> open_page() {
        auto made = std::make_unique<test::QmlView>(
            QByteArray(page_window.data(), static_cast<qsizetype>(page_window.size())),
            QVariantMap{{"view", QVariant::fromValue<QObject*>(view.get())}}, QSize(1440, 900));
        made->draw_frame();
        return made;
    }
};

Window& window() {
    return for_the_run<Window>();
}

/// The page load's list arrives: it is stored, the page takes it, and a frame shows the rows. The
/// page had shown the list before, as when a sync dropped it, and has its rows to take it.
void ShowAFiveThousandEntryPlaylist(benchmark::State& state) {
    Window& w = window();
    Playlists& playlists = w.view->playlists();
    for (auto _ : state) {
        playlists.forget_loaded_tracks();
        w.window->draw_frame();
        std::vector<Track> reply = w.entries;
        const auto started = std::chrono::steady_clock::now();
        playlists.store_loaded(std::string(big_playlist), std::move(reply));
        w.window->draw_frame();
        state.SetIterationTime(milliseconds_since(started) / 1000);
    }
    target_ms(state, 100);
}
BENCHMARK(ShowAFiveThousandEntryPlaylist)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

/// The same on a page just opened, which has no rows yet to take the entries.
void ShowAFiveThousandEntryPlaylistOnANewPage(benchmark::State& state) {
    Window& w = window();
    Playlists& playlists = w.view->playlists();
    for (auto _ : state) {
        playlists.forget_loaded_tracks();
        auto page = w.open_page();
        std::vector<Track> reply = w.entries;
        const auto started = std::chrono::steady_clock::now();
        playlists.store_loaded(std::string(big_playlist), std::move(reply));
        page->draw_frame();
        state.SetIterationTime(milliseconds_since(started) / 1000);
    }
    target_ms(state, 100);
}
BENCHMARK(ShowAFiveThousandEntryPlaylistOnANewPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

/// A right click on an entry: the menu opens with its "Add to playlist" submenu of 500 playlists.
void OpenTheAddToPlaylistMenu(benchmark::State& state) {
    Window& w = window();
    w.view->playlists().store_loaded(std::string(big_playlist), w.entries);
    w.window->draw_frame();
    // A popup is no item of the scene: it hangs off the table as an object.
    QObject* menu = w.window->find("playlist-table")->findChild<QObject*>("track-menu");
    QObject* submenu = menu->findChild<QObject*>("menu-playlists");
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        QMetaObject::invokeMethod(menu, "open_for", Q_ARG(QVariant, 3), Q_ARG(QVariant, QPointF(400, 300)));
        w.window->draw_frame();
        // The pointer reaches "Add to playlist": its 500 entries show.
        QMetaObject::invokeMethod(submenu, "open");
        w.window->draw_frame();
        state.SetIterationTime(milliseconds_since(started) / 1000);
        // "+ New playlist…", the separator and one entry per playlist.
        if (submenu->property("count").toInt() != 502) state.SkipWithError("the submenu lacks its playlists");
        QMetaObject::invokeMethod(submenu, "close");
        QMetaObject::invokeMethod(menu, "close");
        w.window->draw_frame();
    }
    target_ms(state, 50);
}
BENCHMARK(OpenTheAddToPlaylistMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace vantor::bench
