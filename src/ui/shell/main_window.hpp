#pragma once

#include "app/vantor_view.hpp"
#include "ui/kit/art_lru.hpp"
#include "ui/mini/mini_window.hpp"
#include "ui/shell/key_dispatcher.hpp"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QRect>

#include <memory>
#include <optional>

namespace vantor::ui {

/// 1160 × 760, no larger than the display, centred on it; at the origin when there is none.
QRect main_window_bounds(std::optional<QRect> display);

/// Keeps the texture atlas of every window at 256 × 256 pixels unless the environment chose a size.
/// The atlas holds small images only, which here are the tinted icons (covers are textures of their
/// own), yet by default it is sized after the window, 2048 × 1024 for the main window, and
/// allocated whole: 8 MB, most of it never drawn into. The icons that the start page, the search
/// page and both themes show, 46 of 10 to 28 pixels, fill a fifth of it, and on a screen of two
/// pixels a point four fifths. An icon that finds no room gets a texture of its own. Called in
/// `main` before any thread, as it sets the environment.
void keep_texture_atlas_small();

/// The main window's QML engine with the kit installed and every view of the window compiled, and
/// the window itself, but no item made: what needs no controller, so that it can be made while the
/// caches are still read.
class WindowEngine {
  public:
    /// Stops the program when the window's views can't be loaded.
    WindowEngine();

    QQmlEngine& engine() { return *engine_; }
    QQuickView& window() { return *window_; }
    ArtLru& covers() { return covers_; }

  private:
    std::unique_ptr<QQmlEngine> engine_;
    /// Holds the compiled views in the engine's cache until the window makes its items from them.
    std::unique_ptr<QQmlComponent> main_;
    /// Before the window, which draws from them until it goes.
    ArtLru covers_;
    /// Not yet shown. Made here, as finding out how the system draws takes a while (the graphics
    /// driver is loaded and asked), which the caches' wait then hides.
    std::unique_ptr<QQuickView> window_;
};

/// The one main window over the player's controllers. The application quits when it closes or
/// on the Quit action, and the pending saves are written while it quits. Main thread only.
class MainWindow {
  public:
    /// Installs the theme of the preferences, then makes the window's views in `engine`; stops
    /// the program when they can't be made.
    explicit MainWindow(VantorView& view,
                        std::unique_ptr<WindowEngine> engine = std::make_unique<WindowEngine>());

    QQuickView& window() { return window_; }
    MiniWindow& mini_window() { return mini_window_; }
    /// The window's one key dispatcher, which the menus run their actions through.
    KeyDispatcher& dispatcher() { return *dispatcher_; }
    void show();

  private:
    VantorView& view_;
    std::unique_ptr<WindowEngine> engine_;
    ArtLru& covers_ = engine_->covers();
    QQuickView& window_ = engine_->window();
    KeyDispatcher* dispatcher_ = nullptr;
    MiniWindow mini_window_{view_, window_};
};

}  // namespace vantor::ui
