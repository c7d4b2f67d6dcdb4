/*
 * Checks what happens to the cover image lying in an album's folder when the album's cover is
 * replaced or removed. The calls get the paths of the tracks, work out the folder from them, and
 * send old images to a FakeTrash that records the names moved and can be told to refuse some. An
 * empty result means there is nothing to tell the user; otherwise it holds the note to show. The
 * tests look at three things together: the note, the order of names in trash.moved, and the files
 * left in the folder. The last one runs the same work through write_tags on a real FLAC file.
 */
#include "metadata/folder_cover.hpp"

#include "metadata/tag_reader.hpp"
#include "metadata/tag_writer.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

class FolderCover : public testing::Test {
  protected:
    // Puts two placeholder tracks in the folder, creating it where needed, and returns their
    // paths. Their content is not audio: for the folder cover just the place of the tracks
    // matters.
    std::vector<std::string> tracks(const Path& folder) {
        std::vector<std::string> paths;
        for (const char* name : {"01.flac", "02.flac"}) {
            test::put_file(folder / name, "audio");
            paths.push_back((folder / name).native());
        }
        return paths;
    }

    test::TempHome home;  // where the temporary covers are noted
    test::TempDir dir;
    test::TempDir trash_folder;
    // Takes its folder from trash_folder, so it must be declared after it; members are initialised
    // in the order of declaration.
    test::FakeTrash trash{trash_folder.path()};
    const NewCover png{"new png", "image/png"};
};

TEST_F(FolderCover, ReplacesTheFirstCoverAndLeavesOtherNames) {
    const auto paths = tracks(dir.path());
    test::put_file(dir / "cover.jpg", "old jpg");
    test::put_file(dir / "front.png", "front");

    EXPECT_EQ(replace_folder_cover(paths, png, trash), std::nullopt);
    // The new image is a PNG, so writing it does not overwrite cover.jpg. The old file has to be
    // moved away, or the folder would hold two covers. "front" is another name and stays as it
    // was.
    EXPECT_THAT(trash.moved, ElementsAre("cover.jpg"));
    EXPECT_THAT(test::file_names(dir.path()), ElementsAre("01.flac", "02.flac", "cover.png", "front.png"));
    EXPECT_EQ(test::file_bytes(dir / "cover.png"), "new png");
    EXPECT_EQ(test::file_bytes(dir / "front.png"), "front");
}

TEST_F(FolderCover, FindsTheCoverWhateverTheCaseOfItsName) {
    const auto paths = tracks(dir.path());
    test::put_file(dir / "Folder.JPG", "old");

    // The new file keeps the old one's spelling, "Folder", and takes its extension from the image
    // type.
    EXPECT_EQ(replace_folder_cover(paths, {"new", "image/tiff"}, trash), std::nullopt);
    EXPECT_THAT(trash.moved, ElementsAre("Folder.JPG"));
    EXPECT_EQ(test::file_bytes(dir / "Folder.jpg"), "new") << "an unknown type is written as a JPEG";
}

TEST_F(FolderCover, TouchesOnlyTheCoverAmongWhatOtherProgramsLeft) {
    const auto paths = tracks(dir.path());
    const std::vector<std::string> others = {
        "AlbumArtSmall.jpg", "AlbumArt_{6A1F3C2B-0000-0000-0000-000000000000}_Large.jpg",
        "Folder.jpg",        "desktop.ini",
        "folder.png",        "front.jpg"};
    for (const std::string& name : others) test::put_file(dir / name, name);
    // Two files count as the cover here, since names are compared without regard to case.
    // "Folder.jpg" and "front.jpg" could serve as covers in a folder without this one, yet stay
    // untouched beside it.
    test::put_file(dir / "Cover.JPG", "old jpg");
    test::put_file(dir / "cover.png", "old png");

    EXPECT_EQ(replace_folder_cover(paths, png, trash), std::nullopt);
    EXPECT_THAT(trash.moved, ElementsAre("cover.png", "Cover.JPG")) << "one cover, whatever the case";
    // The name is put together from both sides: "Cover" as spelt in Cover.JPG, and ".png" from the
    // new image's type.
    EXPECT_EQ(test::file_bytes(dir / "Cover.png"), "new png");
    for (const std::string& name : others) EXPECT_EQ(test::file_bytes(dir / name), name);
}

