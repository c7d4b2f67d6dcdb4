#include "base/files.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>

namespace vantor {
namespace {

// Temporary names count the writes of a process, so this runs in a fresh process of its own.
TEST(AtomicWrite, NamesTemporaryFilesByProcessAndCountAndClearsStaleOnes) {
    const test::TempDir dir;
    const std::string command = fmt::format(
        "cd '{}' && '{}' --gtest_also_run_disabled_tests "
        "--gtest_filter=AtomicWriteProbe.DISABLED_FirstWrites "
        ">log 2>&1",
        dir.path().native(), std::filesystem::read_symlink("/proc/self/exe").native());
    EXPECT_EQ(std::system(command.c_str()), 0) << test::file_bytes(dir / "log");
    EXPECT_THAT(test::file_names(dir.path()), testing::ElementsAre("a", "log"));
}

TEST(AtomicWriteProbe, DISABLED_FirstWrites) {
    // Left by a dead process that had this id: the first two writes, whatever their targets, meet
    // them. Made without the writer, which would count.
    ASSERT_TRUE(File::create_new(fmt::format("a.{}-0.tmp", ::getpid())));
    ASSERT_TRUE(File::create_new(fmt::format("b.{}-1.tmp", ::getpid())));

    EXPECT_EQ(atomic_write("a", "one").error(), "File exists (os error 17)");
    EXPECT_EQ(atomic_write("b", "two").error(), "File exists (os error 17)");
    ASSERT_TRUE(atomic_write("a", "three"));
    EXPECT_EQ(test::file_bytes("a"), "three");
}

}  // namespace
}  // namespace vantor
