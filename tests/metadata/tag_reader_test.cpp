/*
 * Checks what the editor is shown for a file on disk, and how cover images are recognised. The
 * fixture makes real audio in a temporary folder, with tags or loose images beside it, and reads
 * it back through read_tags_for_editor; one test first saves through write_tags. The later tests
 * feed image bytes straight to inspect_cover_image, which takes the type and size from the
 * content. Failures are compared as whole messages, so a changed wording shows up here.
 */
#include "metadata/tag_reader.hpp"

#include "metadata/cover_image.hpp"
#include "metadata/tag_writer.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using test::Container;
using testing::Optional;

class TagReader : public testing::Test {
  protected:
    // The name is fixed, so a test can hold only one such file at a time.
    Path flac(const test::Tags& tags) {
        const Path path = dir / "song.flac";
        test::make_audio(path, {.container = Container::Flac, .tags = tags});
        return path;
    }

    // A failed read is recorded and gives empty values, so that the test goes on to its own checks
    // instead of using a result that isn't there.
    TagValues read(const Path& path) {
        auto values = read_tags_for_editor(path.native());
        if (!values) ADD_FAILURE() << values.error();
        return values.value_or(TagValues{});
    }

    test::TempHome home;  // where a save notes its staged copies
    test::TempDir dir;
};

TEST_F(TagReader, JoinsDistinctValuesAndPicksTheFullestDate) {
    const Path path = flac({{"LABEL", "Label One"},
                            {"PUBLISHER", "LABEL ONE"},
                            {"YEAR", "2019"},
                            {"RELEASEDATE", "2019-05-01"},
                            {"BPM", "0"},
                            {"CATALOGNUMBER", " HES012 "}});
    test::FakeTrash trash(dir / "trash");
    ASSERT_TRUE(write_tags(std::vector{path.native()}, {.artist = "A; a; B"}, false, trash));

    const TagValues values = read(path);
    EXPECT_EQ(values.artist, "A; B");
    // LABEL and PUBLISHER differ only in case, so they count as one value and the first spelling
    // is shown.
    EXPECT_EQ(values.label, "Label One");
    // YEAR and RELEASEDATE agree on 2019, so the fuller of the two is shown.
    EXPECT_EQ(values.date, "2019-05-01");
    EXPECT_EQ(values.bpm, "") << "a BPM of 0 is no BPM";
    EXPECT_EQ(values.catalog_number, "HES012");
}

TEST_F(TagReader, ShowsTheTagsPictureOfAnyTypeBeforeTheFolders) {
    const Path path = dir / "song.mp3";
    test::run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i 'sine=duration=1' -f lavfi -i "
        "'color=c=red:s=24x12:d=1' -map 0:a -map 1:v -frames:v 1 -c:v png -disposition:v attached_pic "
        "-metadata:s:v:0 'comment=Cover (back)' -c:a libmp3lame " +
        test::shell_quoted(path));
    // The folder's image is 8 pixels wide and the embedded one 24, so the width checked below
    // tells which of them was taken.
    test::put_file(dir / "cover.png", test::make_image("png", 8, 8));

    const TagValues values = read(path);
    ASSERT_TRUE(values.picture);
    EXPECT_EQ(values.picture->mime_type, "image/png");
    EXPECT_EQ(values.picture->width, 24U);
    EXPECT_FALSE(values.picture_from_folder);
}

TEST_F(TagReader, AFileWithoutTagsShowsTheFirstFolderImageThatLoads) {
    const Path path = dir / "bare.wav";
    test::run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i 'sine=duration=1' -fflags +bitexact "
        "-map_metadata -1 -c:a pcm_s16le " +
        test::shell_quoted(path));
    // This name is a cover's but its content is no image, so the search has to go on to folder.png
    // rather than end here with no picture.
    test::put_file(dir / "cover.jpg", "not an image");
    const std::string image = test::make_image("png", 12, 10);
    test::put_file(dir / "folder.png", image);

    const TagValues values = read(path);
    EXPECT_EQ(values.title, "");
    EXPECT_EQ(values.album, "");
    EXPECT_THAT(values.picture, Optional(CoverImage{image, "image/png", 12, 10}));
    EXPECT_TRUE(values.picture_from_folder);
}

TEST_F(TagReader, SaysWhyAFileCannotBeRead) {
    const Path text = dir / "notes.flac";
    test::put_file(text, "just some words");
    test::put_file(dir / "tiny.wav", "\n");
    EXPECT_EQ(read_tags_for_editor((dir / "tiny.wav").native()).error(),
              "can't read tags from " + (dir / "tiny.wav").native() + ": not a readable audio file");
    EXPECT_EQ(read_tags_for_editor(text.native()).error(),
              "can't read tags from " + text.native() + ": not a readable audio file");
    EXPECT_EQ(read_tags_for_editor((dir / "gone.flac").native()).error(),
              "Audio file not found on disk: " + (dir / "gone.flac").native());
}

TEST(CoverImages, TakesTheFourWebFormatsWithTheirSize) {
    const struct {
        std::string codec;
        std::string mime_type;
    } cases[] = {{"png", "image/png"}, {"mjpeg", "image/jpeg"}, {"gif", "image/gif"}, {"webp", "image/webp"}};
    for (const auto& [codec, mime_type] : cases) {
        // Width and height differ, so swapping them in any one format would fail.
        const auto image = inspect_cover_image(test::make_image(codec, 34, 18));
        ASSERT_TRUE(image) << codec << ": " << image.error();
        EXPECT_EQ(image->mime_type, mime_type);
        EXPECT_EQ(image->width, 34U) << codec;
        EXPECT_EQ(image->height, 18U) << codec;
    }
}

TEST(CoverImages, RefusesWhatItCannotShow) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL, where a plain literal would end. The RIFF case has
    // the start of a WebP file but is too short to name its kind, and the empty string must be
    // refused without reading past its end.
    for (const std::string& start : {"II*\0tiff data"s, "RIFF\0z"s, ""s}) {
        EXPECT_EQ(inspect_cover_image(start).error(), "Unsupported image format (use JPEG, PNG, or WebP).");
    }
    // Twenty bytes hold the 8-byte signature, the chunk's length and name of 4 bytes each, and the
    // 4-byte width, so the cut falls just before the height.
    EXPECT_EQ(inspect_cover_image(test::make_image("png", 4, 4).substr(0, 20)).error(),
              "Invalid image file: the PNG header is cut short");
    EXPECT_EQ(inspect_cover_image("\xff\xd8\xff\xe0\x00\x01").error(),
              "Invalid image file: the JPEG has no frame header");
    // A few bytes that would decode to gigabytes.
    EXPECT_EQ(inspect_cover_image("GIF89a\x20\x4e\x20\x4e\0\0\0"s).error(),
              "Invalid image file: at 20000 × 20000 pixels it is larger than any cover needs");
    const test::TempDir dir;
    EXPECT_EQ(load_cover_image(dir / "gone.png").error(),
              "can't read image " + (dir / "gone.png").native() + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vantor
