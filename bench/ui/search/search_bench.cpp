// The search page over the reference library's 100,000 tracks: the main thread's work for each
// keystroke in the search field, from the new query to the drawn frame, with the software renderer.

#include "target.hpp"
#include "ui/reference_root.hpp"

#include <QCoreApplication>

#include <chrono>

namespace vantor::bench {
namespace {

/// The root's window with one item of `type` over the whole of it, named "page", the root handed
/// to it as `view`; made once `query` is the current search, if any.
struct Window : ReferenceRoot {
    std::unique_ptr<test::QmlView> window;

    Window(const QString& query, const QByteArray& type, QSize size) {
        if (!query.isEmpty()) view->navigator().search_for(query);
        const QByteArray qml =
            "import QtQuick\nimport Vantor\nItem {\n    required property VantorView view\n"
            "    width: " +
            QByteArray::number(size.width()) + "\n    height: " + QByteArray::number(size.height()) +
            "\n    " + type + " { objectName: \"page\"; anchors.fill: parent; view: parent.view }\n}\n";
        window = std::make_unique<test::QmlView>(
            qml, QVariantMap{{"view", QVariant::fromValue<QObject*>(view.get())}}, size);
    }
    ~Window() { window.reset(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

struct Page : Window {
    Page() : Window(QStringLiteral("d"), "SearchPage", {1440, 900}) {}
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

/// The pages as the window shows them, the size of its page area, on the start page, with what
/// the window makes ahead after its first frame made.
struct Host : Window {
    Host() : Window({}, "PageHost", {1010, 620}) {
        QMetaObject::invokeMethod(window->find("page"), "prepare_search");
        QObject* search = window->find("search-page-host");
        while (search->property("item").value<QObject*>() == nullptr) window->settle();
        // And what follows it there, a turn of the event loop at a time.
        for (int round = 0; round < 40; ++round) window->settle();
    }
};

/// From the start page, the first letter of a word with many hits: the search page made for it,
/// its results filled in and the frame drawn; then the second letter, which finds nothing. The
/// times are the main thread's processor time, which other programs leave alone.
void TypeTheFirstLettersOfAWord(benchmark::State& state) {
    Host& h = for_the_run<Host>();
    std::vector<double> first;
    std::vector<double> second;
    for (auto _ : state) {
        double started = main_thread_cpu_ms();
        h.view->navigator().search_for(QStringLiteral("z"));
        h.window->draw_frame();
        first.push_back(main_thread_cpu_ms() - started);
        state.SetIterationTime(first.back() / 1e3);
        started = main_thread_cpu_ms();
        h.view->navigator().search_for(QStringLiteral("zq"));
        h.window->draw_frame();
        second.push_back(main_thread_cpu_ms() - started);
        state.PauseTiming();
        h.view->navigator().search_for(QString());
        h.window->settle();
        state.ResumeTiming();
    }
    at_most(state, percentile(first, 0.5), 30, "ms, median");
    beside(state, "the second letter, median ms", percentile(second, 0.5));
}
BENCHMARK(TypeTheFirstLettersOfAWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace vantor::bench
