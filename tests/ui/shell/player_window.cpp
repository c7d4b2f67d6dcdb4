/*
 * Builds the player and its QML window for a test and takes them down again. `open` makes the view
 * from the fixture's clock and keychain, then the window over it; the lookups read that window, so
 * they need `open` first.
 */
#include "player_window.hpp"

#include "ui/shell/theme_follower.hpp"

#include <QGuiApplication>

namespace vantor::test {

PlayerWindow::PlayerWindow() {
    ensure_gui_application();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

PlayerWindow::~PlayerWindow() {
    close();
}

void PlayerWindow::open() {
    // Without this, the new view would be built while the old one still ran in the same home.
    close();
    view_ = std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
    ui::follow_appearance(view_->appearance());
    qml_ =
        std::make_unique<QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                  QVariantMap{{"view", QVariant::fromValue(view_.get())}}, QSize(1160, 760));
}

void PlayerWindow::close() {
    // The QML holds a bare pointer to the view, so it goes first.
    qml_.reset();
    view_.reset();
}

ui::KeyDispatcher& PlayerWindow::dispatcher() {
    return *qml_->root().property("dispatcher").value<ui::KeyDispatcher*>();
}

bool PlayerWindow::shown(const QString& object_name) {
    // A closed dialog is not made.
    const QQuickItem* item = qml_->find_if_made(object_name);
    return item != nullptr && item->isVisible();
}

QString PlayerWindow::text_of(const QString& object_name) {
    const QQuickItem* item = qml_->find(object_name);
    return item != nullptr ? item->property("text").toString() : QString();
}

}  // namespace vantor::test
