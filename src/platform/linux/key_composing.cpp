#include "platform/key_composing.hpp"

#include <QGuiApplication>
#include <QInputEvent>
#include <QInputMethodQueryEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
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

/// The time of the latest key press or click in the window, as the X server stamped it.
class LastInput : public QObject {
  public:
    using QObject::QObject;
    std::uint32_t time() const { return time_; }

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::TouchBegin:
                time_ = static_cast<std::uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
                break;
            default: break;
        }
        return false;
    }

  private:
    std::uint32_t time_ = 0;
};

// A press of no key, sent to the window through the X server, takes the path of a typed key:
// Qt reads the table as it filters it, and the press itself types nothing and matches no shortcut.
// It carries the time of the input that moved the focus: Qt hands a press's time on to the window
// manager as the user's latest, and no time there would tell it not to activate the window.
void press_no_key(QNativeInterface::QX11Application& x11, QWindow& window, std::uint32_t time) {
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = 0;
    press.time = time;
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
    // A field focused before any input waits for the next focus that one brings.
    auto* last_input = new LastInput(&window);
    window.installEventFilter(last_input);
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = QObject::connect(
        qGuiApp, &QGuiApplication::focusObjectChanged, last_input,
        [x11, &window, last_input, watch](QObject* focused) {
            if (QGuiApplication::focusWindow() != &window || last_input->time() == 0 || !takes_text(focused))
                return;
            QObject::disconnect(*watch);
            press_no_key(*x11, window, last_input->time());
            window.removeEventFilter(last_input);
            last_input->deleteLater();
        });
}

}  // namespace vantor
