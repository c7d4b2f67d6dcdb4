// The whole window over the reference library's 100,000 tracks: a keystroke in the command palette
// until its rows are drawn, and the queue drawer opening on a queue of 20,000 entries, both drawn
// with the software renderer.

#include "app/queue_entry.hpp"
#include "app/vantor_view.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>

namespace vantor::bench {
namespace {

class NoKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view) override { return fail_with("none"); }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

struct Window {
    test::TempHome home;
    test::ManualClock clock;
    NoKeychain keychain;
    std::unique_ptr<VantorView> view;
    std::unique_ptr<test::QmlView> window;

    Window() {
        test::ensure_gui_application();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
        test::ReferenceLibrary reference = test::make_reference_library();
        view->library().install_albums(
            std::make_shared<const std::vector<Album>>(std::move(reference.albums)));
        view->library().install_tracks(
            std::make_shared<const std::vector<Track>>(std::move(reference.tracks)));
        while (view->library().library()->tracks.tracks.size() < 100'000) QCoreApplication::processEvents();
        window = std::make_unique<test::QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                                 QVariantMap{{"view", QVariant::fromValue(view.get())}},
                                                 QSize(1440, 900));
    }

    ~Window() {
        window.reset();
        view->flush_on_quit();
    }

    /// Lets the change take effect and draws the frame it makes, as the window's own render loop does.
    void draw() {
        QCoreApplication::sendPostedEvents();
        QQuickWindow& shown = window->window();
        shown.update();
        QEvent frame(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&shown, &frame);
    }
};

Window& shown_window() {
    static Window made;
    return made;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
