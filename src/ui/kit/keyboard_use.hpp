#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// Whether the user is going through the window with the keys: set by Tab, Shift+Tab and the
/// arrows, cleared by any press of the pointer. The accent focus frame shows only while it is set,
/// so that it never stays behind on a control that the pointer has left. Main thread only.
class KeyboardUse : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY active_changed)
    /// How far the mark of the keys stands off a text, whose letters run to its edges, in px; a clip
    /// around a line of links leaves it as much room.
    Q_PROPERTY(double frame_room READ frame_room CONSTANT)

  public:
    explicit KeyboardUse(QObject* parent = nullptr);

    bool active() const { return active_; }
    double frame_room() const { return 3.0; }

    /// Whether a key presses the control that has it: Return, Enter or Space, with no modifier but
    /// the keypad's, so that Ctrl+Return goes on to the dialog's own key.
    Q_INVOKABLE static bool presses(int key, int modifiers);

    /// Whether a key opens the context menu of what has it, as a right click does: the menu key, or
    /// Shift+F10.
    Q_INVOKABLE static bool opens_menu(int key, int modifiers);

  signals:
    void active_changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void set_active(bool active);

    bool active_ = true;
};

}  // namespace vantor::ui
