// What the window costs while music plays: the bar follows the position, the page above it stays
// still, and the main thread, which also draws with the software renderer, is nearly idle.

#include "app/vantor_view.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/reference_root.hpp"

#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QTest>

#include <atomic>
#include <thread>

namespace vantor::bench {

/// A still part of the page that counts how often it is drawn.
class PaintProbe : public QQuickPaintedItem {
    Q_OBJECT

  public:
    using QQuickPaintedItem::QQuickPaintedItem;
    void paint(QPainter*) override { ++paints; }
    inline static std::atomic<int> paints{0};
};

namespace {

class NoKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view account) override {
        return fail_with(missing_password_text(account, "not found"));
    }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

/// A player in a window of 1280 × 800: a page of still text and the bar, playing a long track.
struct PlayingWindow {
    test::TempHome home;
    test::ManualClock clock;
    NoKeychain keychain;
    std::shared_ptr<test::FakeAudio> device = std::make_shared<test::FakeAudio>();
    std::atomic<bool> stop{false};
    std::unique_ptr<VantorView> view;
    std::unique_ptr<ui::ArtLru> art;
    std::unique_ptr<test::QmlView> window;
    std::thread card;
    bool ready = false;

    PlayingWindow() {
        test::ensure_gui_application();
        qmlRegisterType<PaintProbe>("BenchProbe", 1, 0, "PaintProbe");
        const Path file = home / "long.flac";
        test::encode(test::sine(220, 120), file);
        view = std::make_unique<VantorView>(Platform{clock, device, keychain});
        // About real time, as a sound card pulls.
        card = std::thread([this] {
            while (!stop) {
                device->render(441);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        art = std::make_unique<ui::ArtLru>();
        window = std::make_unique<test::QmlView>(R"(
            import QtQuick
            import Vantor
            import BenchProbe
            Item {
                id: root
                anchors.fill: parent
                required property VantorView view
                required property ArtLru art_cache
                Grid {
                    anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
                    columns: 6
                    spacing: 12
                    Repeater {
                        model: 120
                        Label { text: "Album " + index + " · Artist"; width: 190 }
                    }
                }
                PaintProbe { x: 20; y: 600; width: 400; height: 60 }
                NowPlayingBar {
                    id: bar
                    view: root.view
                    art_cache: root.art_cache
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                }
            }
        )",
                                                 QVariantMap{{"view", QVariant::fromValue(view.get())},
                                                             {"art_cache", QVariant::fromValue(art.get())}},
                                                 QSize(1280, 800));
        art->attach(window->window());
        view->playback().set_kept_files({{"long", file}});
        view->playback().play_items({QueueItem{.track_id = "long",
                                               .title = "A Long Track",
                                               .artist = "Someone",
                                               .duration_secs = 120,
                                               .suffix = "flac"}},
                                    0, false);
        ready = QTest::qWaitFor(
            [&] {
                return view->playback().status().state == PlaybackState::Playing &&
                       view->playback_clock().peaks_track_id().has_value();
            },
            20000);
        window->settle();
    }

    ~PlayingWindow() {
        window.reset();
        view->flush_on_quit();
        stop = true;
        card.join();
        view.reset();
    }
};

PlayingWindow& playing_window() {
    return for_the_run<PlayingWindow>();
}

void BM_PlayingMainThreadCpu(benchmark::State& state) {
    PlayingWindow& player = playing_window();
    double percent = 0;
    for (auto _ : state) {
        percent = main_thread_share_percent(std::chrono::milliseconds(2000));
    }
    if (!player.ready || player.view->playback().status().state != PlaybackState::Playing) {
        state.SkipWithError("not playing");
    }
    at_most(state, percent, 5, "% of a core");
}
BENCHMARK(BM_PlayingMainThreadCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayingRepaintsOfThePage(benchmark::State& state) {
    playing_window();
    int paints = 0;
    for (auto _ : state) {
        const int before = PaintProbe::paints;
        QTest::qWait(1000);
        paints = PaintProbe::paints - before;
    }
    at_most(state, paints, 0, "page paints");
}
BENCHMARK(BM_PlayingRepaintsOfThePage)->Iterations(1)->Unit(benchmark::kMillisecond);

// That the cost above is a bar that follows the music, not a window that stopped drawing. The bar
// draws when its playhead reaches another pixel (four a second here) and when the time texts turn,
// once a second, so a second without a frame is a bar that stands still.
void BM_PlayingFramesOfTheBar(benchmark::State& state) {
    PlayingWindow& player = playing_window();
    int frames = 0;
    const auto connection =
        QObject::connect(&player.window->window(), &QQuickWindow::afterRendering, [&] { ++frames; });
    for (auto _ : state) {
        frames = 0;
        QTest::qWait(1000);
    }
    QObject::disconnect(connection);
    at_least(state, frames, 1, "fps");
}
BENCHMARK(BM_PlayingFramesOfTheBar)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench

#include "transport_bench.moc"
