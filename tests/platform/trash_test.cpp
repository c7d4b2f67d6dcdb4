/*
 * Moves real files into a trash folder under a temporary home, then reads back both the files and
 * the records of where they came from.
 */
#include "platform/trash.hpp"

#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <cstdlib>

namespace vantor {
namespace {

using testing::ElementsAre;

TEST(SystemTrash, KeepsWhereEachFileCameFromSoThatItCanGoBack) {
    const test::TempHome home;
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const test::TempDir music;
    test::put_file(music / "Album 1/cover.jpg", "first");
    test::put_file(music / "Album 2/cover.jpg", "second");

    const auto trash = system_trash();
    // The order counts: the first cover.jpg keeps its name, and the second has to give way and
    // becomes cover.jpg.2.
    ASSERT_TRUE(trash->move_to_trash(music / "Album 1/cover.jpg"));
    ASSERT_TRUE(trash->move_to_trash(music / "Album 2/cover.jpg"));
    ::unsetenv("XDG_DATA_HOME");

    EXPECT_THAT(test::file_names(music / "Album 1"), testing::IsEmpty());
    EXPECT_THAT(test::file_names(home / "data/Trash/files"), ElementsAre("cover.jpg", "cover.jpg.2"));
    EXPECT_EQ(test::file_bytes(home / "data/Trash/files/cover.jpg.2"), "second");
    const std::string info = test::file_bytes(home / "data/Trash/info/cover.jpg.2.trashinfo");
    // The space in the folder's name is written as %20, while the slashes stand as they are.
    EXPECT_THAT(info, testing::StartsWith("[Trash Info]\nPath=" + (music / "Album%202/cover.jpg").native() +
                                          "\nDeletionDate="));
    EXPECT_FALSE(trash->move_to_trash(music / "gone.jpg"));
    // A move that fails leaves no record behind. The listing is compared in order, and "2" sorts
    // before "t".
    EXPECT_THAT(test::file_names(home / "data/Trash/info"),
                ElementsAre("cover.jpg.2.trashinfo", "cover.jpg.trashinfo"));
}

}  // namespace
}  // namespace vantor
