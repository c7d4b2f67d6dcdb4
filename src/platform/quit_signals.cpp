#include "platform/quit_signals.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace vantor {
namespace {

constexpr std::array<int, 3> end_signals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the main thread's notifier: the one way out of a signal handler
// that is safe.
int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t quitting = 0;
// Made before any handler is set, and only read from then on: setting it is a lock-free store.
const CancelFlag ended_by_signal;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_end_signal(int number) {
    if (quitting != 0) {
        // The quit asked for before is taking too long for whoever sends this one.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    quitting = 1;
    ended_by_signal.cancel();
    const char byte = static_cast<char>(number);
    // Nothing can be done about a full socket from here, and one byte already waiting will do.
    static_cast<void>(::write(signal_pipe[1], &byte, 1));
}

// Only the main thread touches these: the exit handler checks that it runs there before it looks.
std::function<void()> steps_at_exit;
std::thread::id main_thread;

extern "C" void on_exit_without_quit() {
    if (std::this_thread::get_id() != main_thread || !steps_at_exit) return;
    std::exchange(steps_at_exit, nullptr)();
}

}  // namespace

const CancelFlag& end_signal_received() {
    return ended_by_signal;
}

void run_on_exit_without_quit(QCoreApplication& application, std::function<void()> last_steps) {
    if (main_thread != std::thread::id()) return;
    main_thread = std::this_thread::get_id();
    steps_at_exit = std::move(last_steps);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [] { steps_at_exit = nullptr; });
    std::atexit(on_exit_without_quit);
}

void quit_on_end_signals(QObject& application) {
    if (signal_pipe[0] != -1) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [notifier] {
        char byte = 0;
        static_cast<void>(::read(signal_pipe[0], &byte, 1));
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : end_signals) {
        // One that the starting program set aside, as `nohup` does for the hangup and a shell for
        // the interrupt of what it starts in the background, stays set aside.
        struct sigaction inherited = {};
        if (sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

}  // namespace vantor
