#include "ui/shell/main_window.hpp"

#include "ui/kit/kit_module.hpp"
#include "ui/shell/theme_follower.hpp"
#include "ui/theme/cover_accent.hpp"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QUrl>

namespace vantor::ui {

QRect main_window_bounds(std::optional<QRect> display) {
    const QSize wanted(1160, 760);
    if (!display) return {QPoint(0, 0), wanted};
    const QSize size = wanted.boundedTo(display->size());
    return {display->x() + display->width() / 2 - size.width() / 2,
            display->y() + display->height() / 2 - size.height() / 2, size.width(), size.height()};
}

MainWindow::MainWindow(VantorView& view) : view_(view) {
    follow_appearance(view_.appearance());
    derive_cover_accents(view_.appearance(), view_.session());
    // Whatever ends the program, what must not be lost is written first.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &view_, [this] { view_.flush_on_quit(); });

    install_kit(*window_.engine());
    window_.setTitle(QStringLiteral("vantor"));
    window_.setResizeMode(QQuickView::SizeRootObjectToView);
    covers_.attach(window_);
    // The pictures of another server's library are not this one's.
    QObject::connect(&view_.sync(), &Sync::server_switched, &covers_, &ArtLru::clear);
    window_.setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(&view_)},
                                  {QStringLiteral("art_cache"), QVariant::fromValue(&covers_)}});
    window_.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantor/shell/Main.qml")));
    if (window_.status() != QQuickView::Ready || window_.rootObject() == nullptr) {
        const QString error = window_.errors().isEmpty() ? QString() : window_.errors().first().toString();
        qFatal("open window: %s", qPrintable(error));
    }
    dispatcher_ =
        qobject_cast<KeyDispatcher*>(window_.rootObject()->property("dispatcher").value<QObject*>());
    if (dispatcher_ == nullptr) qFatal("open window: the window has no key dispatcher");
    QObject::connect(dispatcher_, &KeyDispatcher::quit_requested, qApp, &QCoreApplication::quit);
    const QScreen* screen = QGuiApplication::primaryScreen();
    window_.setGeometry(
        main_window_bounds(screen != nullptr ? std::optional(screen->geometry()) : std::nullopt));
}

void MainWindow::show() {
    window_.show();
    window_.raise();
    window_.requestActivate();
}

}  // namespace vantor::ui
