#pragma once

#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"

#include <QTest>

#include <gtest/gtest.h>

// A page test's root view: a temporary HOME signed in to the stand-in server, fake sound output,
// and a window of real QML over that root. `start` waits until the library's tracks are in.
// The QML document's root takes the view as its required property `view`.

namespace vantor::test {

class RootViewTest : public testing::Test {
  protected:
    explicit RootViewTest(QByteArray qml, QSize size, std::vector<std::string> server_arguments)
        : server_arguments(std::move(server_arguments)), qml_(std::move(qml)), size_(size) {}

    void SetUp() override {
        ensure_gui_application();
        server = std::make_unique<StandIn>(server_arguments);
        ASSERT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
        start();
    }

    void start() {
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !view->library().library()->tracks.tracks.empty(); }, 20000));
        QVariantMap properties = window_properties;
        properties.insert("view", QVariant::fromValue<QObject*>(view.get()));
        window = std::make_unique<QmlView>(qml_, properties, size_);
        window->settle();
    }

    void stop() {
        window.reset();
        view->flush_on_quit();
        view.reset();
    }

    const LoadedLibrary& library() const { return *view->library().library(); }

    /// What the stand-in server starts with; a fixture may change it before `SetUp`.
    std::vector<std::string> server_arguments;
    /// Further required properties of the QML document's root.
    QVariantMap window_properties;

  private:
    class DemoKeychain final : public PasswordStore {
      public:
        Result<std::string> password(std::string_view) override { return std::string("demo"); }
        Result<void> store_password(std::string_view, std::string_view) override { return {}; }
    };

    QByteArray qml_;
    QSize size_;

  protected:
    TempHome home;
    std::unique_ptr<StandIn> server;
    ManualClock clock;
    DemoKeychain keychain;
    std::unique_ptr<VantorView> view;
    std::unique_ptr<QmlView> window;
};

}  // namespace vantor::test
