#include "platform/quit_signals.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace vantor {
namespace {

enum class Ending { Quits, RunsOn };

constexpr int quit_status = 0;
constexpr int still_running_status = 7;

/// How a player whose starter set `set_aside` aside (0 for none) ends when sent `sent`. The player
/// is a child process of its own, as the handler is set once a process.
Ending ending_of(int set_aside, int sent) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (set_aside != 0) std::signal(set_aside, SIG_IGN);
        int argc = 1;
        char name[] = "player";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        quit_on_end_signals(application);
        QTimer::singleShot(0, [sent] { ::kill(::getpid(), sent); });
        // Long enough for a quit to come round on a machine under load.
        QTimer::singleShot(std::chrono::seconds(2), [] { ::_exit(still_running_status); });
        QCoreApplication::exec();
        ::_exit(quit_status);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return WEXITSTATUS(status) == quit_status ? Ending::Quits : Ending::RunsOn;
}

TEST(QuitSignals, AnEndSignalQuitsUnlessThePlayerWasStartedWithItSetAside) {
    struct Case {
        int set_aside;
        int sent;
        Ending ending;
    };
    const Case cases[] = {
        {0, SIGHUP, Ending::Quits},
        {0, SIGINT, Ending::Quits},
        // Started by `nohup`: the terminal closed, the player plays on, and a TERM still quits it.
        {SIGHUP, SIGHUP, Ending::RunsOn},
        {SIGHUP, SIGTERM, Ending::Quits},
        // Started in the background by a shell without job control.
        {SIGINT, SIGINT, Ending::RunsOn},
        {SIGTERM, SIGTERM, Ending::RunsOn},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(ending_of(each.set_aside, each.sent), each.ending)
            << "set aside " << each.set_aside << ", sent " << each.sent;
    }
}

// What the start does before its event loop runs looks here, and gives up at once.
TEST(QuitSignals, AnEndSignalIsNotedWhereItArrivesBeforeTheLoopRuns) {
    const pid_t child = ::fork();
    if (child == 0) {
        int argc = 1;
        char name[] = "player";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        quit_on_end_signals(application);
        const bool before = end_signal_received().cancelled();
        std::raise(SIGTERM);
        ::_exit(!before && end_signal_received().cancelled() ? quit_status : still_running_status);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), quit_status);
}

}  // namespace
}  // namespace vantor
