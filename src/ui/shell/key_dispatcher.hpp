#pragma once

#include "app/vantor_view.hpp"
#include "ui/shell/actions.hpp"

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The one place where the window's keys become actions, and the mouse's back and forward buttons
/// move through the history, wherever the focus is. Single-key actions never fire while a text
/// field has the focus, which keeps its own editing keys; Escape in a field closes what the field
/// belongs to. Main thread only.
class KeyDispatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    Q_PROPERTY(QQuickWindow* window READ window WRITE set_window NOTIFY window_changed)

  public:
    explicit KeyDispatcher(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QQuickWindow* window() const { return window_; }
    void set_window(QQuickWindow* window);

    /// Runs an action as its key would; false when it let the key go on.
    Q_INVOKABLE bool run(int action);

  signals:
    void view_changed();
    void window_changed();
    /// An action reached its handler: its full name.
    void triggered(const QString& action);
    /// The Quit action: the application decides.
    void quit_requested();
    /// A palette key while the palette is open, for the palette to act on.
    void palette_key(int action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool text_input_has_focus() const;
    bool popup_has_focus() const;
    /// Moves the keys to the next control of the open overlay that holds them, going round: a
    /// dialog's, a panel's or a menu's; false when none holds them, and the window's order applies.
    bool tab_within_overlay(bool forward);
    /// Shift+Tab from a control inside another Tab stop, as a panel the grid shows among its rows,
    /// goes to that stop, which the window's order would pass over; false when there is none.
    bool back_to_holder();
    /// Tab from a page that holds the keys itself, as one without a list does for its scrolling
    /// keys, goes on from the page's place: into it, or Shift+Tab to the control before it. Qt would
    /// start again at the window's first control. False where a control that Tab reaches has them.
    bool tab_from_page(bool forward);
    /// Home, End or a first letter in an open menu moves its highlight to that entry; false for
    /// every other key, and where no menu holds the keys.
    bool jump_in_menu(const QKeyEvent& press);
    /// The item with the keys moves through its items with the bare side arrows too.
    bool focus_takes_side_arrows() const;
    void step_volume(float delta);

    QPointer<VantorView> view_;
    QPointer<QQuickWindow> window_;
};

}  // namespace vantor::ui
