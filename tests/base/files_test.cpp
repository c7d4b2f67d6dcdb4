#include "base/files.hpp"

#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace vantor {
namespace {

using testing::ElementsAre;

TEST(AtomicWrite, AFailureLeavesTheTargetAndNothingElse) {
    const test::TempDir dir;
    test::put_file(dir / "taken/inside", "kept");

    EXPECT_FALSE(atomic_write(dir / "taken", "new"));
    EXPECT_EQ(atomic_write(dir / "..", "new").error(), "no file name");
    EXPECT_EQ(atomic_write(dir / "absent/file", "new").error(), "No such file or directory (os error 2)");
    EXPECT_THAT(test::file_names(dir.path()), ElementsAre("taken"));
    EXPECT_EQ(test::file_bytes(dir / "taken/inside"), "kept");
}

TEST(AtomicWrite, APrivateFileReplacesASharedOne) {
    using std::filesystem::perms;
    const test::TempDir dir;
    test::put_file(dir / "state", "old");

    ASSERT_TRUE(atomic_write(dir / "state", "", FileMode::Private));
    EXPECT_EQ(read_file(dir / "state"), "");
    EXPECT_EQ(std::filesystem::status(dir / "state").permissions(), perms::owner_read | perms::owner_write);
}

TEST(AtomicWrite, AKilledWriterLeavesTheOldFileOrTheNew) {
    const test::TempDir dir;
    const std::string versions[] = {std::string(300'000, 'a'), std::string(500'000, 'b')};
    test::put_file(dir / "file", versions[0]);

    for (int round = 0; round < 25; ++round) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        for (int i = 1; writer == 0; ++i) static_cast<void>(atomic_write(dir / "file", versions[i % 2]));
        std::this_thread::sleep_for(std::chrono::microseconds(400 * round));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);

        const std::string found = test::file_bytes(dir / "file");
        ASSERT_TRUE(found == versions[0] || found == versions[1]) << found.size() << " bytes";
    }
}

}  // namespace
}  // namespace vantor
