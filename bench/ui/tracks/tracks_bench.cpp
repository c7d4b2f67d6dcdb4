// The Tracks page over the reference library's 100,000 tracks: the main thread's work for each
// frame of a scroll, and for each keystroke of the filter, drawn with the software renderer.

#include "target.hpp"
#include "ui/reference_root.hpp"
#include "ui/tracks/tracks_page_model.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace vantor::bench {
namespace {

struct Page : ReferenceRoot {
    std::unique_ptr<test::QmlView> window;

    Page() {
        window = std::make_unique<test::QmlView>(
            R"(
            import QtQuick
            import Vantor
            Item {
                required property VantorView view
                width: 1440
                height: 900
                TracksPage { objectName: "page"; anchors.fill: parent; view: parent.view }
            }
        )",
            QVariantMap{{"view", QVariant::fromValue<QObject*>(view.get())}}, QSize(1440, 900));
    }

    ~Page() { window.reset(); }

    ui::TracksPageModel& model() {
        return *window->find("page")->property("model").value<ui::TracksPageModel*>();
    }

    void draw() { window->draw_frame(); }
};

Page& page() {
    return for_the_run<Page>();
}

/// A steady scroll of about three rows a frame down the whole table, and the 99th percentile of
/// the frames.
void ScrollTheTracksTable(benchmark::State& state) {
    Page& p = page();
    QQuickItem* list = p.window->find("tracks");
    ScrollFrames frames(p.window->window());
    double y = 0;
    for (auto _ : state) {
        frames.begin();
        y += 100;
        if (y > list->property("contentHeight").toDouble() - list->height()) y = 0;
        list->setProperty("contentY", y);
        p.draw();
        state.SetIterationTime(frames.end() / 1000);
    }
    frames.report(state, 8);
}
BENCHMARK(ScrollTheTracksTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

/// Typing "deep hou" and taking it back, one key at a time: the rows, their widths and the frame.
void FilterTheTracksTable(benchmark::State& state) {
    Page& p = page();
    const QString typed = QStringLiteral("deep hou");
    std::size_t step = 0;
    for (auto _ : state) {
        const auto at = static_cast<qsizetype>(step++ % (2 * typed.size()));
        const qsizetype length = at < typed.size() ? at + 1 : 2 * typed.size() - at - 1;
        const auto started = std::chrono::steady_clock::now();
        p.model().set_filter(typed.left(length));
        p.draw();
        state.SetIterationTime(milliseconds_since(started) / 1000);
    }
    target_ms(state, 50);
}
BENCHMARK(FilterTheTracksTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48);

}  // namespace
}  // namespace vantor::bench