TEST_F(FolderCover, ALinkedCoverIsReplacedInTheFolderAndWhatItPointsToKept) {
    const test::TempDir elsewhere;
    test::put_file(elsewhere / "shared.jpg", "shared");
    // Runs replacing and removing in a folder each, so that the second pass starts with a fresh
    // link.
    for (const bool removing : {false, true}) {
        const Path folder = dir / (removing ? "removed" : "replaced");
        const auto paths = tracks(folder);
        // Writing to cover.jpg without moving the link away first would follow it and overwrite
        // the shared image elsewhere.
        std::filesystem::create_symlink(elsewhere / "shared.jpg", folder / "cover.jpg");
        const auto note = removing ? remove_folder_cover(paths, trash)
                                   : replace_folder_cover(paths, {"new jpg", "image/jpeg"}, trash);
        EXPECT_EQ(note, std::nullopt);
        EXPECT_EQ(test::file_bytes(elsewhere / "shared.jpg"), "shared") << removing;
        // is_symlink looks at the entry itself, while the exists below follows links and would
        // also be false for a link left dangling.
        EXPECT_EQ(std::filesystem::is_symlink(folder / "cover.jpg"), false) << removing;
    }
    EXPECT_EQ(test::file_bytes(dir / "replaced/cover.jpg"), "new jpg");
    EXPECT_FALSE(std::filesystem::exists(dir / "removed/cover.jpg"));
}

TEST_F(FolderCover, TheTargetGoesToTheTrashFirstAndItsNamesakesAfter) {
    const auto paths = tracks(dir.path());
    test::put_file(dir / "cover.jpg", "old jpg");
    test::put_file(dir / "cover.png", "old png");

    EXPECT_EQ(replace_folder_cover(paths, png, trash), std::nullopt);
    // The file that the new image will take the place of goes first. If the trash refuses it,
    // nothing else in the folder has been changed yet.
    EXPECT_THAT(trash.moved, ElementsAre("cover.png", "cover.jpg"));
    EXPECT_THAT(test::file_names(dir.path()), ElementsAre("01.flac", "02.flac", "cover.png"));
    EXPECT_EQ(test::file_bytes(dir / "cover.png"), "new png");
}

TEST_F(FolderCover, AFolderWithoutACoverGetsNone) {
    const auto paths = tracks(dir.path());
    // Replacing changes a cover that is there and does not add one, so without a cover both calls
    // leave the folder alone and have nothing to report.
    EXPECT_EQ(replace_folder_cover(paths, png, trash), std::nullopt);
    EXPECT_EQ(remove_folder_cover(paths, trash), std::nullopt);
    EXPECT_THAT(test::file_names(dir.path()), ElementsAre("01.flac", "02.flac"));
}

TEST_F(FolderCover, AnAlbumInSeveralFoldersIsLeftAlone) {
    auto paths = tracks(dir / "CD1");
    const auto second = tracks(dir / "CD2");
    paths.insert(paths.end(), second.begin(), second.end());
    // Several folders alone are no reason for a note; it appears once one of them has a cover that
    // was left in place.
    EXPECT_EQ(replace_folder_cover(paths, png, trash), std::nullopt) << "no folder has a cover";

    test::put_file(dir / "CD2/cover.jpg", "old");
    const std::string note = "folder cover art was left alone because this album's tracks are in 2 folders";
    EXPECT_THAT(replace_folder_cover(paths, png, trash), Optional(note));
    EXPECT_THAT(remove_folder_cover(paths, trash), Optional(note));
    EXPECT_THAT(trash.moved, IsEmpty());
}

