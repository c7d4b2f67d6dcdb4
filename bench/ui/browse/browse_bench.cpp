// The album grid over the reference library, drawn with the software renderer: from a start with
// the library in its cache files to the first frame with albums in it, and the main thread's work
// for each frame of a scroll down the grid.

#include "app/vantor_view.hpp"
#include "base/files.hpp"
#include "library/cache_files.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/reference_root.hpp"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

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

    explicit Start(CachedHome& home,
                   std::shared_ptr<test::FakeAudio> device = std::make_shared<test::FakeAudio>()) {
        view = std::make_unique<VantorView>(Platform{home.clock, std::move(device), home.keychain});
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

/// Scrolls the grid down by 100 px and draws the frame, from the top again at its end.
void scroll_a_frame(Start& start, QQuickItem& list, double& y) {
    y += 100;
    if (y > list.property("contentHeight").toDouble() - list.height()) y = 0;
    list.setProperty("contentY", y);
    start.draw();
}

/// A steady scroll of 100 px a frame down the grid, and the 99th percentile of the frames.
void ScrollTheAlbumGrid(benchmark::State& state) {
    Start start(cached_home());
    while (!start.shows_albums()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    auto* list = start.window->root().findChild<QQuickItem*>("browse-grid");
    ScrollFrames frames(start.window->window());
    double y = 0;
    for (auto _ : state) {
        frames.begin();
        scroll_a_frame(start, *list, y);
        state.SetIterationTime(frames.end() / 1000);
    }
    frames.report(state, 8);
}
BENCHMARK(ScrollTheAlbumGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

/// Counts the gaps in what a sound card hears: a run of 32 silent frames after the sound began.
class GapCounter {
  public:
    void hear(const std::vector<float>& samples) {
        for (const float sample : samples) {
            if (sample != 0) {
                heard_ = true;
                silent_ = 0;
            } else if (heard_ && ++silent_ == 64) {
                ++gaps_;
            }
        }
    }
    int gaps() const { return gaps_; }

  private:
    bool heard_ = false;
    int silent_ = 0;
    int gaps_ = 0;
};

/// The same scroll while a long sine plays, with a sound card that takes 10 ms of it every 10 ms
/// as the hardware does: every silence in the middle of the track is a dropout.
void SoundWhileScrollingTheAlbumGrid(benchmark::State& state) {
    CachedHome& home = cached_home();
    auto device = std::make_shared<test::FakeAudio>();
    Start start(home, device);
    while (!start.shows_albums()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    auto* list = start.window->root().findChild<QQuickItem*>("browse-grid");
    const Path file = home.home / "long.flac";
    if (!std::filesystem::exists(file)) test::encode(test::sine(220, 120), file);
    start.view->playback().set_kept_files({{"long", file}});
    start.view->playback().play_items(
        {QueueItem{.track_id = "long", .title = "A Long Track", .duration_secs = 120, .suffix = "flac"}}, 0,
        false);
    std::atomic<bool> stop{false};
    std::mutex heard;
    GapCounter gaps;
    std::thread card([&] {
        while (!stop) {
            const std::vector<float> samples = device->render(441);
            const std::lock_guard lock(heard);
            gaps.hear(samples);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool playing = QTest::qWaitFor(
        [&] { return start.view->playback().status().state == PlaybackState::Playing; }, 20000);
    double y = 0;
    for (auto _ : state) scroll_a_frame(start, *list, y);
    stop = true;
    card.join();
    if (!playing) state.SkipWithError("not playing");
    at_most(state, gaps.gaps(), 0, "dropouts");
}
BENCHMARK(SoundWhileScrollingTheAlbumGrid)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
