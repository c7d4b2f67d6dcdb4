#pragma once

#include <QObject>

namespace vantor {

/// Turns the signals by which a desktop, a terminal or a service manager ends a program (SIGTERM,
/// SIGINT, SIGHUP) into an ordinary quit of `application`, so that the quit's saves run as they do
/// for the menu's Quit. The signal is only noted where it arrives; the quit follows on the main
/// thread once its event loop comes round. A second such signal while the quit runs ends the
/// process at once, as the signal would have without this.
///
/// Call once, on the main thread, after the application object is made.
void quit_on_end_signals(QObject& application);

}  // namespace vantor
