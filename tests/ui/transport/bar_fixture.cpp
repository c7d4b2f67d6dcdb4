/*
 * Builds the setting for the bar tests: a view over a fake audio device, a thread that keeps
 * pulling that device, and a QML window holding the bar. `start` comes first, since `show` hands
 * the view's pointer to QML, and `model` and `find` need the window that `show` makes.
 */
#include "bar_fixture.hpp"

#include "library/config.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace vantor::test {

// `stop_` is declared before `thread_`, so the flag is initialised before the thread first reads
// it. The device must outlive this object.
SoundCard::SoundCard(FakeAudio& device)
    : thread_([this, &device] {
          while (!stop_.load()) {
              device.render(256);
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
      }) {}

SoundCard::~SoundCard() {
    stop_ = true;
    thread_.join();
}

BarFixture::BarFixture() {
    ensure_gui_application();
}

// The window goes first because its QML holds raw pointers to the view and the art cache. The card
// still pulls the device during the flush, and its thread is joined before the view goes.
BarFixture::~BarFixture() {
    window_.reset();
    if (view) view->flush_on_quit();
    card.reset();
    view.reset();
}

VantorView& BarFixture::start(const std::string& server_url) {
    if (!server_url.empty()) {
        EXPECT_TRUE(keychain.store_password("demo", "demo"));
        EXPECT_TRUE(save_config(config_path(), Config{server_url, "demo"}));
    }
    view = std::make_unique<VantorView>(Platform{clock, device, keychain});
    card = std::make_unique<SoundCard>(*device);
    return *view;
}

QmlView& BarFixture::show(int width, int height) {
    window_ = std::make_unique<QmlView>(
        R"(
        import QtQuick
        import Vantor
        Item {
            id: root
            anchors.fill: parent
            required property VantorView view
            required property ArtLru art_cache
            property int queue_toggles: 0
            property var last_target
            NowPlayingBar {
                objectName: "bar"
                view: root.view
                art_cache: root.art_cache
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                onToggle_queue: root.queue_toggles++
                onNavigate: target => root.last_target = target
            }
        }
    )",
        QVariantMap{{"view", QVariant::fromValue(view.get())}, {"art_cache", QVariant::fromValue(art.get())}},
        QSize(width, height));
    art->attach(window_->window());
    return *window_;
}

QVariant BarFixture::model(const char* property) {
    return find("bar")->property("model").value<QObject*>()->property(property);
}

// qWaitFor handles events between its checks, so timers and queued signals keep running. It gives
// false when the time runs out.
bool BarFixture::wait_for(const std::function<bool()>& done, int timeout_ms) {
    return QTest::qWaitFor(done, timeout_ms);
}

}  // namespace vantor::test
