/*
 * Filters the application's events to turn pointer and navigation key presses into one flag,
 * announced by `active_changed`; the two key tests beside it keep no state.
 */
#include "ui/kit/keyboard_use.hpp"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vantor::ui {

KeyboardUse::KeyboardUse(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void KeyboardUse::set_active(bool active) {
    // One press can pass the filter several times, once for each object it is sent to; only a real
    // change signals.
    if (active_ == active) return;
    active_ = active;
    emit active_changed();
}

bool KeyboardUse::presses(int key, int modifiers) {
    const bool pressing = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    return pressing && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool KeyboardUse::opens_menu(int key, int modifiers) {
    const int plain = modifiers & ~Qt::KeypadModifier;
    // Modifiers must match exactly once the keypad's bit is masked out: Ctrl+Shift+F10 still
    // carries Ctrl and fails.
    return (key == Qt::Key_Menu && plain == Qt::NoModifier) ||
           (key == Qt::Key_F10 && plain == Qt::ShiftModifier);
}

bool KeyboardUse::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin: set_active(false); break;
        case QEvent::KeyPress:
            switch (static_cast<const QKeyEvent*>(event)->key()) {
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Left:
                case Qt::Key_Right: set_active(true); break;
                default: break;
            }
            break;
        default: break;
    }
    // The event is only observed: returning true would keep Tab and clicks from reaching their
    // controls.
    return false;
}

}  // namespace vantor::ui
