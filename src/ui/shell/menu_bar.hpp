#pragma once

#include "ui/shell/actions.hpp"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <span>
#include <string_view>

class QDBusConnection;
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

/// Whether the desktop shows an application's menus in a bar of its own: always on macOS; on Linux
/// where a global menu's registrar is on the session `bus`, as Qt itself asks before it hands a
/// menu bar to the desktop. Elsewhere a menu bar would be drawn nowhere, and making one would
/// only load the widgets' style and every image format plugin for its icons. Main thread only.
bool desktop_shows_app_menus();
#ifndef Q_OS_MACOS
bool desktop_shows_app_menus(const QDBusConnection& bus);
#endif

/// The menus as the system's menu bar. An item runs its action through `dispatcher`, exactly as its
/// key does, and shows no keystroke of its own, so that no key is bound twice. Without a parent the
/// bar is the desktop's own where it has one (the top of the screen on macOS, where the settings
/// and the quit item join the application menu beside the system's Services; a global menu on some
/// Linux desktops) and is drawn nowhere else. Needs the widgets application. Main thread only.
std::unique_ptr<QMenuBar> make_menu_bar(KeyDispatcher& dispatcher);

}  // namespace vantor::ui
