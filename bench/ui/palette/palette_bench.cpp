// The whole window over the reference library's 100,000 tracks: a keystroke in the command palette
// until its rows are drawn, and the queue drawer opening on a queue of 20,000 entries, both drawn
// with the software renderer.

#include "app/queue_entry.hpp"
#include "target.hpp"
#include "ui/reference_root.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>

namespace vantor::bench {
namespace {

struct Window : ReferenceRoot {
    std::unique_ptr<test::QmlView> window;

    Window() {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<test::QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                                 QVariantMap{{"view", QVariant::fromValue(view.get())}},
                                                 QSize(1440, 900));
    }

    ~Window() { window.reset(); }

    void draw() { window->draw_frame(); }
};

Window& shown_window() {
    return for_the_run<Window>();
}

/// Typing "deep hou" into the palette and taking it back, one key at a time: every key a new text,
/// so every key scans the tracks.
void TypeIntoThePalette(benchmark::State& state) {
    Window& w = shown_window();
    if (!w.view->navigator().palette_open()) w.view->navigator().toggle_palette();
    w.draw();
    QQuickItem* input = w.window->find("palette-input");
    const QString typed = QStringLiteral("deep hou");
    std::size_t step = 0;
    for (auto _ : state) {
        const auto at = static_cast<qsizetype>(step++ % (2 * typed.size()));
        const qsizetype length = at < typed.size() ? at + 1 : 2 * typed.size() - at - 1;
        const auto started = std::chrono::steady_clock::now();
        input->setProperty("text", typed.left(length));
        w.draw();
        state.SetIterationTime(milliseconds_since(started) / 1000);
    }
    w.view->navigator().close_palette();
    target_ms(state, 30);
}
BENCHMARK(TypeIntoThePalette)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48);

/// Opening the drawer over a queue of 20,000 entries, to its first frame.
void OpenTheDrawerOnALongQueue(benchmark::State& state) {
    Window& w = shown_window();
    const auto library = w.view->library().library();
    std::vector<QueueItem> items;
    for (std::size_t i = 0; i < 20'000; ++i) {
        items.push_back(queue_item_from_entry(library->library, library->tracks.tracks[i * 5]));
    }
    w.view->playback().play_items(std::move(items), 0, false);
    w.draw();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        w.view->navigator().toggle_queue();
        w.draw();
        state.SetIterationTime(milliseconds_since(started) / 1000);
        w.view->navigator().toggle_queue();
        w.draw();
    }
    target_ms(state, 50);
}
BENCHMARK(OpenTheDrawerOnALongQueue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vantor::bench
