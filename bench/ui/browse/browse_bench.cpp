// The album grid over the reference library, drawn with the software renderer: from a start with
// the library in its cache files to the first frame with albums in it, and the main thread's work
// for each frame of a scroll down the grid.

#include "app/vantor_view.hpp"
#include "base/files.hpp"
#include "library/cache_files.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/reference_root.hpp"

#include <QCoreApplication>
#include <QQuickItem>

#include <algorithm>
#include <chrono>

namespace vantor::bench {
namespace {

constexpr const char* page_qml = R"(
    import QtQuick
    import Vantor
    Item {
        required property VantorView view
        required property ArtLru art_cache
        width: 1440
        height: 900
        BrowsePage { anchors.fill: parent; view: parent.view; art_cache: parent.art_cache }
    }
)";

/// A home whose cache files hold the reference library, as a later start finds them.
struct CachedHome {
    test::TempHome home;
    test::ManualClock clock;
    test::Keychain keychain;

    CachedHome() {
        test::ensure_gui_application();
        test::ReferenceLibrary reference = test::make_reference_library();
        std::filesystem::create_directories(library_cache_path().parent_path());
        (void)save_file(library_cache_path(), library_cache_text(reference.albums));
        (void)save_file(tracks_cache_path(), tracks_cache_text(reference.tracks));
    }
};

CachedHome& cached_home() {
    static CachedHome made;
    return made;
}

/// One start: the controllers, the caches read, the page loaded and drawn.
struct Start {
    std::unique_ptr<VantorView> view;
    ui::ArtLru covers;
    std::unique_ptr<test::QmlView> window;

    explicit Start(CachedHome& home) {
        view = std::make_unique<VantorView>(
            Platform{home.clock, std::make_shared<test::FakeAudio>(), home.keychain});
        view->navigator().open_sidebar_entry(0);
        window = std::make_unique<test::QmlView>(
            page_qml,
            QVariantMap{{"view", QVariant::fromValue<QObject*>(view.get())},
                        {"art_cache", QVariant::fromValue<QObject*>(&covers)}},
            QSize(1440, 900));
    }

    ~Start() {
        window.reset();
        view->flush_on_quit();
    }

    void draw() { window->draw_frame(); }

    /// Whether the grid has rows of cards laid out; the frame that draws them follows.
    bool shows_albums() {
        const auto* list = window->root().findChild<QQuickItem*>("browse-grid");
        return list != nullptr && list->property("count").toInt() > 0 && list->isVisible();
    }
};

/// From the controllers' construction to a drawn frame with the first row of cards.
void StartToTheFirstFrameWithAlbums(benchmark::State& state) {
    CachedHome& home = cached_home();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        Start start(home);
        while (!start.shows_albums()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        start.draw();
        state.SetIterationTime(milliseconds_since(started) / 1000);
    }
    target_ms(state, 1000);
}
BENCHMARK(StartToTheFirstFrameWithAlbums)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// A steady scroll of 100 px a frame down the grid, and the 99th percentile of the frames.
void ScrollTheAlbumGrid(benchmark::State& state) {
    Start start(cached_home());
    while (!start.shows_albums()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    auto* list = start.window->root().findChild<QQuickItem*>("browse-grid");
    ScrollFrames frames(start.window->window());
    double y = 0;
    for (auto _ : state) {
        frames.begin();
        y += 100;
        if (y > list->property("contentHeight").toDouble() - list->height()) y = 0;
        list->setProperty("contentY", y);
        start.draw();
        state.SetIterationTime(frames.end() / 1000);
    }
    frames.report(state, 8);
}
BENCHMARK(ScrollTheAlbumGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
}  // namespace vantor::bench
