#include "platform/keychain.hpp"

#include "base/text.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// The keychain is the real one: a gnome-keyring on a private session bus, started unlocked so that
// no prompt waits for a person. Each probe below runs in a process of its own.

namespace vantor {
namespace {

using testing::StartsWith;

constexpr std::string_view account = "ana";
constexpr std::string_view secret = "p\u00e4ss w\u00f6rd \"1\"";

/// A private session bus on which the keychain daemon runs with its login keyring unlocked.
constexpr std::string_view with_keychain =
    "exec dbus-run-session -- sh -c '"
    "echo unlock | gnome-keyring-daemon --unlock --components=secrets >/dev/null && PROBES'";

/// A secret service that takes every call and never answers: a keyring that hangs.
constexpr std::string_view silent_service = R"(
import dbus, dbus.lowlevel, dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
held = []

def swallow(connection, message):
    if isinstance(message, dbus.lowlevel.MethodCallMessage) and message.get_interface() != "org.freedesktop.DBus":
        held.append(message)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED

bus.add_message_filter(swallow)
bus.request_name("org.freedesktop.secrets")
print("ready", flush=True)
GLib.MainLoop().run()
)";

/// A private session bus on which that service holds the keyring's name.
constexpr std::string_view with_silent_keychain =
    "exec dbus-run-session -- sh -c '"
    "/usr/bin/python3 \"$scripts/silent.py\" >\"$scripts/ready\" & "
    "while [ ! -s \"$scripts/ready\" ]; do sleep 0.1; done; PROBES'";

/// No session bus, nor a display through which one could be started.
constexpr std::string_view without_bus = "unset DBUS_SESSION_BUS_ADDRESS DISPLAY; PROBES";

class Keychain : public testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v dbus-run-session gnome-keyring-daemon >/dev/null") != 0) {
            GTEST_FAIL() << "dbus and gnome-keyring are needed: ./dev test installs them";
        }
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    }

    /// Runs the named probes of this program one after another, each a process of its own, with
    /// `HOME` and the runtime folder in `home`. Whether all of them passed.
    bool run(std::string_view setting, const std::vector<std::string>& probes) {
        std::vector<std::string> commands;
        for (const std::string& probe : probes) {
            commands.push_back(fmt::format(
                "\"$probe\" --gtest_also_run_disabled_tests --gtest_filter=KeychainProbe.DISABLED_{}",
                probe));
        }
        const std::string script = "export probe=\"$1\" scripts=\"$(dirname \"$0\")\"\n" +
                                   replace_all(setting, "PROBES", join(commands, " && "));
        test::put_file(scripts / "probe.sh", script);
        test::put_file(scripts / "silent.py", silent_service);
        const std::string command =
            fmt::format("env HOME='{0}' XDG_RUNTIME_DIR='{0}/run' sh '{1}/probe.sh' '{2}' >'{1}/log' 2>&1",
                        home.path().native(), scripts.path().native(),
                        std::filesystem::read_symlink("/proc/self/exe").native());
        return std::system(command.c_str()) == 0;
    }

    std::string log() const { return test::file_bytes(scripts / "log"); }

    test::TempDir home;
    test::TempDir scripts;
};

TEST_F(Keychain, APasswordStoredByOneProcessIsReadByAnother) {
    EXPECT_TRUE(run(with_keychain, {"Store", "Read"})) << log();
}

// Many threads at once, as the syncs, the playlist edits and the connection form ask together.
TEST_F(Keychain, AnswersEveryCallFromManyThreadsAtOnce) {
    EXPECT_TRUE(run(with_keychain, {"ManyThreads"})) << log();
}

TEST_F(Keychain, AKeyringThatNeverAnswersFailsEachCallInBoundedTime) {
    EXPECT_TRUE(run(with_silent_keychain, {"NoAnswer", "StopWaiting"})) << log();
}

TEST_F(Keychain, WithoutAKeychainSaysWhyAndWritesNoFile) {
    EXPECT_TRUE(run(without_bus, {"NoKeychain"})) << log();
    EXPECT_THAT(test::file_names(home.path()), testing::ElementsAre("run"));
    EXPECT_THAT(test::file_names(home / "run"), testing::IsEmpty());
}

class KeychainProbe : public testing::Test {
  protected:
    int argc = 1;
    char name[6] = "probe";
    char* argv[1] = {name};
    QCoreApplication application{argc, argv};
    std::unique_ptr<PasswordStore> keychain = system_keychain();
};

TEST_F(KeychainProbe, DISABLED_Store) {
    ASSERT_TRUE(keychain->store_password(account, "first"));
    const auto stored = keychain->store_password(account, secret);
    ASSERT_TRUE(stored) << stored.error();
}

TEST_F(KeychainProbe, DISABLED_Read) {
    const auto read = keychain->password(account);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, secret);
    const auto missing = keychain->password("nobody");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), StartsWith("no Keychain entry 'vantor' for nobody: "));
}

TEST_F(KeychainProbe, DISABLED_ManyThreads) {
    ASSERT_TRUE(keychain->store_password(account, "0"));
    constexpr int threads = 16;
    constexpr int calls = 64;
    std::atomic<int> failures = 0;
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&, thread] {
            for (int call = 0; call < calls; ++call) {
                // Every third call writes; the others read what some thread wrote.
                const bool ok = call % 3 == 0
                                    ? keychain->store_password(account, std::to_string(thread)).has_value()
                                    : keychain->password(account).has_value();
                if (!ok) ++failures;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(KeychainProbe, DISABLED_NoAnswer) {
    using namespace std::chrono_literals;
    const auto patient = system_keychain(1s);
    const auto began = std::chrono::steady_clock::now();
    const auto stored = patient->store_password(account, secret);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), "couldn't store password in Keychain: the keyring did not answer");
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);

    // The keyring still holds that call: the next ones don't wait behind it.
    const auto asked = std::chrono::steady_clock::now();
    const auto read = patient->password(account);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "no Keychain entry 'vantor' for ana: the keyring did not answer");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
}

// The quit stops waiting on a keyring that hangs: a call under way gives up at once.
TEST_F(KeychainProbe, DISABLED_StopWaiting) {
    using namespace std::chrono_literals;
    const auto patient = system_keychain(60s);
    std::atomic<bool> answered = false;
    std::thread caller([&] {
        static_cast<void>(patient->password(account));
        answered = true;
    });
    std::this_thread::sleep_for(200ms);  // the call is under way; nothing answers it
    EXPECT_FALSE(answered);
    const auto stopped = std::chrono::steady_clock::now();
    patient->stop_waiting();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2s);
    EXPECT_FALSE(patient->store_password(account, secret));
}

TEST_F(KeychainProbe, DISABLED_NoKeychain) {
    const auto stored = keychain->store_password(account, secret);
    ASSERT_FALSE(stored);
    EXPECT_THAT(stored.error(), StartsWith("couldn't store password in Keychain: "));
    const auto read = keychain->password(account);
    ASSERT_FALSE(read);
    EXPECT_THAT(read.error(), StartsWith("no Keychain entry 'vantor' for ana: "));
    EXPECT_GT(read.error().size(), std::string("no Keychain entry 'vantor' for ana: ").size()) << "a reason";
}

}  // namespace
}  // namespace vantor
