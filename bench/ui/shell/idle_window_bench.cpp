// The main window left alone, with nothing playing: it draws no frames and the process sleeps.

#include "support/library/memory_keychain.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"
#include "ui/shell/main_window.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

namespace vantor::bench {
namespace {

/// Runs the event loop for `ms`, as the program's own would.
void run_for_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The whole player in its window, in a home of its own, drawn by the software renderer offscreen.
struct IdlePlayer {
    test::TempHome home;
    test::MemoryKeychain keychain;
    std::unique_ptr<VantorView> view;
    std::unique_ptr<ui::MainWindow> window;
    int frames = 0;

    IdlePlayer() {
        view = std::make_unique<VantorView>(
            Platform{system_clock(), std::make_shared<test::FakeAudio>(), keychain});
        window = std::make_unique<ui::MainWindow>(*view);
        QObject::connect(&window->window(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        window->show();
        // Let the first frames and the start's background work settle.
        run_for_ms(1500);
    }
};

IdlePlayer& idle_player() {
    static int argc = 1;
    static char name[] = "shell_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return new QGuiApplication(argc, argv);
    }();
    static_cast<void>(application);
    return for_the_run<IdlePlayer>();
}

constexpr int watched_ms = 4000;

void FramesDrawnWhileIdle(benchmark::State& state) {
    IdlePlayer& player = idle_player();
    int frames = 0;
    for (auto _ : state) {
        const int before = player.frames;
        run_for_ms(watched_ms);
        frames = player.frames - before;
    }
    at_most(state, frames, 0, "frames");
}
BENCHMARK(FramesDrawnWhileIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

void CpuWhileIdle(benchmark::State& state) {
    idle_player();
    double percent = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double before = process_cpu_seconds();
        run_for_ms(watched_ms);
        percent = (process_cpu_seconds() - before) / (static_cast<double>(wall.elapsed()) / 1000) * 100;
    }
    at_most(state, percent, 0.5, "% of a core");
}
BENCHMARK(CpuWhileIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
