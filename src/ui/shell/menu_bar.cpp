/*
 * Fixed tables describe the menus, and make_menu_bar turns them into Qt menus whose entries run
 * their action through the dispatcher. app_menus hands out the same table the bar is built from,
 * so both give the same texts in the same order. Whether the desktop shows such a bar is a
 * separate question: make_menu_bar doesn't ask it, which leaves the check to the caller.
 */
#include "ui/shell/menu_bar.hpp"

#include "ui/shell/key_dispatcher.hpp"

#include <QAction>
#include <QMenuBar>
#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <array>

namespace vantor::ui {

namespace {

// The missing action is what marks a separator; make_menu_bar moves on before it reads the text.
constexpr std::array app_items{
    MenuItem{"Settings\u2026", Action::OpenSettings},
    MenuItem{"Server Connection\u2026", Action::OpenServerSetup},
    MenuItem{"Keyboard Shortcuts\u2026", Action::ToggleShortcuts},
    MenuItem{"", std::nullopt},
    MenuItem{"Quit vantor", Action::Quit},
};
constexpr std::array file_items{
    MenuItem{"New Playlist\u2026", Action::NewPlaylistAction},
    MenuItem{"", std::nullopt},
    MenuItem{"Command Palette\u2026", Action::OpenPalette},
    MenuItem{"Search\u2026", Action::FocusSearch},
    MenuItem{"Random Album", Action::SurpriseAlbum},
    MenuItem{"", std::nullopt},
    MenuItem{"Close Window", Action::CloseWindow},
};
constexpr std::array playback_items{
    MenuItem{"Play / Pause", Action::TogglePlayPause},
    MenuItem{"Next Track", Action::NextTrack},
    MenuItem{"Previous Track", Action::PrevTrack},
    MenuItem{"", std::nullopt},
    MenuItem{"Now Playing", Action::ToggleListening},
    MenuItem{"Mini Player", Action::ToggleMiniPlayer},
    MenuItem{"Toggle Queue", Action::ToggleQueue},
    MenuItem{"Toggle Dark Mode", Action::FlipPolarity},
    MenuItem{"", std::nullopt},
    MenuItem{"Back", Action::Back},
    MenuItem{"Forward", Action::Forward},
};
// The spans point into the arrays above, which have static storage, so what app_menus returns
// stays valid for the whole run.
constexpr std::array menus{
    AppMenu{"vantor", app_items},
    AppMenu{"File", file_items},
    AppMenu{"Playback", playback_items},
};

/// Where macOS puts an item; elsewhere the roles mean nothing.
QAction::MenuRole menu_role(Action action) {
    switch (action) {
        case Action::OpenSettings: return QAction::PreferencesRole;
        case Action::Quit: return QAction::QuitRole;
        case Action::OpenServerSetup:
        case Action::ToggleShortcuts: return QAction::ApplicationSpecificRole;
        // Qt's default role guesses from an entry's text on macOS and could move it to the
        // application menu; NoRole keeps it where the table has it.
        default: return QAction::NoRole;
    }
}

QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::span<const AppMenu> app_menus() {
    return menus;
}

#ifdef Q_OS_MACOS
bool desktop_shows_app_menus() {
    return true;
}
#else
bool desktop_shows_app_menus() {
    return desktop_shows_app_menus(QDBusConnection::sessionBus());
}

bool desktop_shows_app_menus(const QDBusConnection& bus) {
    const QDBusConnectionInterface* names = bus.interface();
    // The interface is null when the bus isn't connected, and a failed query reads as false, so
    // without a session bus the answer is no.
    return names != nullptr && names->isServiceRegistered(QStringLiteral("com.canonical.AppMenu.Registrar"));
}
#endif

std::unique_ptr<QMenuBar> make_menu_bar(KeyDispatcher& dispatcher) {
    auto bar = std::make_unique<QMenuBar>();
    for (const AppMenu& menu : menus) {
        QMenu* shown = bar->addMenu(qt_text(menu.title));
        for (const MenuItem& item : menu.items) {
            if (!item.action) {
                shown->addSeparator();
                continue;
            }
            QAction* entry = shown->addAction(qt_text(item.text));
            entry->setMenuRole(menu_role(*item.action));
            const Action action = *item.action;
            // The dispatcher is also the connection's context, so destroying it cuts the
            // connection before the captured reference could dangle.
            QObject::connect(entry, &QAction::triggered, &dispatcher,
                             [&dispatcher, action] { dispatcher.run(static_cast<int>(action)); });
        }
    }
    return bar;
}

}  // namespace vantor::ui
