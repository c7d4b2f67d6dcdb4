/*
 * Builds the player's view and window for a test, offers helpers that find, scroll to and click
 * items by name, and takes both down again. The home, clock, keychain and device are members that
 * outlive the view, so a second start sees what the first one stored. Everything except start and
 * stop works through the view or window without a null check, so start has to come first.
 */
#include "settings_fixture.hpp"

#include "library/config.hpp"
#include "ui/shell/theme_follower.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace vantor::test {

SettingsFixture::SettingsFixture() {
    ensure_gui_application();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

SettingsFixture::~SettingsFixture() {
    stop();
}

VantorView& SettingsFixture::start(const std::string& server_url) {
    // On a restart the earlier view gets its quit flush before the new one is built.
    stop();
    // With no address the stored config and password stay as they are, so a restart signs in with
    // whatever was saved last.
    if (!server_url.empty()) {
        EXPECT_TRUE(keychain.store_password("demo", "demo"));
        EXPECT_TRUE(save_config(config_path(), Config{server_url, "demo"}));
    }
    view_ = std::make_unique<VantorView>(Platform{clock, device, keychain});
    ui::follow_appearance(view_->appearance());
    window_ =
        std::make_unique<QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                  QVariantMap{{"view", QVariant::fromValue(view_.get())}}, QSize(1160, 900));
    // A first start without a server asks for one; these tests open the page themselves.
    view_->navigator().close_server_setup();
    window_->settle();
    return *view_;
}

void SettingsFixture::stop() {
    // The window's "view" property is a raw pointer to the view, so the window goes first.
    window_.reset();
    if (view_) view_->flush_on_quit();
    view_.reset();
}

void SettingsFixture::open_settings() {
    view_->navigator().toggle_settings();
    window_->settle();
}

QString SettingsFixture::text_of(const QString& name) {
    const QQuickItem* item = find(name);
    // A missing item reads as an empty string, just like one without text.
    if (item == nullptr) return {};
    const QVariant label = item->property("label");
    return label.isValid() ? label.toString() : item->property("text").toString();
}

void SettingsFixture::reveal(const QString& name) {
    QQuickItem* item = find(name);
    QQuickItem* page = find("settings-scroll");
    if (item == nullptr || page == nullptr) return;
    auto* content = page->property("contentItem").value<QQuickItem*>();
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double most = std::max(0.0, page->property("contentHeight").toDouble() - page->height());
    // Puts the item a third of the way down where possible. With a page 900 high and content 2000
    // high, most is 1100: an item at 1500 gives 1200 and is held to 1100, one at 200 gives -100
    // and is held to 0.
    page->setProperty("contentY", std::clamp(top - page->height() / 3, 0.0, most));
    window_->settle();
}

void SettingsFixture::click(const QString& name) {
    reveal(name);
    window_->click(name);
    window_->settle();
}

bool SettingsFixture::wait_for(const std::function<bool()>& done, int timeout_ms) {
    return QTest::qWaitFor(done, timeout_ms);
}

void SettingsFixture::run_due_saves() {
    clock.advance(std::chrono::seconds(1));
    view_->tick();
    // Flushing after the tick lets a caller read the file straight away.
    view_->saver().flush_on_quit();
}

}  // namespace vantor::test
