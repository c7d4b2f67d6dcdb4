// The Tracks page over the reference library's 100,000 tracks: the main thread's work for each
// frame of a scroll, and for each keystroke of the filter, drawn with the software renderer.

#include "app/vantor_view.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/tracks/tracks_page_model.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace vantor::bench {
namespace {

class NoKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view) override { return fail_with("none"); }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

struct Page {
    test::TempHome home;
    test::ManualClock clock;
    NoKeychain keychain;
    std::unique_ptr<VantorView> view;
    std::unique_ptr<test::QmlView> window;

    Page() {
        test::ensure_gui_application();
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
        test::ReferenceLibrary reference = test::make_reference_library();
        view->library().install_albums(
            std::make_shared<const std::vector<Album>>(std::move(reference.albums)));
        view->library().install_tracks(
            std::make_shared<const std::vector<Track>>(std::move(reference.tracks)));
        while (view->library().library()->tracks.tracks.size() < 100'000) QCoreApplication::processEvents();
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

    ~Page() {
        window.reset();
        view->flush_on_quit();
    }

    ui::TracksPageModel& model() {
        return *window->find("page")->property("model").value<ui::TracksPageModel*>();
    }

    /// Lets the change take effect and draws the frame it makes, as the window's own render loop
    /// does, without waiting for the next vertical blank.
    void draw() {
        QCoreApplication::sendPostedEvents();
        QQuickWindow& shown = window->window();
        shown.update();
        QEvent frame(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&shown, &frame);
    }
};

Page& page() {
    static Page made;
    return made;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

/// A steady scroll of about three rows a frame down the whole table, and the 99th percentile of
/// the frames.
void ScrollTheTracksTable(benchmark::State& state) {
    Page& p = page();
    QQuickItem* list = p.window->find("tracks");
    std::vector<double> frames;
    double y = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        y += 100;
        if (y > list->property("contentHeight").toDouble() - list->height()) y = 0;
        list->setProperty("contentY", y);
        p.draw();
        const double ms = milliseconds_since(started);
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    at_most(state, percentile(frames, 0.99), 8, "ms at the 99th percentile");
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
