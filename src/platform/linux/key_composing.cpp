#include "platform/key_composing.hpp"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

namespace vantor {

namespace {

bool takes_text(QObject* object) {
    if (object == nullptr) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(object, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// With no input method named, Qt composes keys on X11 itself, and reads the locale's compose table
// only as it filters the first key pressed in a text field. Another input method has its own way.
bool qt_composes_keys() {
    const QByteArray named = qgetenv("QT_IM_MODULE");
    return (named.isEmpty() || named == "compose") && qEnvironmentVariableIsEmpty("QT_IM_MODULES");
}

// A press of no key, sent to the window through the X server, takes the path of a typed key:
// Qt reads the table as it filters it, and the press itself types nothing and matches no shortcut.
void press_no_key(QNativeInterface::QX11Application& x11, QWindow& window) {
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = 0;
    press.time = XCB_CURRENT_TIME;
    press.event = static_cast<xcb_window_t>(window.winId());
    press.same_screen = 1;
    xcb_connection_t* connection = x11.connection();
    xcb_send_event(connection, 0, press.event, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&press));
    xcb_flush(connection);
}

}  // namespace

void read_key_composing_ahead(QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || !qt_composes_keys()) return;
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = QObject::connect(qGuiApp, &QGuiApplication::focusObjectChanged, &window,
                              [x11, &window, watch](QObject* focused) {
                                  if (QGuiApplication::focusWindow() != &window || !takes_text(focused))
                                      return;
                                  QObject::disconnect(*watch);
                                  press_no_key(*x11, window);
                              });
}

}  // namespace vantor
