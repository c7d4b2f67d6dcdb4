#pragma once

#include "app/vantor_view.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/mini/mini_window.hpp"
#include "ui/shell/key_dispatcher.hpp"

#include <QQuickView>
#include <QRect>

#include <optional>

namespace vantor::ui {

/// 1160 × 760, no larger than the display, centred on it; at the origin when there is none.
QRect main_window_bounds(std::optional<QRect> display);

/// The one main window over the player's controllers. The application quits when it closes or
/// on the Quit action, and the pending saves are written while it quits. Main thread only.
class MainWindow {
  public:
    /// Installs the theme of the preferences, then loads the window's views; stops the program
    /// when they can't be loaded.
    explicit MainWindow(VantorView& view);

    QQuickView& window() { return window_; }
    MiniWindow& mini_window() { return mini_window_; }
    /// The window's one key dispatcher, which the menus run their actions through.
    KeyDispatcher& dispatcher() { return *dispatcher_; }
    void show();

  private:
    VantorView& view_;
    /// Before the window, which draws from it until it goes.
    ArtLru covers_;
    QQuickView window_;
    KeyDispatcher* dispatcher_ = nullptr;
    MiniWindow mini_window_{view_, window_};
};

}  // namespace vantor::ui
