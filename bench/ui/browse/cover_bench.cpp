// Covers of the album grid over the reference library while it scrolls past 5,000 of them: which
// covers are asked of the server on the way, and how much anonymous memory the window then holds.

#include "base/files.hpp"
#include "support/server/standin.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/reference_root.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>

#include <malloc.h>

#include <algorithm>
#include <cmath>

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

constexpr std::size_t covers_to_pass = 5000;

/// The album grid of the reference library in a window of its own, its covers decoded as drawn.
struct Grid {
    ReferenceRoot root;
    ui::ArtLru covers;
    std::unique_ptr<test::QmlView> window;
    QQuickItem* list = nullptr;

    Grid() { root.view->navigator().open_sidebar_entry(0); }

    void show() {
        window = std::make_unique<test::QmlView>(
            page_qml,
            QVariantMap{{"view", QVariant::fromValue<QObject*>(root.view.get())},
                        {"art_cache", QVariant::fromValue<QObject*>(&covers)}},
            QSize(1440, 900));
        covers.attach(window->window());
        list = window->root().findChild<QQuickItem*>("browse-grid");
        while (list->property("count").toInt() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->draw_frame();
    }

    ~Grid() { window.reset(); }

    int columns() const {
        return window->root().findChild<QObject*>("browse-model")->property("columns").toInt();
    }
    /// One row of cards: the list is made of them alone while nothing is grouped or open.
    double row_px() const {
        return list->property("contentHeight").toDouble() / list->property("count").toDouble();
    }

    /// Covers above the viewport's bottom edge so far, and those within a screen under it.
    std::size_t covers_passed() const {
        const double bottom = list->property("contentY").toDouble() + list->height();
        return static_cast<std::size_t>(std::ceil(bottom / row_px())) * static_cast<std::size_t>(columns());
    }
    std::size_t covers_near() const {
        const double below = list->property("contentY").toDouble() + 2 * list->height();
        return static_cast<std::size_t>(std::ceil(below / row_px())) * static_cast<std::size_t>(columns());
    }

    /// One frame 100 px further down, and what the window's event loop does between two frames:
    /// the decodes that finished are taken in, and the rows scrolled away are deleted.
    void step() {
        list->setProperty("contentY", list->property("contentY").toDouble() + 100);
        window->draw_frame();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

/// Scrolls past 5,000 covers with every cover still to be fetched: the server is asked only for the
/// covers that came within a screen of the viewport.
void CoversAreAskedForOnlyNearTheViewport(benchmark::State& state) {
    const test::StandIn server;
    Grid grid;
    grid.root.view->session().set_subsonic_client(SubsonicClient{server.url(), "demo", "salt", "token"});
    grid.show();
    std::size_t asked = 0;
    std::size_t near = 0;
    for (auto _ : state) {
        while (grid.covers_passed() < covers_to_pass) grid.step();
        grid.root.view->covers().wait_for_idle();
        QCoreApplication::processEvents();
        asked = server.requests_to("/rest/getCoverArt").size();
        near = grid.covers_near();
    }
    at_most(state, static_cast<double>(asked), static_cast<double>(near),
            "covers asked, of those a screen near");
}
BENCHMARK(CoversAreAskedForOnlyNearTheViewport)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A cover as a server sends it: a 300 px JPEG with some detail in it.
QByteArray cover_bytes() {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 300; i += 10)
        for (int j = 0; j < 300; j += 10)
            painter.fillRect(i, j, 10, 10, QColor::fromHsv((i * 7 + j * 3) % 360, 160, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct MemoryFigures {
    double halfway_mb = 0;
    double end_mb = 0;
};

/// Scrolls past 5,000 covers that are all on disk, each decoded as it comes into view, and takes
/// the anonymous memory halfway and at the end.
MemoryFigures scroll_past_covers_on_disk() {
    Grid grid;
    const QByteArray bytes = cover_bytes();
    for (const Album& album : grid.root.view->library().library()->library.albums)
        (void)save_file(grid.root.view->covers().cache().file_path(album.id, 300),
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    grid.show();
    // What the process holds in use: the allocator first gives back what earlier runs freed.
    const auto in_use_mb = [] {
        malloc_trim(0);
        return anonymous_memory_mb();
    };
    MemoryFigures figures;
    while (grid.covers_passed() < covers_to_pass / 2) grid.step();
    figures.halfway_mb = in_use_mb();
    while (grid.covers_passed() < covers_to_pass) grid.step();
    figures.end_mb = in_use_mb();
    return figures;
}

void AnonymousMemoryAfterScrollingPast5000Covers(benchmark::State& state) {
    MemoryFigures figures;
    for (auto _ : state) figures = scroll_past_covers_on_disk();
    at_most(state, figures.end_mb, 300, "MB anonymous");
}
BENCHMARK(AnonymousMemoryAfterScrollingPast5000Covers)->Unit(benchmark::kMillisecond)->Iterations(1);

/// What the second 2,500 covers added to the anonymous memory: nothing that stays.
void AnonymousMemoryGrowthOverTheLast2500Covers(benchmark::State& state) {
    MemoryFigures figures;
    for (auto _ : state) figures = scroll_past_covers_on_disk();
    at_most(state, figures.end_mb - figures.halfway_mb, 10, "MB more");
}
BENCHMARK(AnonymousMemoryGrowthOverTheLast2500Covers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantor::bench
