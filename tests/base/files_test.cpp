/*
 * Runs atomic file writes and the clean-up of staging files against real folders and processes.
 * Each test works in temporary folders of its own: it plants files, calls the operation, then
 * reads the folder back. The staging tests build on one another: the first pins how a writer's
 * process id is read from a name, the second plants names of that form for ended and running
 * writers.
 */
#include "base/files.hpp"

#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace vantor {
namespace {

using testing::ElementsAre;

TEST(AtomicWrite, AFailureLeavesTheTargetAndNothingElse) {
    const test::TempDir dir;
    test::put_file(dir / "taken/inside", "kept");

    // The target is a folder with a file in it, which a written file can't replace.
    EXPECT_FALSE(atomic_write(dir / "taken", "new"));
    EXPECT_EQ(atomic_write(dir / "..", "new").error(), "no file name");
    EXPECT_EQ(atomic_write(dir / "absent/file", "new").error(), "No such file or directory (os error 2)");
    // One listing serves the failures above: a staging file left beside "taken" would show here.
    EXPECT_THAT(test::file_names(dir.path()), ElementsAre("taken"));
    EXPECT_EQ(test::file_bytes(dir / "taken/inside"), "kept");
}

TEST(AtomicWrite, APrivateFileReplacesASharedOne) {
    using std::filesystem::perms;
    const test::TempDir dir;
    test::put_file(dir / "state", "old");

    // Empty content is a write like any other: the file must then read as an empty string, not as
    // an error.
    ASSERT_TRUE(atomic_write(dir / "state", "", FileMode::Private));
    EXPECT_EQ(read_file(dir / "state"), "");
    // The whole set of bits is compared, so a group or other bit carried over from the old file
    // fails the test.
    EXPECT_EQ(std::filesystem::status(dir / "state").permissions(), perms::owner_read | perms::owner_write);
}

TEST(AtomicWrite, AKilledWriterLeavesTheOldFileOrTheNew) {
    const test::TempDir dir;
    // The versions differ in both length and letter, so a cut, empty or mixed file equals neither.
    const std::string versions[] = {std::string(300'000, 'a'), std::string(500'000, 'b')};
    test::put_file(dir / "file", versions[0]);

    for (int round = 0; round < 25; ++round) {
        const pid_t writer = ::fork();
        // This must stop the test before the kill below: a failed fork gives -1, and kill with -1
        // signals every process it may reach.
        ASSERT_GE(writer, 0);
        // Only the child, where fork gave 0, enters this loop, and it never leaves it. Starting at
        // 1 makes its first write the version the file doesn't hold yet.
        for (int i = 1; writer == 0; ++i) static_cast<void>(atomic_write(dir / "file", versions[i % 2]));
        // The wait grows from 0 to 9,600 microseconds over the rounds, so the kill lands at
        // different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(400 * round));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);

        const std::string found = test::file_bytes(dir / "file");
        ASSERT_TRUE(found == versions[0] || found == versions[1]) << found.size() << " bytes";
    }
}

TEST(StagingFiles, TheirNamesTellTheirWriter) {
    // A writer is found only where a non-empty file name is followed by a dot, digits, a dash,
    // digits and a final ".tmp"; "x.s3peaks.17-0.tmp" gives 17, while ".1-2.tmp" has no file name
    // in front and gives none.
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"prefs.json.4242-7.tmp", 4242},
        {"x.s3peaks.17-0.tmp", 17},
        {"prefs.json", std::nullopt},
        {"prefs.json.4242-7.tmp.bak", std::nullopt},
        {"prefs.json.42x-7.tmp", std::nullopt},
        {"prefs.json.4242-.tmp", std::nullopt},
        {"prefs.json.-7.tmp", std::nullopt},
        {"my notes.tmp", std::nullopt},
        {".1-2.tmp", std::nullopt},
    };
    for (const auto& [name, writer] : cases) EXPECT_EQ(staging_file_writer(name), writer) << name;
}

// What a killed writer left goes; what a running one stages, and every other file, stays.
TEST(StagingFiles, OnlyThoseOfAGoneWriterAreRemoved) {
    const int child = test::ended_process_id();
    const test::TempDir dir;
    const std::string gone = std::to_string(child);
    const std::string mine = std::to_string(::getpid());
    // The second lies in a subfolder, so the clean-up has to descend.
    const std::vector<std::string> stale = {"prefs.json." + gone + "-0.tmp",
                                            "peaks/t.s3peaks." + gone + "-3.tmp"};
    // Process 1 runs as long as the system does, though a normal user may not signal it; its file
    // must count as that of a running writer.
    const std::vector<std::string> kept = {"queue.json." + mine + "-1.tmp", "tracks.json.1-2.tmp",
                                           "prefs.json", "peaks/t.s3peaks", "notes." + gone + "-1.txt"};
    for (const std::string& name : stale) test::put_file(dir / name, "x");
    for (const std::string& name : kept) test::put_file(dir / name, "x");
    std::filesystem::create_directories(dir / ("folder." + gone + "-9.tmp"));

    // Where every run gets the same process id, what a killed run left names this process, but was
    // written before it began.
    const std::string earlier_run = "library.json." + mine + "-0.tmp";
    test::put_file(dir / earlier_run, "x");
    // The file was stamped just now, so its time is moved back to before this process started;
    // that holds while the test process is less than an hour old. The fresh "queue.json" file with
    // the same id stays.
    std::filesystem::last_write_time(dir / earlier_run,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    remove_stale_staging_files(dir.path());
    EXPECT_FALSE(std::filesystem::exists(dir / earlier_run));
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(dir / ("folder." + gone + "-9.tmp"))) << "only files";

    // Those of one file alone, in a folder that other programs share.
    const test::TempDir shared;
    const std::string of_state = "state.json." + gone + "-4.tmp";
    // Each name misses in one respect: another target, a longer target that starts alike, the
    // target itself, a running writer, and a subfolder, which this call doesn't enter.
    const std::vector<std::string> others = {
        "other.json." + gone + "-0.tmp", "state.json.old." + gone + "-1.tmp", "state.json",
        "state.json." + mine + "-2.tmp", "sub/state.json." + gone + "-3.tmp"};
    test::put_file(shared / of_state, "x");
    for (const std::string& name : others) test::put_file(shared / name, "x");
    remove_stale_staging_files_of(shared / "state.json");
    EXPECT_FALSE(std::filesystem::exists(shared / of_state));
    for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(shared / name)) << name;
}

}  // namespace
}  // namespace vantor