TEST_F(FolderCover, RemovingMovesEveryCoverItCanAndNamesTheRest) {
    const auto paths = tracks(dir.path());
    // Removing takes the images under each of the three names, where replacing takes those of one
    // name. Otherwise the next name in line would show up as the cover.
    for (const char* name : {"cover.jpg", "folder.png", "front.gif"}) test::put_file(dir / name, "old");
    // Refuses the middle one, to show that the work goes on to front.gif after a failure.
    trash.refused = {"folder.png"};

    EXPECT_THAT(
        remove_folder_cover(paths, trash),
        Optional(std::string("couldn't move folder.png to the Trash (the trash refused folder.png), so the "
                             "folder cover may still show")));
    EXPECT_THAT(trash.moved, ElementsAre("cover.jpg", "front.gif"));
}

TEST_F(FolderCover, ACoverThatCannotBeTrashedStaysWithNoNewOneBesideIt) {
    const auto paths = tracks(dir.path());
    test::put_file(dir / "cover.jpg", "old");
    test::put_file(dir / "cover.png", "old png");
    trash.refused = {"cover.png"};

    // The target itself is refused, so the call stops before it touches cover.jpg or writes
    // anything.
    EXPECT_THAT(
        replace_folder_cover(paths, png, trash),
        Optional(std::string("couldn't move cover.png to the Trash (the trash refused cover.png); the folder "
                             "images were left as they were")));
    EXPECT_THAT(test::file_names(dir.path()), ElementsAre("01.flac", "02.flac", "cover.jpg", "cover.png"));

    trash.refused = {"cover.png"};
    // With a JPEG the target is cover.jpg, which the trash accepts, so the new image is written.
    // The refused cover.png is now a mere namesake, and its failure is reported without undoing
    // the rest.
    EXPECT_THAT(
        replace_folder_cover(paths, {"new jpg", "image/jpeg"}, trash),
        Optional(std::string("couldn't move cover.png to the Trash (the trash refused cover.png), so it may "
                             "still show")));
    EXPECT_EQ(test::file_bytes(dir / "cover.jpg"), "new jpg");
}

TEST(FolderCoverNames, JoinsTheNamesOfFiles) {
    // "/a/.." and "/" have no file name worth showing and are left out, not joined as empty
    // entries.
    EXPECT_EQ(join_file_names(std::vector<Path>{"/a/cover.jpg", "/a/..", "/", "front.png"}),
              "cover.jpg, front.png");
    // A folder is listed once, in the order first met, and a bare "2.flac" names no folder at all.
    EXPECT_THAT(album_folders(std::vector<std::string>{"/a/1.flac", "2.flac", "/b/3.flac", "/a/4.flac"}),
                ElementsAre("/a", "/b"));
}

TEST_F(FolderCover, ASaveOfTheAlbumReplacesTheFolderImageAndTheEmbeddedOne) {
    const Path song = dir / "01.flac";
    // A real FLAC with a picture of its own is needed here, since write_tags and the reader parse
    // the file.
    test::make_audio(song, {.container = test::Container::Flac, .tags = {{"title", "One"}}, .cover = true});
    test::put_file(dir / "cover.jpg", "old jpg");
    const std::string image = test::make_image("png", 40, 30);

    const auto outcome =
        write_tags(std::vector{song.native()}, {.cover = NewCover{image, "image/png"}}, true, trash);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->cover_note, std::nullopt);
    EXPECT_THAT(trash.moved, ElementsAre("cover.jpg"));
    EXPECT_EQ(test::file_bytes(dir / "cover.png"), image);
    const auto values = read_tags_for_editor(song.native());
    EXPECT_THAT(values->picture, Optional(CoverImage{image, "image/png", 40, 30}));
    // The folder now holds the same image, so equal bytes alone would not prove that the picture
    // was embedded. This flag does.
    EXPECT_FALSE(values->picture_from_folder);

    ASSERT_TRUE(write_tags(std::vector{song.native()}, {.cover = RemoveCover{}}, true, trash));
    // The trash keeps its record across both saves, so the image put there by the first save
    // follows the one it replaced.
    EXPECT_THAT(trash.moved, ElementsAre("cover.jpg", "cover.png"));
    EXPECT_EQ(read_tags_for_editor(song.native())->picture, std::nullopt);
}

}  // namespace
}  // namespace vantor
