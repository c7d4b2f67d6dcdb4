#pragma once

#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/kit/art_lru.hpp"

#include <QQuickItem>

#include <atomic>
#include <memory>
#include <thread>

namespace vantor::test {

/// Pulls the fake device at about real time, as a sound card would.
class SoundCard {
  public:
    explicit SoundCard(FakeAudio& device);
    ~SoundCard();
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// The bar over a real root in a temporary home, in a window of its own: `start` builds the root
/// (signed in when a server is named) and `show` puts the bar at the bottom of a window.
class BarFixture {
  public:
    BarFixture();
    ~BarFixture();
    BarFixture(const BarFixture&) = delete;
    BarFixture& operator=(const BarFixture&) = delete;

    /// Signs in to `server_url` with the demo account when it is not empty.
    VantorView& start(const std::string& server_url = {});
    QmlView& show(int width = 1200, int height = 240);

    QQuickItem* find(const QString& name) { return window_->find(name); }
    QVariant model(const char* property);
    /// Lets the root's tick run until `done`, at most `timeout_ms` of real time.
    bool wait_for(const std::function<bool()>& done, int timeout_ms = 20000);

    TempHome home;
    ManualClock clock;
    Keychain keychain;
    std::shared_ptr<FakeAudio> device = std::make_shared<FakeAudio>();
    std::unique_ptr<VantorView> view;
    std::unique_ptr<ui::ArtLru> art = std::make_unique<ui::ArtLru>();
    std::unique_ptr<QmlView> window_;
    std::unique_ptr<SoundCard> card;
};

}  // namespace vantor::test
