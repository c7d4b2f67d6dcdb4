#pragma once

#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"

#include <functional>
#include <memory>

namespace vantor::test {

/// The main window over real controllers in a temporary home, with the fake sound device; `start`
/// may be called again to start the player anew in the same home.
class SettingsFixture {
  public:
    SettingsFixture();
    ~SettingsFixture();
    SettingsFixture(const SettingsFixture&) = delete;
    SettingsFixture& operator=(const SettingsFixture&) = delete;

    /// Signs in to `server_url` with the demo account when it is not empty, and shows the window.
    VantorView& start(const std::string& server_url = {});
    /// Drops the window and the root as a quit would.
    void stop();
    /// Opens the Settings page.
    void open_settings();

    QmlView& window() { return *window_; }
    VantorView& view() { return *view_; }
    QQuickItem* find(const QString& name) { return window_->find(name); }
    QString text_of(const QString& name);
    /// Scrolls the Settings page until the named item is in sight.
    void reveal(const QString& name);
    /// Reveals the named item, clicks it and lets the window catch up.
    void click(const QString& name);
    /// Lets events run until `done`, at most `timeout_ms` of real time.
    bool wait_for(const std::function<bool()>& done, int timeout_ms = 20000);
    /// Moves the clock past the save delay and runs the tick, so that due saves are written.
    void run_due_saves();

    TempHome home;
    ManualClock clock;
    Keychain keychain;
    std::shared_ptr<FakeAudio> device = std::make_shared<FakeAudio>();

  private:
    std::unique_ptr<VantorView> view_;
    std::unique_ptr<QmlView> window_;
};

}  // namespace vantor::test
