#pragma once

#include "base/cancel.hpp"

#include <QCoreApplication>
#include <QObject>

#include <functional>

namespace vantor {

/// Turns the signals by which a desktop, a terminal or a service manager ends a program (SIGTERM,
/// SIGINT, SIGHUP) into an ordinary quit of `application`, so that the quit's saves run as they do
/// for the menu's Quit. The signal is only noted where it arrives; the quit follows on the main
/// thread once its event loop comes round. A second such signal while the quit runs ends the
/// process at once, as the signal would have without this. A signal that the process was started
/// with ignored stays ignored, so that `nohup` keeps the player through a closed terminal.
///
/// Call once, on the main thread, after the application object is made.
void quit_on_end_signals(QObject& application);

/// Set where one of those signals arrives, before the event loop hears of it: for the work of the
/// start, done before there is a loop to quit, which a quit makes pointless.
const CancelFlag& end_signal_received();

/// Runs `last_steps` when the process is ended by `exit` on the main thread while `application`'s
/// event loop runs, with no quit before: Qt ends a program so when its connection to the display
/// breaks, as when the X server goes with the desktop session. The steps are what the quit would
/// have done; they run at most once, and not at all once the application has begun to quit.
///
/// Call once, on the main thread; `last_steps` must stay valid while the event loop runs.
void run_on_exit_without_quit(QCoreApplication& application, std::function<void()> last_steps);

}  // namespace vantor
