#pragma once

#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/shell/theme_follower.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The player's whole main window over a server: a temporary HOME signed in as the demo account,
// fake sound output, the decoded covers, and the theme following the preferences as the player's does. The
// fixture owns its server and calls `start_view` with its address, then `show`.

namespace vantor::test {

template <typename Base = testing::Test>
class MainWindowTest : public Base {
  protected:
    /// Starts the root view signed in to `server_url`, and waits until both stages of its first
    /// sync are done: nothing of the sync lands under a test.
    void start_view(const std::string& server_url) {
        ensure_gui_application();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(save_config(config_path(), Config{server_url, "demo"}));
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
        ui::follow_appearance(view->appearance());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !view->library().library()->tracks.tracks.empty() && !view->sync().tracks_syncing();
            },
            30000));
        covers.follow(view->covers());
    }

    /// The main window, made anew at `size`.
    void show(QSize size = {1160, 760}) {
        window = std::make_unique<QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                           QVariantMap{{"view", QVariant::fromValue(view.get())},
                                                       {"art_cache", QVariant::fromValue(&covers)}},
                                           size);
        window->settle();
    }

    void TearDown() override {
        window.reset();
        if (view) view->flush_on_quit();
        view.reset();
    }

    TempHome home;
    ManualClock clock;
    Keychain keychain{"demo"};
    std::unique_ptr<VantorView> view;
    ui::ArtLru covers;  // the decoded covers, as the player's window has them
    std::unique_ptr<QmlView> window;
};

}  // namespace vantor::test
