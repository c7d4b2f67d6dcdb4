// The desktop player: the main window over the controllers, until that window closes.

#include "app/startup.hpp"
#include "app/vantor_view.hpp"
#include "base/memory.hpp"
#include "platform/key_composing.hpp"
#include "platform/keychain.hpp"
#include "platform/media_session.hpp"
#include "platform/quit_signals.hpp"
#include "player/output/audio_backend.hpp"
#include "server/http/client.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/menu_bar.hpp"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <future>
#include <utility>

int main(int argc, char** argv) {
    // Before the caches' parsers free their buffers, and before the threads that build the library.
    vantor::map_large_blocks_apart();
    vantor::ui::keep_texture_atlas_small();
    // Before any window, so that the first frame already shows the albums the last run left; the
    // application, the keychain and the sound server's connection are made meanwhile. The tracks, most
    // of the wait, join the library once the window is up. The files are found first, as the
    // application changes the environment while it is made. A quit asked for meanwhile stops it.
    const vantor::CancelFlag& quitting = vantor::end_signal_received();
    std::future<vantor::StartupData> startup =
        std::async(std::launch::async, [files = vantor::StartupFiles::standard(), &quitting] {
            return vantor::read_startup_albums(files, quitting);
        });
    // The widgets' application, for the status item's tray icon; every window is Qt Quick.
    QApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantor"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vantor"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Vantor/assets/vantor.svg")));
    // Ended by the desktop or a terminal, the player quits as by its own Quit, saves and all.
    vantor::quit_on_end_signals(application);
    // The X server gone with the desktop session, Qt ends the program at once, with no quit: what
    // the quit saves is saved on the way out all the same.
    vantor::VantorView* running = nullptr;
    vantor::run_on_exit_without_quit(application, [&running] {
        vantor::http::end_all_transfers();
        if (running != nullptr) running->flush_on_quit();
    });
    // Nobody waits for the server at quit: every request under way ends now, and so does every one
    // that a task still sends. The saves that follow need none. Connected before the window's own
    // quit, which runs after this.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { vantor::http::end_all_transfers(); });

    const std::unique_ptr<vantor::PasswordStore> keychain = vantor::system_keychain();
    vantor::Platform platform{vantor::system_clock(), vantor::make_system_audio_backend(), *keychain};
    platform.media_session = vantor::system_media_session();
    // The window's views compile, and the window learns how to draw, while the caches are still
    // read: only its items need the library.
    auto engine = std::make_unique<vantor::ui::WindowEngine>();
    // Ended before there is anything to show: nothing was changed that a quit would save.
    vantor::StartupData started = startup.get();
    if (quitting.cancelled()) {
        started.stop_reading_tracks.cancel();
        return 0;
    }
    vantor::VantorView view(std::move(platform), std::move(started));
    running = &view;
    vantor::ui::MainWindow window(view, std::move(engine));
    // The application's menus, which only a menu bar outside the window shows (the Mac's, or a
    // desktop's global menu), come after the first frame, or after a while when no frame is drawn.
    // Where the desktop has no such bar they would be drawn nowhere, and are not made.
    std::unique_ptr<QMenuBar> menus;
    bool menus_made = false;
    const auto make_menus = [&menus, &menus_made, &window] {
        if (std::exchange(menus_made, true)) return;
        if (!vantor::ui::desktop_shows_app_menus()) return;
        menus = vantor::ui::make_menu_bar(window.dispatcher());
        if (!menus->isNativeMenuBar()) menus.reset();
    };
    QObject::connect(&window.window(), &QQuickWindow::frameSwapped, &application, make_menus,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(std::chrono::seconds(3), &application, make_menus);
    vantor::read_key_composing_ahead(window.window());
    // Ended while the window was made, the player quits as soon as its loop runs, and shows nothing
    // for that moment.
    if (!quitting.cancelled()) window.show();
    return QGuiApplication::exec();
}
