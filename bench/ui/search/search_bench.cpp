// The search page over the reference library's 100,000 tracks: the main thread's work for each
// keystroke in the search field, from the new query to the drawn frame, with the software renderer.

#include "app/vantor_view.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"

#include <QCoreApplication>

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

    ~Page() {
        window.reset();
        view->flush_on_quit();
    }

    /// Lets the change take effect and draws the frame it makes.
    void draw() {
        QCoreApplication::sendPostedEvents();
        QQuickWindow& shown = window->window();
        shown.update();
        QEvent frame(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&shown, &frame);
    }
};

/// Typing "deep hou" and taking it back down to its first letter, one key at a time.
void TypeIntoTheSearchField(benchmark::State& state) {
    static Page p;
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
