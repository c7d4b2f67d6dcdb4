// The search page over the reference library's 100,000 tracks: the main thread's work for each
// keystroke in the search field, from the new query to the drawn frame, with the software renderer.

#include "target.hpp"
#include "ui/reference_root.hpp"

#include <QCoreApplication>

#include <chrono>

namespace vantor::bench {
namespace {

struct Page : ReferenceRoot {
    std::unique_ptr<test::QmlView> window;

    Page() {
        view->navigator().search_for(QStringLiteral("d"));
        window = std::make_unique<test::QmlView>(
            R"(
            import QtQuick
            import Vantor
            Item {
                required property VantorView view
                width: 1440
                height: 900
                SearchPage { objectName: "page"; anchors.fill: parent; view: parent.view }
            }
        )",
            QVariantMap{{"view", QVariant::fromValue<QObject*>(view.get())}}, QSize(1440, 900));
    }

    ~Page() { window.reset(); }

    void draw() { window->draw_frame(); }
};

/// Typing "deep hou" and taking it back down to its first letter, one key at a time.
void TypeIntoTheSearchField(benchmark::State& state) {
    Page& p = for_the_run<Page>();
    const QString typed = QStringLiteral("deep hou");
    const qsizetype longest = typed.size();
    std::size_t step = 0;
    for (auto _ : state) {
        const auto at = static_cast<qsizetype>(step++ % (2 * (longest - 1)));
        const qsizetype length = at < longest - 1 ? at + 2 : 2 * longest - at - 2;
        const auto started = std::chrono::steady_clock::now();
        p.view->navigator().search_for(typed.left(length));
        p.draw();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    target_ms(state, 30);
}
BENCHMARK(TypeIntoTheSearchField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(56);

}  // namespace
}  // namespace vantor::bench
