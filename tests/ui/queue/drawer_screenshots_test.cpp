#include "app/queue_entry.hpp"
#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/shell/theme_follower.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gmock/gmock.h>

// The drawer and the palette over the demo library, in a dark and a light scheme, saved as
// screenshots for a look by eye.

namespace vantor::test {
namespace {

TEST(DrawerScreenshots, QueueHistoryAndPaletteInADarkAndALightScheme) {
    ensure_gui_application();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TempHome folder;
    StandIn server({"--demo", (folder.path() / "demo").string(), "--demo-albums", "4"});
    TempHome home;
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    ManualClock clock;
    Keychain keychain{"demo"};
    VantorView view(Platform{clock, std::make_shared<FakeAudio>(), keychain});
    ui::follow_appearance(view.appearance());
    // The queue is built from the track index, so it has to be filled first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.library().library()->tracks.tracks.empty(); }, 60000));
    QmlView window("import Vantor\nMain { anchors.fill: parent }",
                   QVariantMap{{"view", QVariant::fromValue(&view)}}, QSize(1160, 760));
    const auto library = view.library().library();
    std::vector<QueueItem> items;
    for (const Track& track : library->tracks.tracks)
        items.push_back(queue_item_from_entry(library->library, track));
    // Indexes count from 0, so playback starts at the second track.
    view.playback().play_items(items, 1, false);
    view.navigator().toggle_queue();
    // The covers arrive from the server.
    QTest::qWait(1500);
    window.settle();
    for (const auto& [scheme, name] :
         {std::pair{ColorScheme::PlainDark, "dark"}, {ColorScheme::PlainLight, "light"}}) {
        view.preferences().set_scheme(static_cast<int>(scheme));
        window.settle();
        window.hover("queue-row-2");
        window.save_screenshot(fmt::format("drawer-queue-{}", name));
        window.click("q-tab-hist");
        window.settle();
        window.save_screenshot(fmt::format("drawer-history-{}", name));
        // Back to the queue tab, which the next pass photographs first.
        window.click("q-tab-next");
        window.key(Qt::Key_K, Qt::ControlModifier);
        window.settle();
        window.type_text("a");
        QTest::qWait(500);
        window.settle();
        window.save_screenshot(fmt::format("palette-{}", name));
        // An open palette would cover the drawer in the next scheme's pictures.
        window.key(Qt::Key_Escape);
        window.settle();
    }
    view.flush_on_quit();
}

}  // namespace
}  // namespace vantor::test
