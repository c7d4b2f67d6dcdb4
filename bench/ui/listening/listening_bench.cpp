// What the listening page costs while music plays with synced lyrics on screen: the scrubber
// follows the position and the lit line moves, and the main thread, which also draws with the
// software renderer, stays nearly idle.

#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/reference_root.hpp"

#include <QTest>

#include <fmt/format.h>

#include <atomic>
#include <thread>

namespace vantor::bench {
namespace {

/// Sixty synced lines, a second and a half apart.
std::string synced_lyrics() {
    std::string lines;
    for (int i = 0; i < 60; ++i) {
        if (i > 0) lines += ",";
        // Doubled braces come out of fmt as single ones. The finished text goes into the envelope
        // as an argument, so its own braces are not parsed again.
        lines += fmt::format(R"({{"start":{},"value":"line {} of the song, sung along"}})", i * 1500, i + 1);
    }
    return fmt::format(
        R"({{"status":"ok","lyricsList":{{"structuredLyrics":[{{"synced":true,"line":[{}]}}]}}}})", lines);
}

/// The page in a window of 1280 × 800, on its Lyrics tab, playing a long track.
struct ListeningWindow {
    test::TempHome home;
    test::StandIn server{{"--reference", "2:4:1"}};
    test::ManualClock clock;
    test::Keychain keychain{"demo"};
    std::shared_ptr<test::FakeAudio> device = std::make_shared<test::FakeAudio>();
    // Atomic because the main thread sets it while the card thread reads it.
    std::atomic<bool> stop{false};
    std::unique_ptr<VantorView> view;
    std::unique_ptr<ui::ArtLru> art;
    std::unique_ptr<test::QmlView> window;
    std::thread card;
    bool ready = false;

    ListeningWindow() {
        test::ensure_gui_application();
        (void)save_config(config_path(), Config{server.url(), "demo"});
        // The answer is in place before the view exists, so no lyrics request can come ahead of
        // it.
        server.answer_subsonic("/rest/getLyricsBySongId", synced_lyrics());
        const Path file = home / "long.flac";
        test::encode(test::sine(220, 120), file);
        view = std::make_unique<VantorView>(Platform{clock, device, keychain});
        // Stands in for the hardware by pulling 441 frames, then sleeping 10 ms: at most 44,100 a
        // second, a little less in practice because the render time adds to the sleep. The thread
        // holds `this`, so the object must stay at its address until the join.
        card = std::thread([this] {
            while (!stop) {
                device->render(441);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        (void)QTest::qWaitFor([&] { return view->session().subsonic_client().has_value(); }, 20000);
        art = std::make_unique<ui::ArtLru>();
        window = std::make_unique<test::QmlView>(R"(
            import QtQuick
            import Vantor
            Item {
                id: root
                anchors.fill: parent
                required property VantorView view
                required property ArtLru art_cache
                ListeningPage {
                    objectName: "page"
                    anchors.fill: parent
                    view: root.view
                    art_cache: root.art_cache
                }
            }
        )",
                                                 QVariantMap{{"view", QVariant::fromValue(view.get())},
                                                             {"art_cache", QVariant::fromValue(art.get())}},
                                                 QSize(1280, 800));
        art->attach(window->window());
        view->navigator().set_listening_tab(2);
        // The id must match the `track_id` queued below, and the file is registered before
        // playback asks for it.
        view->playback().set_kept_files({{"long", file}});
        view->playback().play_items({QueueItem{.track_id = "long",
                                               .title = "A Long Track",
                                               .artist = "Someone",
                                               .duration_secs = 120,
                                               .suffix = "flac"}},
                                    0, false);
        // A timeout leaves `ready` false instead of stopping the set-up, and the benchmark reports
        // it later.
        ready = QTest::qWaitFor(
            [&] {
                return view->playback().status().state == PlaybackState::Playing &&
                       view->playback_clock().peaks_track_id().has_value() && lyrics_shown();
            },
            20000);
        window->settle();
    }

    /// Synced lines, one of them lit.
    bool lyrics_shown() {
        // The wait above polls this, so a missing page or model counts as not shown yet.
        const auto* page = window->root().findChild<QObject*>(QStringLiteral("page"));
        const QObject* model = page != nullptr ? page->property("model").value<QObject*>() : nullptr;
        return model != nullptr && model->property("lyrics_state").toInt() == 2 &&
               model->property("current_line").toInt() >= 0;
    }

    // The order matters: the window goes first, since its QML refers to both the view and the art
    // cache. The card keeps pulling sound during the flush, and is joined before the members go,
    // because destroying a joinable thread ends the process.
    ~ListeningWindow() {
        window.reset();
        view->flush_on_quit();
        stop = true;
        card.join();
        view.reset();
    }
};

// Both benchmarks share this window, so the track plays on from one to the next.
ListeningWindow& listening_window() {
    return for_the_run<ListeningWindow>();
}

void BM_ListeningWithSyncedLyricsMainThreadCpu(benchmark::State& state) {
    ListeningWindow& player = listening_window();
    double percent = 0;
    for (auto _ : state) {
        // Over this 3 second sample, the limit of 8 % comes to 240 ms of processor time.
        percent = main_thread_share_percent(std::chrono::milliseconds(3000));
    }
    if (!player.ready) state.SkipWithError("the lyrics never showed");
    // `ready` only covers the start; this catches playback that ended during the sample.
    if (player.view->playback().status().state != PlaybackState::Playing) state.SkipWithError("not playing");
    at_most(state, percent, 8, "% of a core");
}
BENCHMARK(BM_ListeningWithSyncedLyricsMainThreadCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// That the cost above is a page that follows the music, not one that stopped drawing.
void BM_ListeningFramesWhilePlaying(benchmark::State& state) {
    ListeningWindow& player = listening_window();
    int frames = 0;
    const auto connection =
        QObject::connect(&player.window->window(), &QQuickWindow::afterRendering, [&] { ++frames; });
    for (auto _ : state) {
        // Reset so that the count covers just the one second wait, which makes it frames per
        // second directly. The wait runs the event loop, so the page can go on drawing.
        frames = 0;
        QTest::qWait(1000);
    }
    // The window outlives this call, and a connection left behind would write to a local that is
    // gone.
    QObject::disconnect(connection);
    at_least(state, frames, 10, "fps");
}
BENCHMARK(BM_ListeningFramesWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
