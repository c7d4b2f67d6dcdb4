#include "platform/keychain.hpp"

#include "base/system_words.hpp"
#include "base/text.hpp"
#include "metadata/tag_writer.hpp"
#include "server/library_sync.hpp"
#include "server/native_sessions.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

// The keychain is the real one: a gnome-keyring on a private session bus, started unlocked so that
// no prompt waits for a person. Each probe below runs in a process of its own.

#if defined(__SANITIZE_THREAD__)
// Qt and GLib, under the keyring's D-Bus calls, are not built for the thread sanitizer, which then
// sees neither their atomics nor their locks (those of Qt's posted events among them) and reports
// their every use across threads as a race. Our own hand-overs use the standard library's locks.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:libQt6DBus.so\n"
           "race:libqt6keychain.so\n"
           "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n";
}
#endif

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

    /// A probe that runs longer hangs: it is killed, and fails.
    static constexpr std::chrono::seconds probe_time_limit{150};

    /// Runs the named probes of this program one after another, each a process of its own, with
    /// `HOME` and the runtime folder in `home`. Whether all of them passed.
    bool run(std::string_view setting, const std::vector<std::string>& probes) {
        std::vector<std::string> commands;
        for (const std::string& probe : probes) {
            commands.push_back(
                fmt::format("timeout -k 5 {} \"$probe\" --gtest_also_run_disabled_tests "
                            "--gtest_filter=KeychainProbe.DISABLED_{}",
                            probe_time_limit.count(), probe));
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

// Many threads at once, as the syncs, the playlist edits and the connection form ask together,
// while tag saves and the resyncs after them run against the stand-in server.
TEST_F(Keychain, AnswersEveryCallFromManyThreadsAtOnceBesideSavesAndResyncs) {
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
    EXPECT_THAT(missing.error(),
                StartsWith(fmt::format("no {} entry 'vantor' for nobody: ", system_words::password_store)));
}

/// What the player does beside the keychain: saves of a title, each followed by the server's rescan
/// and a resync of the library, whose sign-in reads the password as the player's does.
class SavesAndResyncs {
  public:
    SavesAndResyncs(PasswordStore& keychain, const test::TempDir& dir)
        : song(dir / "song.flac"),
          keychain_(keychain),
          trash_(dir / "trash"),
          files_{dir / "library.json", dir / "tracks.json"} {
        test::make_audio(song, {.container = test::Container::Flac, .tags = {{"title", "Before"}}});
    }

    /// One resync: the album pass with the kept session, then the song pass.
    void resync() {
        const auto outcome = library_sync_task(
            sessions_, server_.url(), "demo",
            [this](const std::string& username) { return keychain_.password(username); }, never_, files_);
        const auto* synced = std::get_if<LibrarySyncOutcome::Synced>(&outcome.value);
        if (!synced) return fail("resync: ", std::get<LibrarySyncOutcome::Failed>(outcome.value).text);
        NdSession session = synced->session;
        if (const auto tracks = sync_library_tracks(session, never_, files_); !tracks) {
            return fail("track sync: ", tracks.error().text());
        }
        sessions_.keep(session);
        const std::scoped_lock lock(mutex_);
        client_ = synced->client;
        ++resyncs;
    }

    /// One save of the song's title, the rescan it asks for and the resync that follows it.
    void save(int number) {
        TagEdit edit;
        edit.title = fmt::format("Title {}", number);
        const std::string paths[] = {path_text(song)};
        if (const auto written = write_tags(paths, edit, false, trash_); !written) {
            return fail("tag save: ", written.error());
        }
        std::optional<SubsonicClient> client;
        {
            const std::scoped_lock lock(mutex_);
            client = client_;
        }
        if (client) {
            if (const auto scan = client->start_scan(); !scan) return fail("scan: ", scan.error().text());
            for (int poll = 0; poll < 50 && client->get_scan_status().value_or(false); ++poll) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        resync();
        const std::scoped_lock lock(mutex_);
        ++saves;
    }

    std::vector<std::string> failures() const {
        const std::scoped_lock lock(mutex_);
        return failures_;
    }

    const Path song;
    std::atomic<int> saves = 0;
    std::atomic<int> resyncs = 0;

  private:
    void fail(std::string_view what, std::string_view why) {
        const std::scoped_lock lock(mutex_);
        failures_.push_back(fmt::format("{}{}", what, why));
    }

    PasswordStore& keychain_;
    test::FakeTrash trash_;
    const test::StandIn server_{{"--reference", "40:300:5"}};
    NativeSessions sessions_;
    const SyncFiles files_;
    const CancelFlag never_;
    mutable std::mutex mutex_;
    std::optional<SubsonicClient> client_;
    std::vector<std::string> failures_;
};

TEST_F(KeychainProbe, DISABLED_ManyThreads) {
    using Clock = std::chrono::steady_clock;
    // The first call comes from a pooled thread that then ends, as the first sync's does.
    bool stored = false;
    std::thread([&] { stored = keychain->store_password("demo", "demo").has_value(); }).join();
    ASSERT_TRUE(stored);
    const test::TempDir dir;
    SavesAndResyncs player(*keychain, dir);

    constexpr int threads = 12;
    constexpr int calls = 84;
    std::atomic<int> failures = 0;
    std::atomic<int> asking = threads;
    std::atomic<Clock::rep> longest{0};
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&] {
            for (int call = 0; call < calls; ++call) {
                const auto began = Clock::now();
                // Every third call writes the same password again, as Save & Connect does; the
                // others read it, as the syncs and the playlist edits do.
                const bool ok = call % 3 == 0 ? keychain->store_password("demo", "demo").has_value()
                                              : keychain->password("demo") == "demo";
                if (!ok) ++failures;
                const Clock::rep took = (Clock::now() - began).count();
                for (Clock::rep seen = longest; took > seen && !longest.compare_exchange_weak(seen, took);) {
                }
            }
            --asking;
        });
    }
    // Two saves and two resyncs at a time, until the calls above are done.
    constexpr int at_least = 3;
    for (int lane = 0; lane < 2; ++lane) {
        workers.emplace_back([&, lane] {
            for (int round = 0; asking > 0 || round < at_least; ++round) player.save(lane * 1000 + round);
        });
        workers.emplace_back([&] {
            for (int round = 0; asking > 0 || round < at_least; ++round) player.resync();
        });
    }
    // The main thread runs its event loop meanwhile, as the player's does.
    std::thread ender([&] {
        for (std::thread& worker : workers) worker.join();
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    application.exec();
    ender.join();

    EXPECT_EQ(failures, 0);
    EXPECT_THAT(player.failures(), testing::IsEmpty());
    EXPECT_GE(player.saves, 2 * at_least);
    EXPECT_GE(player.resyncs, 4 * at_least);
    EXPECT_THAT(test::probe_tags(player.song)["title"], testing::StartsWith("Title "));
    std::printf(
        "%d keychain calls, %d saves, %d resyncs; the longest call took %lld ms\n", threads * calls,
        player.saves.load(), player.resyncs.load(),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(longest.load())).count()));
}

TEST_F(KeychainProbe, DISABLED_NoAnswer) {
    using namespace std::chrono_literals;
    const auto patient = system_keychain(1s);
    const auto began = std::chrono::steady_clock::now();
    const auto stored = patient->store_password(account, secret);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), fmt::format("couldn't store password in {}: the keyring did not answer",
                                          system_words::password_store));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);

    // The keyring still holds that call: the next ones don't wait behind it.
    const auto asked = std::chrono::steady_clock::now();
    const auto read = patient->password(account);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), fmt::format("no {} entry 'vantor' for ana: the keyring did not answer",
                                        system_words::password_store));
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
    EXPECT_THAT(stored.error(),
                StartsWith(fmt::format("couldn't store password in {}: ", system_words::password_store)));
    const auto read = keychain->password(account);
    ASSERT_FALSE(read);
    EXPECT_THAT(read.error(),
                StartsWith(fmt::format("no {} entry 'vantor' for ana: ", system_words::password_store)));
    EXPECT_GT(read.error().size(),
              fmt::format("no {} entry 'vantor' for ana: ", system_words::password_store).size())
        << "a reason";
}

}  // namespace
}  // namespace vantor
