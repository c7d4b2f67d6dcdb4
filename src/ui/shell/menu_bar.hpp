#pragma once

#include "ui/shell/actions.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string_view>

class QMenuBar;

namespace vantor::ui {

class KeyDispatcher;

/// One item of an application menu: a text and the action it runs, or a separator (no action).
struct MenuItem {
    std::string_view text;
    std::optional<Action> action;
};

struct AppMenu {
    std::string_view title;
    std::span<const MenuItem> items;
};

/// The three menus of the menu bar, "vantor", "File" and "Playback", in order.
std::span<const AppMenu> app_menus();

/// The menus as the system's menu bar. An item runs its action through `dispatcher`, exactly as its
/// key does, and shows no keystroke of its own, so that no key is bound twice. Without a parent the
/// bar is the desktop's own where it has one (the top of the screen on macOS, where the settings
/// and the quit item join the application menu beside the system's Services; a global menu on some
/// Linux desktops) and is drawn nowhere else. Needs the widgets application. Main thread only.
std::unique_ptr<QMenuBar> make_menu_bar(KeyDispatcher& dispatcher);

}  // namespace vantor::ui
