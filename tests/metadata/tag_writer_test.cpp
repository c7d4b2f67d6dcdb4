/*
 * Saves tag edits to real audio files and checks both what changed and what had to stay: other
 * fields, the decoded sound, file ownership, links and folder contents. Most tests build a file in
 * a temporary folder, call write_tags, then read the result through read_tags_for_editor and, as a
 * second opinion, through ffprobe. Some files are assembled byte by byte to take shapes that
 * ffmpeg would not produce. The later tests make saves fail or kill them midway, and check that
 * each file is whole and that staged copies and their notes are cleared away.
 */
#include "metadata/tag_writer.hpp"

#include "base/text.hpp"
#include "metadata/saved_copy_check.hpp"
#include "metadata/staging_notes.hpp"
#include "metadata/tag_reader.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace vantor {
namespace {

using test::Container;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;
using testing::Not;
using testing::Pair;

// The names label failures and also serve as file names once their spaces are replaced. They tell
// the two ID3 versions apart, which the extension of an MP3 can't do.
std::string container_name(Container container) {
    switch (container) {
        case Container::Flac: return "flac";
        case Container::Mp3v23: return "mp3 v2.3";
        case Container::Mp3v24: return "mp3 v2.4";
        case Container::M4a: return "m4a";
        case Container::Ogg: return "ogg";
        case Container::Wav: return "wav";
    }
    return {};
}

// The values have parts that a careless edit would lose: a track total after the slash, a month
// and day after the year, and a second line in the comment.
const test::Tags album_tags = {
    {"title", "Old Title"}, {"artist", "Old Artist"}, {"album", "Old Album"},
    {"track", "3/12"},      {"date", "2019-03-08"},   {"comment", "first line\nsecond line"},
    {"genre", "Techno"},
};

// What players keep in tags of their own, which no edit of ours may touch.
test::Tags kept_tags(Container container) {
    // The keys differ by container, and WAV gets none, so a loop over these tags checks nothing
    // for a WAV file.
    switch (container) {
        case Container::Flac:
        case Container::Ogg:
            return {{"REPLAYGAIN_TRACK_GAIN", "-6.52 dB"},
                    {"LYRICS", "la la la"},
                    {"TRACKTOTAL", "12"},
                    {"CUSTOM_THING", "kept"}};
        case Container::Mp3v23:
        case Container::Mp3v24:
            return {{"REPLAYGAIN_TRACK_GAIN", "-6.52 dB"}, {"lyrics", "la la la"}, {"CUSTOM_THING", "kept"}};
        case Container::M4a: return {{"lyrics", "la la la"}, {"composer", "Someone"}};
        case Container::Wav: return {};
    }
    return {};
}

test::Tags fixture_tags(Container container) {
    test::Tags tags = album_tags;
    const test::Tags kept = kept_tags(container);
    tags.insert(tags.end(), kept.begin(), kept.end());
    return tags;
}

class TagWriter : public testing::Test {
  protected:
    // Returns the path as a string because write_tags takes a list of strings. A second call with
    // the same name and an equal extension would land on the same file, so tests give each file
    // its own name.
    std::string audio(const std::string& name, Container container, bool cover = false) {
        const Path path = dir / (name + test::extension_of(container));
        test::make_audio(path, {.container = container, .tags = fixture_tags(container), .cover = cover});
        return path.native();
    }

    // The folder holds the given files and nothing that a save left behind.
    void expect_only(const std::vector<std::string>& names) {
        // The match is exact but ignores order, so a leftover staged copy fails it just as a
        // missing file does.
        EXPECT_THAT(test::file_names(dir.path()), testing::UnorderedElementsAreArray(names));
    }

    test::TempHome home;  // where the staged copies are noted
    test::TempDir dir;
    // The trash lies beside the test folder and not in it, so that files moved there don't count
    // in expect_only. Its path is built from dir, which must therefore be declared first.
    test::FakeTrash trash{dir.path().parent_path() / (dir.path().filename().native() + "-trash")};
};

// The decoded checksum covers the gapless trimming too: ffmpeg applies the encoder delay and padding
// that the LAME header and the MP4 edit list give.
TEST_F(TagWriter, SavesAnAlbumOfEveryFormatAndKeepsWhatWasNotTyped) {
    const Container containers[] = {Container::Flac, Container::Mp3v23, Container::Mp3v24,
                                    Container::M4a,  Container::Ogg,    Container::Wav};
    std::vector<std::string> paths, sounds, names = {"cover.png"};
    std::vector<std::map<std::string, std::string>> before;
    for (const Container container : containers) {
        const std::string name = container_name(container);
        // Without the version in the name both MP3 files would be called the same, and the second
        // would overwrite the first.
        paths.push_back(audio(replace_all(name, " ", "-"), container,
                              container != Container::Wav && container != Container::Ogg));
        // The sound and tags must be taken now, because the save puts new files at these same
        // paths.
        sounds.push_back(test::decoded_md5(paths.back()));
        before.push_back(test::probe_tags(paths.back()));
        names.push_back(Path(paths.back()).filename().native());
    }
    test::put_file(dir / "Cover.JPG", "old cover");
    const std::string cover = test::make_image("png", 64, 64);

    // A field left out of the edit means "leave it alone". The album is typed with outer spaces,
    // which the save is expected to drop.
    const TagEdit edit{.album = "  New Album ",
                       .catalog_number = "CAT-012",
                       .genres = "Electronic; Dubstep",
                       .cover = NewCover{cover, "image/png"}};
    const auto outcome = write_tags(paths, edit, true, trash);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->files_written, paths.size());
    EXPECT_EQ(outcome->cover_note, std::nullopt);
    // The old folder cover goes to the trash, and the new image takes over its name in the same
    // letter case, with the extension of its own type: Cover.JPG becomes Cover.png.
    EXPECT_THAT(trash.moved, ElementsAre("Cover.JPG"));
    EXPECT_EQ(test::file_bytes(dir / "Cover.png"), cover);
    // The first slot was set aside for the folder cover and gets its real name only here.
    names.front() = "Cover.png";
    expect_only(names);

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Container container = containers[i];
        SCOPED_TRACE(container_name(container));
        auto after = test::probe_tags(paths[i]);
        EXPECT_EQ(after["album"], "New Album");
        // How several genres come out of ffprobe depends on the container: joined with or without
        // a space, or only the first of them.
        EXPECT_THAT(after["genre"],
                    testing::AnyOf("Electronic;Dubstep", "Electronic; Dubstep", "Electronic"));
        for (const auto& [key, value] : kept_tags(container)) {
            // The comparison is with what ffprobe said before the save rather than with the
            // fixture's text, as a container may store a value in a form of its own. Keys are
            // lowered first because the fixture spells some of them in capitals.
            EXPECT_EQ(after[ascii_lower(key)], before[i][ascii_lower(key)]) << key;
        }
        for (const std::string key : {"title", "artist", "track", "comment"}) {
            EXPECT_EQ(after[key], before[i][key]) << key;
        }
        // The checksum is of the decoded sound, so the tag may change size freely but no sample
        // may differ.
        EXPECT_EQ(test::decoded_md5(paths[i]), sounds[i]);
        const auto values = read_tags_for_editor(paths[i]);
        ASSERT_TRUE(values) << values.error();
        EXPECT_EQ(values->catalog_number, "CAT-012");
        EXPECT_THAT(values->picture, testing::Optional(CoverImage{cover, "image/png", 64, 64}));
        if (container == Container::Mp3v23 || container == Container::Mp3v24) {
            const std::string bytes = test::file_bytes(paths[i]);
            // The fourth byte of an ID3v2 header is the major version, so a 2.3 tag that was
            // turned into 2.4 on saving would show here.
            EXPECT_EQ(bytes[3], container == Container::Mp3v23 ? 3 : 4) << "ID3v2 version";
            // An ID3v1 tag is the last 128 bytes of a file and begins with "TAG".
            EXPECT_NE(bytes.substr(bytes.size() - 128, 3), "TAG") << "no ID3v1 tag was added";
        }
    }
}

TEST_F(TagWriter, EditsOneTrackAndKeepsTheTrackTotal) {
    for (const Container container : {Container::Flac, Container::Mp3v23, Container::M4a}) {
        SCOPED_TRACE(container_name(container));
        const std::string path = audio("track", container);
        // An empty comment is an edit that clears the field, unlike a field that isn't named. The
        // doubled semicolon in the artist makes an empty part, which is dropped.
        const TagEdit edit{.title = "New Title",
                           .artist = "A;B;;C",
                           .track_number = "4",
                           .date = "2021",
                           .release_type = "EP",
                           .bpm = "128",
                           .remixer = "Someone Else",
                           .comment = ""};
        ASSERT_TRUE(write_tags(std::vector{path}, edit, false, trash));

        const auto values = read_tags_for_editor(path);
        ASSERT_TRUE(values) << values.error();
        EXPECT_EQ(values->title, "New Title");
        EXPECT_EQ(values->artist, "A; B; C");
        // Only the number was typed, so 3/12 becomes 4/12 and the total survives.
        EXPECT_EQ(values->track_number, "4/12");
        EXPECT_EQ(values->date, "2021-03-08") << "a new year keeps the month and day";
        EXPECT_EQ(values->release_type, "EP");
        EXPECT_EQ(values->bpm, "128");
        EXPECT_EQ(values->remixer, "Someone Else");
        EXPECT_EQ(values->comment, "");
        EXPECT_EQ(values->album, "Old Album");
        EXPECT_EQ(test::probe_tags(path)["title"], "New Title");
        std::filesystem::remove(path);
    }
}

// The width and height that the first PICTURE block of a FLAC file states.
std::pair<std::uint32_t, std::uint32_t> flac_picture_size(const std::string& file) {
    // Reads a big-endian number. The cast to unsigned char matters where char is signed: a byte of
    // 0x80 or more would otherwise spread ones over the upper bits.
    const auto number = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(file[at + i]);
        return value;
    };
    // The walk starts after the 4-byte "fLaC" mark. Each block has one byte of type and three of
    // length before its data, so a first block of 34 bytes moves the position from 4 to 4 + 4 + 34
    // = 42.
    for (std::size_t at = 4; at + 4 <= file.size(); at += 4 + number(at + 1, 3)) {
        // The top bit only marks the last metadata block, so it is masked off before the type is
        // compared with 6, the type of a PICTURE block.
        if ((file[at] & 0x7f) != 6) continue;
        // Skips the block's 4-byte header and the 4-byte picture type. The two texts that follow
        // each have a 4-byte length in front, and width and height come straight after them.
        std::size_t field = at + 8;
        field += 4 + number(field, 4);  // the MIME type
        field += 4 + number(field, 4);  // the description
        return {number(field, 4), number(field + 4, 4)};
    }
    // No picture block was found, which a test sees as a size that can't match a real cover.
    return {0, 0};
}

// What the editor writes, other programs read as the editor shows it: several artists of an
// ID3v2.3 tag or an MP4 atom as one text (their readers show only the first of several), and the
// size of a FLAC picture in its block.
TEST_F(TagWriter, OtherProgramsReadWhatTheEditorShows) {
    const std::string cover = test::make_image("png", 64, 48);
    for (const Container container :
         {Container::Mp3v23, Container::Mp3v24, Container::Flac, Container::Ogg, Container::M4a}) {
        SCOPED_TRACE(container_name(container));
        const Path path = dir / ("c" + test::extension_of(container));
        test::make_audio(path, {.container = container, .tags = {{"artist", "Old Artist"}}});
        ASSERT_TRUE(write_tags(std::vector{path.native()},
                               {.artist = "Ann Arbor; Ben Bay", .cover = NewCover{cover, "image/png"}}, false,
                               trash));
        const auto shown = read_tags_for_editor(path.native());
        ASSERT_TRUE(shown) << shown.error();
        EXPECT_EQ(shown->artist, "Ann Arbor; Ben Bay");
        // ID3v2.4 holds them as several texts of one frame, its own form, of which ffmpeg shows the first.
        if (container != Container::Mp3v24) {
            // Both spellings pass because ffmpeg joins repeated Vorbis fields with a bare
            // semicolon, while a single joined text keeps the space.
            EXPECT_THAT(test::probe_tags(path)["artist"],
                        testing::AnyOf("Ann Arbor; Ben Bay", "Ann Arbor;Ben Bay"));
        }
        if (container == Container::Flac) {
            EXPECT_EQ(flac_picture_size(test::file_bytes(path)), std::pair(64U, 48U));
        }
    }
}

using test::id3v2_frame;
using test::make_id3_mp3;

// The data is the whole body of the frame, including the encoding byte of a text frame. Bodies
// with NUL bytes have to come as strings of explicit length, or they would end at the first NUL.
std::string id3v23_frame(std::string_view id, std::string_view data, char format_flags = 0) {
    return id3v2_frame(id, data, format_flags, 3);
}

// The tag header must state the same version as its frames, since ID3v2.3 stores frame sizes as
// plain numbers and ID3v2.4 with seven bits to a byte.
void make_id3v23_mp3(const Path& path, const std::string& frames) {
    make_id3_mp3(path, frames, 3);
}

TEST_F(TagWriter, AnId3v23TagKeepsTheFramesThatLaterVersionsDropped) {
    const Path path = dir / "old.mp3";
    const std::string volume = id3v23_frame("RVAD", std::string("\x03\x10\x12\x34\x12\x34\0\0\0\0", 10));
    const std::string unknown = id3v23_frame("XYZW", "private bytes");
    // Each explicit length counts the leading encoding byte, so "Old Title" with its 9 letters
    // needs 10. In the year and day frames the NUL is a literal of its own because digits right
    // after \0 would be taken into the octal escape: "\02019" would begin with \020.
    const std::string frames = id3v23_frame("TIT2", std::string("\0Old Title", 10)) +
                               id3v23_frame("TYER", std::string("\0"
                                                                "2019",
                                                                5)) +
                               id3v23_frame("TDAT", std::string("\0"
                                                                "0803",
                                                                5)) +
                               volume + unknown;
    make_id3v23_mp3(path, frames);

    ASSERT_TRUE(write_tags(std::vector{path.native()}, {.album = "New Album"}, false, trash));
    const std::string bytes = test::file_bytes(path);
    EXPECT_EQ(bytes[3], 3);
    // The search is for the complete frame, header and body, so even a changed flag or size would
    // fail.
    EXPECT_THAT(bytes, HasSubstr(volume));
    EXPECT_THAT(bytes, HasSubstr(unknown));
    const auto values = read_tags_for_editor(path.native());
    EXPECT_EQ(values->title, "Old Title");
    // The date comes from two frames, TYER with the year and TDAT with day and month: 2019 and
    // 0803 make 2019-03-08.
    EXPECT_EQ(values->date, "2019-03-08");
    EXPECT_EQ(values->album, "New Album");
}

// Frames that the tag library can't read come as frames of unknown kind under their usual ids: they
// are read as nothing, and never written back changed. Encrypted ones would lose their mark on
// saving, so such a file is refused.
TEST_F(TagWriter, FramesThatCantBeReadAreLeftAsTheyAre) {
    const Path path = dir / "odd.mp3";
    // This is the encryption bit in the second flag byte of an ID3v2.3 frame.
    const char encrypted = 0x40;
    const std::vector<std::string> odd = {
        id3v23_frame("TXXX", std::string("\0comment\0secret", 15), encrypted),
        id3v23_frame("COMM", std::string("\0eng\0secret", 11), encrypted),
        id3v23_frame("APIC", std::string("\0image/png\0\x03\0png", 16), encrypted),
        id3v23_frame("TIT2", std::string("\0Odd", 4), encrypted),
    };
    // The one plain frame comes last, so reading it proves that the encrypted ones before it were
    // stepped over and did not end the tag.
    make_id3v23_mp3(path, join(odd, "") + id3v23_frame("TALB", std::string("\0Old Album", 10)));
    const std::string before = test::file_bytes(path);

    const auto values = read_tags_for_editor(path.native());
    ASSERT_TRUE(values) << values.error();
    EXPECT_EQ(values->album, "Old Album");
    // The encrypted title holds "Odd" in its body, so an empty title shows that the body was not
    // taken as text.
    EXPECT_EQ(values->title, "");
    EXPECT_EQ(values->comment, "");
    EXPECT_EQ(values->picture, std::nullopt);
    // The edit names two fields that have encrypted frames, and the whole save is refused rather
    // than only those fields.
    const auto saved =
        write_tags(std::vector{path.native()}, {.title = "New", .comment = "Mine"}, false, trash);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(),
              "can't save tags to " + path.native() +
                  ": it holds encrypted ID3v2 frames, which saving would spoil (no files were changed)");
    EXPECT_EQ(test::file_bytes(path), before);
    expect_only({"odd.mp3"});
}

// ffmpeg keeps a comment as a user text "comment" in ID3v2 and as DESCRIPTION in FLAC, and a
// description beside it that players show as one: a new comment replaces them too, so that no
// program still shows the old one.
TEST_F(TagWriter, ACommentChangesWhereverTheFileKeepsIt) {
    for (const Container container :
         {Container::Mp3v23, Container::Mp3v24, Container::Flac, Container::Ogg, Container::M4a}) {
        SCOPED_TRACE(container_name(container));
        const Path path = dir / ("c" + test::extension_of(container));
        test::make_audio(path,
                         {.container = container,
                          .tags = {{"comment", "Old words"}, {"description", "Old words"}, {"title", "T"}}});
        // Makes sure that the old text can be found as plain bytes at all. Without this, its
        // absence after the save would prove nothing.
        ASSERT_THAT(test::file_bytes(path), HasSubstr("Old words"));
        EXPECT_EQ(read_tags_for_editor(path.native())->comment, "Old words");

        ASSERT_TRUE(write_tags(std::vector{path.native()}, {.comment = "New words"}, false, trash));
        // Searching the raw bytes catches an old comment under any key, even one that neither the
        // editor nor ffprobe shows.
        EXPECT_THAT(test::file_bytes(path), Not(HasSubstr("Old words")));
        EXPECT_EQ(read_tags_for_editor(path.native())->comment, "New words");
        EXPECT_EQ(test::probe_tags(path)["comment"], "New words");
        EXPECT_EQ(test::probe_tags(path)["title"], "T");
    }
}

// ID3v2 tags in shapes that other programs write and the tag library misreads. Each reads as the
// other program wrote it, and a save keeps every field it did not change; any that would still be
// spoilt is refused with the file left as it was.
TEST_F(TagWriter, AnMp3TagShapedAsOtherProgramsWriteItKeepsItsFields) {
    // Puts the encoding byte 0, for Latin-1, before the text, as an ID3v2 text frame needs.
    const auto text = [](std::string_view value) { return std::string(1, '\0') + std::string(value); };
    const auto frames = [&](int version) {
        return id3v2_frame("TPE1", text("Old Artist"), 0, version) +
               id3v2_frame("TALB", text("Old Album"), 0, version) +
               id3v2_frame("TCON", text("Techno"), 0, version);
    };
    const std::string title = text("Salt Meridian");
    // The flags belong to the tag's header, where 0x40 announces an extended header; flags of
    // single frames are already part of the body.
    struct Shape {
        std::string name;
        int version;
        char flags;
        std::string body;
        std::string title;  // as the editor should show it
    };
    // The size of an ID3v2.3 extended header leaves out its own 4 bytes, so 6 stands for 10 bytes
    // and 0x0a for 14. A grouped frame has one extra byte before its text, marked by 0x20 in
    // version 2.3 and 0x40 in 2.4. The title body is 1 + 13 = 14 bytes, so a data length of 0x0e
    // is right and 0x30, which is 48, is not.
    const std::vector<Shape> shapes = {
        {"an ID3v2.3 extended header", 3, 0x40,
         std::string("\0\0\0\x06\0\0\0\0\0\0", 10) + id3v23_frame("TIT2", title) + frames(3),
         "Salt Meridian"},
        {"an ID3v2.3 extended header with a checksum", 3, 0x40,
         std::string("\0\0\0\x0a\x80\0\0\0\0\0\x12\x34\x56\x78", 14) + id3v23_frame("TIT2", title) +
             frames(3),
         "Salt Meridian"},
        {"an empty title frame", 3, 0, id3v23_frame("TIT2", "") + frames(3), ""},
        {"an empty title frame in ID3v2.4", 4, 0, id3v2_frame("TIT2", "", 0, 4) + frames(4), ""},
        {"a title in a group", 3, 0, id3v23_frame("TIT2", "\x01" + title, 0x20) + frames(3), "Salt Meridian"},
        {"a title in a group in ID3v2.4", 4, 0, id3v2_frame("TIT2", "\x01" + title, 0x40, 4) + frames(4),
         "Salt Meridian"},
        {"an ID3v2.4 data length that lies", 4, 0,
         id3v2_frame("TIT2", std::string("\0\0\0\x30", 4) + title, 0x01, 4) + frames(4), "Salt Meridian"},
        {"an ID3v2.4 data length that is right", 4, 0,
         id3v2_frame("TIT2", std::string("\0\0\0\x0e", 4) + title, 0x01, 4) + frames(4), "Salt Meridian"},
    };
    const Path path = dir / "song.mp3";
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Removing the last shape's file first makes sure that nothing of it can stand in for this
        // one.
        std::filesystem::remove(path);
        make_id3_mp3(path, shape.body, shape.version, shape.flags);
        const auto before = test::probe_tags(path);
        // The artist frame follows the title, so finding it here shows that ffmpeg gets past the
        // odd part and that its later answers can be compared.
        ASSERT_EQ(before.at("artist"), "Old Artist");
        const std::string sound = test::decoded_md5(path);
        const auto shown = read_tags_for_editor(path.native());
        ASSERT_TRUE(shown) << shown.error();
        EXPECT_EQ(shown->title, shape.title);
        EXPECT_EQ(shown->artist, "Old Artist");
        EXPECT_EQ(shown->genres, "Techno");

        const auto outcome = write_tags(std::vector{path.native()}, {.comment = "New words"}, false, trash);
        ASSERT_TRUE(outcome) << outcome.error();
        auto after = test::probe_tags(path);
        EXPECT_EQ(after["comment"], "New words");
        // The edited field is checked on its own and taken out, so that the rest can be compared
        // as a whole map, which also catches fields that were added or lost.
        after.erase("comment");
        // Where ffmpeg misread the title too, it now reads what the editor showed.
        auto expected = before;
        if (!shape.title.empty()) expected["title"] = shape.title;
        EXPECT_EQ(after, expected);
        EXPECT_EQ(test::decoded_md5(path), sound);
        // An empty title frame must still read as empty after the save, without borrowing text
        // from the frame behind it.
        EXPECT_EQ(read_tags_for_editor(path.native())->title, shape.title);
        expect_only({"song.mp3"});
    }
}

// An M4A whose atoms don't add up could make the tag library write for ever: it is refused before
// any copy is made.
TEST_F(TagWriter, AnM4aWhoseAtomsDontAddUpIsLeftAsItIs) {
    const std::string good = test::file_bytes(audio("01", Container::M4a));
    // The position counts from the atom's name. A value of -4 wraps around in the unsigned type,
    // and adding it steps back to the 4-byte size in front of the name.
    const auto patched = [&](std::string_view atom, std::size_t at, std::string_view bytes) {
        std::string file = good;
        file.replace(file.find(atom) + at, bytes.size(), bytes);
        return file;
    };
    // In the chunk table, 8 bytes past the name's start skips the name and the version and flags,
    // and reaches the entry count. The size given to the track, 0x01000000, is 16 MiB, far more
    // than its parent holds.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"a chunk table longer than its atom", patched("stco", 8, "\xff\xff\xff\xff")},
        {"a container longer than the file", patched("moov", -4, "\x7f\xff\xff\xff")},
        {"a child longer than its parent", patched("trak", -4, "\x01\0\0\0")},
    };
    const Path path = dir / "01.m4a";
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        test::put_file(path, bytes);
        const auto outcome = write_tags(std::vector{path.native()}, {.title = "New"}, false, trash);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(),
                  "can't save tags to " + path.native() +
                      ": its MP4 atoms don't add up, so it is left as it is (no files were changed)");
        // The bytes are compared as well as the message, since a refusal must come with the file
        // unaltered.
        EXPECT_EQ(test::file_bytes(path), bytes);
        expect_only({"01.m4a"});
    }
}

// Big-endian, as MP4 stores its numbers. The caller must make sure that four bytes follow the
// position, because the index is not checked.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Overwrites four bytes in place and never lengthens the string. The shifts run 24, 16, 8, 0, so
// 0x01020304 is stored as 01 02 03 04.
void write_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The offsets of the atoms on the way down to the first atom called `name`, outermost first.
std::vector<std::size_t> atom_path(const std::string& file, std::string_view name, std::size_t begin = 0,
                                   std::size_t end = std::string::npos) {
    // Only these atoms are entered. Others are stepped over whole, so bytes inside the sound data
    // that happen to spell a name are not mistaken for an atom.
    static constexpr std::string_view containers[] = {"moov", "trak", "mdia", "minf", "stbl"};
    // The default end is the largest possible number, and a damaged size may reach past the file
    // too, so both are cut to the real length here.
    end = std::min(end, file.size());
    for (std::size_t at = begin; at + 8 <= end;) {
        const std::size_t size = read_u32(file, at);
        const std::string_view atom = std::string_view(file).substr(at + 4, 4);
        if (atom == name) return {at};
        if (std::find(std::begin(containers), std::end(containers), atom) != std::end(containers)) {
            // Children begin after the 8-byte header. Each level puts its own offset in front of
            // what the level below found, so a chunk table in a track gives moov, trak, mdia,
            // minf, stbl, stco in that order.
            if (auto below = atom_path(file, name, at + 8, at + size); !below.empty()) {
                below.insert(below.begin(), at);
                return below;
            }
        }
        // A size of 0 means "to the end of the file" and 1 means that a 64-bit size follows.
        // Neither can be used as a step, and with 0 the loop would never end.
        if (size < 8) break;
        at += size;
    }
    return {};
}

// The same file with the 64-bit form of the size header on its first `name` atom, as some muxers
// write them: its parents grow by 8 bytes, and so do the chunk offsets when the index comes first.
std::string with_long_header(std::string file, std::string_view name) {
    const std::vector<std::size_t> path = atom_path(file, name);
    EXPECT_FALSE(path.empty()) << name;
    const std::size_t at = path.back();
    // Every parent grows by the 8 bytes to be inserted, but not the atom itself, whose size is
    // written into its new header.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) write_u32(file, path[i], read_u32(file, path[i]) + 8);
    const std::uint32_t size = read_u32(file, at);
    std::string header(16, '\0');
    // A 32-bit size of 1 says that the real size follows the name as a 64-bit number.
    write_u32(header, 0, 1);
    header.replace(4, 4, name);
    // Only the low half is written, as the high half is already zero. The 8 added bytes count too:
    // a size of 100 becomes 108.
    write_u32(header, 12, size + 8);
    file.replace(at, 8, header);
    const std::vector<std::size_t> mdat = atom_path(file, "mdat");
    // Chunk offsets count from the start of the file, so they go stale only if the sound lies
    // behind the inserted bytes. When the index comes last, nothing in front of it has moved.
    if (!mdat.empty() && mdat.front() > at) {
        const std::vector<std::size_t> table = atom_path(file, "stco");
        // Skips a 16-byte header and 4 bytes of version and flags to reach the entry count. The 16
        // holds because the chunk table is the atom that was just given the long header, so
        // another name would need 8 here.
        const std::size_t entries = table.back() + 16 + 4;
        for (std::uint32_t i = 0; i < read_u32(file, entries); ++i)
            write_u32(file, entries + 4 + 4 * i, read_u32(file, entries + 4 + 4 * i) + 8);
    }
    return file;
}

// Shapes that other programs write. What can be saved keeps its sound and its other tags; what the
// tag library would spoil is refused before any copy replaces it.
TEST_F(TagWriter, AnM4aShapedAsOtherProgramsWriteItIsSavedWholeOrRefused) {
    const std::string index_last = test::file_bytes(audio("last", Container::M4a));
    const Path first = dir / "first.m4a";
    // The faststart flag makes ffmpeg put the index before the sound, while copying the streams as
    // they are.
    test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -i " +
                      test::shell_quoted(dir / "last.m4a") + " -c copy -movflags +faststart " +
                      test::shell_quoted(first));
    const std::string index_first = test::file_bytes(first);
    // Both source files go, so that expect_only can later ask for song.m4a alone.
    std::filesystem::remove(first);
    std::filesystem::remove(dir / "last.m4a");
    // Writes a size of 0, which says that the atom runs to the end of the file. That is true only
    // of the last atom, so this is checked first.
    const auto open_ended = [](std::string file) {
        const std::size_t moov = atom_path(file, "moov").front();
        EXPECT_EQ(moov + read_u32(file, moov), file.size()) << "the index is the last atom";
        write_u32(file, moov, 0);
        return file;
    };

    struct Shape {
        std::string name;
        std::string bytes;
        bool saved;
    };
    const Shape shapes[] = {
        {"an index that runs to the end of the file", open_ended(index_last), true},
        {"a chunk table with a long header, index last", with_long_header(index_last, "stco"), false},
        {"a chunk table with a long header, index first", with_long_header(index_first, "stco"), false},
    };
    const Path path = dir / "song.m4a";
    std::string comment;
    // Each piece is some 25 letters long and numbered, so lost or repeated parts of the long
    // comment would make it differ.
    for (int i = 0; comment.size() < 4000; ++i) comment += fmt::format("line {} of the new words, ", i);
    // The two removals take off the last comma and space, so the text ends in a word and has no
    // outer space that a save could trim.
    comment.pop_back();
    comment.pop_back();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        test::put_file(path, shape.bytes);
        const std::string sound = test::decoded_md5(path);
        const auto before = test::probe_tags(path);
        ASSERT_EQ(before.at("title"), "Old Title");

        // Longer than the room the tag has spare, so that the atoms above it must grow.
        const auto outcome = write_tags(std::vector{path.native()}, {.comment = comment}, false, trash);
        ASSERT_EQ(outcome.has_value(), shape.saved) << (outcome ? "saved" : outcome.error());
        EXPECT_EQ(test::decoded_md5(path), sound);
        auto after = test::probe_tags(path);
        if (shape.saved) {
            EXPECT_EQ(after["comment"], comment);
            // The old comment is put back into the result so that the whole map can be compared
            // with the one from before.
            after["comment"] = before.at("comment");
            EXPECT_EQ(after, before);
        } else {
            // Compared inside EXPECT_TRUE so that a failure doesn't print two whole audio files.
            EXPECT_TRUE(test::file_bytes(path) == shape.bytes) << "the file is as it was";
        }
        expect_only({"song.m4a"});
    }
}

TEST_F(TagWriter, AReleaseTypeReplacesEverySpellingOfIt) {
    const Path path = dir / "song.mp3";
    // The two spellings sit in separate user texts, so a save that changed only one would leave
    // players disagreeing about the type.
    test::make_audio(path, {.container = Container::Mp3v24,
                            .tags = {{"releasetype", "album"}, {"MusicBrainz Album Type", "Album"}}});
    ASSERT_TRUE(write_tags(std::vector{path.native()}, {.release_type = "EP"}, false, trash));

    const auto tags = test::probe_tags(path);
    EXPECT_THAT(tags, Contains(Pair("musicbrainz album type", "EP")));
    EXPECT_THAT(tags, Not(Contains(Key("releasetype"))));
}

TEST_F(TagWriter, ADateKeepsThePrecisionOfEachItem) {
    const Path path = dir / "song.flac";
    test::make_audio(path,
                     {.container = Container::Flac, .tags = {{"DATE", "2019"}, {"RELEASEDATE", "2019-03"}}});
    // One typed date gives two results, because each field keeps its own precision: a year for
    // DATE, and a year and month for RELEASEDATE.
    ASSERT_TRUE(write_tags(std::vector{path.native()}, {.date = "2021-05-01"}, false, trash));

    const auto tags = test::probe_tags(path);
    EXPECT_THAT(tags, Contains(Pair("date", "2021")));
    EXPECT_THAT(tags, Contains(Pair("releasedate", "2021-05")));
}

// A tag of the primary format, added empty, would hide what the file's only tag holds.
TEST_F(TagWriter, AFileWithOnlyASecondaryTagKeepsItsValues) {
    const Path mp3 = dir / "v1.mp3";
    // With an ID3v2 version of 0, ffmpeg writes no ID3v2 tag, which leaves the ID3v1 tag added
    // below as the only one.
    test::run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i 'sine=duration=1' -c:a libmp3lame "
        "-id3v2_version 0 " +
        test::shell_quoted(mp3));
    // Fills a fixed-width field up with NUL bytes. The text must not be longer than the field, or
    // the unsigned subtraction would wrap to a huge count.
    const auto slot = [](std::string text, std::size_t size) {
        return text.append(size - text.size(), '\0');
    };
    // An ID3v1 tag must be exactly 128 bytes to be found at the end: 3 for the mark, three texts
    // of 30, 4 for the year, 30 for the comment and 1 for the genre. The genre 0xff means none.
    test::put_file(mp3, test::file_bytes(mp3) + "TAG" + slot("Old Title", 30) + slot("Old Artist", 30) +
                            slot("", 30) + "2019" + slot("", 30) + "\xff");
    const Path wav = dir / "info.wav";
    test::make_audio(
        wav, {.container = Container::Wav, .tags = {{"title", "Old Title"}, {"artist", "Old Artist"}}});

    for (const Path& path : {mp3, wav}) {
        SCOPED_TRACE(path.filename().native());
        ASSERT_TRUE(write_tags(std::vector{path.native()}, {.album = "New Album"}, false, trash));
        const auto values = read_tags_for_editor(path.native());
        ASSERT_TRUE(values) << values.error();
        EXPECT_EQ(values->title, "Old Title");
        EXPECT_EQ(values->artist, "Old Artist");
        EXPECT_EQ(values->album, "New Album");
        // ffprobe has to see the old title and the new album together, which shows that the values
        // did not end up split between a tag it reads and one it ignores.
        const auto probed = test::probe_tags(path);
        EXPECT_THAT(probed, Contains(Pair("title", "Old Title")));
        EXPECT_THAT(probed, Contains(Pair("album", "New Album")));
    }
}

// A new or removed cover takes the place of the one that the editor showed and other players show:
// the front cover, or where there is none, a picture of no stated kind, as several taggers write
// the only cover. A back cover and a picture beside a front cover stay.
TEST_F(TagWriter, ACoverChangeTakesThePlaceOfTheCoverShown) {
    // The three images differ in format and size, so comparing bytes is enough to tell which one
    // the editor shows.
    const std::string old_cover = test::make_image("png", 8, 8);
    const std::string back = test::make_image("mjpeg", 16, 16);
    const std::string fresh = test::make_image("gif", 4, 4);
    // Lays out a picture frame: encoding byte, MIME type with its NUL, one byte for the picture
    // type, an empty description that is only its NUL, then the image. Type 3 is the front cover,
    // 4 the back cover and 0 any other picture.
    const auto picture = [](char type, std::string_view mime, const std::string& data) {
        return test::id3v2_frame("APIC",
                                 std::string(1, '\0') + std::string(mime) + '\0' + type + '\0' + data);
    };
    struct Case {
        const char* name;
        std::string frames;
        CoverChange change;
        // The image that the editor should show after the save, or nothing if no picture is left.
        // In the last case the untyped picture moves up once the front cover is gone.
        std::optional<std::string> shown;
        std::size_t pictures;  // in the file after the save
    };
    const Case cases[] = {
        {"an untyped cover, replaced", picture(0, "image/png", old_cover), NewCover{fresh, "image/gif"},
         fresh, 1},
        {"an untyped cover, removed", picture(0, "image/png", old_cover), RemoveCover{}, std::nullopt, 0},
        // The tag is left with nothing in it, which is not written at all.
        {"a front cover alone, removed", picture(3, "image/png", old_cover), RemoveCover{}, std::nullopt, 0},
        {"a back cover before the front one, replaced",
         picture(4, "image/jpeg", back) + picture(3, "image/png", old_cover), NewCover{fresh, "image/gif"},
         fresh, 2},
        {"a front cover beside an untyped picture, removed",
         picture(3, "image/png", old_cover) + picture(0, "image/jpeg", back), RemoveCover{}, back, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path path = dir / fmt::format("{}.mp3", c.name);
        test::make_id3_mp3(path, c.frames);
        const auto saved = write_tags(std::vector{path.native()}, {.cover = c.change}, false, trash);
        ASSERT_TRUE(saved) << saved.error();
        const auto values = read_tags_for_editor(path.native());
        ASSERT_TRUE(values) << values.error();
        EXPECT_EQ(values->picture ? std::optional(values->picture->bytes) : std::nullopt, c.shown);
        // ffprobe lists each embedded picture as a video stream, one line apiece, so counting line
        // ends counts the pictures in the file, including those that the editor doesn't show.
        const std::string streams =
            test::run_command("ffprobe -v error -select_streams v -show_entries stream=index -of csv=p=0 " +
                              test::shell_quoted(path));
        EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(streams, '\n')), c.pictures);
    }
}

TEST_F(TagWriter, TheNewFileKeepsTheOwnerModeAndAttributesOfTheOld) {
    const std::string path = audio("song", Container::Flac);
    // Only root may give a file away, so the call must succeed for root and fail for everyone
    // else. Without root the file simply keeps the owner it had.
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678) == 0, ::geteuid() == 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Some file systems have no user attributes. Then this part of the check is left out rather
    // than failed.
    const bool has_attributes = ::setxattr(path.c_str(), "user.origin", "server", 6, 0) == 0;
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    ASSERT_TRUE(write_tags(std::vector{path}, {.album = "New"}, false, trash));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not edited in place";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (has_attributes) {
        char value[16] = {};
        // The call returns the length and adds no NUL. The buffer starts as zeros, which is what
        // ends the text for the comparison below.
        EXPECT_EQ(::getxattr(path.c_str(), "user.origin", value, sizeof value), 6);
        EXPECT_STREQ(value, "server");
    }
}

TEST_F(TagWriter, ALinkStaysALinkToTheNewFile) {
    const std::string real = audio("real", Container::Mp3v24);
    // The link is in another folder than its target, so a copy staged beside either of them and
    // left behind would be noticed.
    const test::TempDir elsewhere;
    const Path link = elsewhere / "link.mp3";
    std::filesystem::create_symlink(real, link);

    ASSERT_TRUE(write_tags(std::vector{link.native()}, {.title = "Through the link"}, false, trash));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_tags_for_editor(real)->title, "Through the link");
    EXPECT_THAT(test::file_names(elsewhere.path()), ElementsAre("link.mp3"));
    expect_only({"real.mp3"});
}

TEST_F(TagWriter, NothingToDoTouchesNothing) {
    // An empty list of files is an error, while an edit with no fields is a success that writes
    // nothing. The second call names a file that doesn't exist, so success also shows that the
    // files aren't looked at when there is nothing to change.
    EXPECT_EQ(write_tags({}, {.title = "x"}, false, trash).error(), "No audio files to update.");
    const auto outcome = write_tags(std::vector<std::string>{(dir / "gone.mp3").native()}, {}, true, trash);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->files_written, 0U);
    EXPECT_FALSE(outcome->cover_note);
}

// The check that a save's copy is whole, which the decoding module makes: it passes only what may
// replace the original, and fails when the module is not there to make it.
TEST_F(TagWriter, ASavedCopyPassesOnlyWithTheSameAudioAndTheUneditedFields) {
    const Path original = audio("01", Container::Flac);
    const Path same = dir / "same.flac";
    std::filesystem::copy_file(original, same);
    const Path retagged = dir / "retagged.flac";
    const Path other_field = dir / "other-field.flac";
    // Both copies come from the same remux with one field altered. The album is named in the edit
    // below and may differ, but the custom field is not and must be caught.
    for (const auto& [copy, field] : {std::pair{retagged, "album"}, std::pair{other_field, "custom_thing"}}) {
        test::run_command(
            fmt::format("ffmpeg -nostdin -loglevel error -y -i {} -c copy -metadata {}=Changed {}",
                        test::shell_quoted(original), field, test::shell_quoted(copy)));
    }
    std::string bytes = test::file_bytes(original);
    // FLAC keeps its metadata in front of the sound, so a byte this close to the end belongs to
    // the audio. Flipping one bit leaves the length and every tag as they were.
    bytes[bytes.size() - 100] = static_cast<char>(bytes[bytes.size() - 100] ^ 0x40);
    const Path other_audio = dir / "other-audio.flac";
    test::put_file(other_audio, bytes);

    // The edit has to name the value that ffmpeg wrote, so that the retagged copy is just what
    // such a save would produce.
    const TagEdit album{.album = "Changed"};
    const Path no_module = dir / "gone" / "vantor-decoding.so";
    const std::tuple<Path, Path, std::string> cases[] = {
        {same, installed_decoding_module(), ""},
        {retagged, installed_decoding_module(), ""},
        {other_field, installed_decoding_module(),
         "it would lose or change fields that weren't edited (customthing)"},
        {other_audio, installed_decoding_module(), "its audio would change"},
        {same, no_module, "the decoding module can't be opened (" + no_module.native()},
    };
    for (const auto& [copy, module, failure] : cases) {
        const auto checked = check_saved_copy(original, "", copy, album, module);
        if (failure.empty()) {
            EXPECT_TRUE(checked) << copy << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked) << copy;
            // Only the start is compared, because the message about the module goes on with the
            // reason that it couldn't be opened.
            EXPECT_THAT(checked.error(), testing::StartsWith(failure)) << copy;
        }
    }
}

TEST(AudioFilePresence, SaysWhyAFileIsMissing) {
    EXPECT_EQ(
        check_audio_file_present("/Volumes/No Such Disk/Album/01.flac"),
        "Volume /Volumes/No Such Disk is not mounted (needed for /Volumes/No Such Disk/Album/01.flac).");
    // Only a path below a named folder in /Volumes can blame a missing disk. Elsewhere, and for
    // /Volumes itself, the file is just reported as not found.
    EXPECT_EQ(check_audio_file_present("/music/01.flac"), "Audio file not found on disk: /music/01.flac");
    EXPECT_EQ(check_audio_file_present("/Volumes"), "Audio file not found on disk: /Volumes");
    // A full disk gets advice on top of the system's text, since the user may not expect that an
    // edit needs room for a copy. Other errors show the system's text alone.
    EXPECT_EQ(staging_copy_error(std::make_error_code(std::errc::no_space_on_device)),
              "the disk is full; editing tags needs free space for a copy of each file being edited "
              "(No space left on device (os error 28))");
    EXPECT_EQ(staging_copy_error(std::make_error_code(std::errc::io_error)),
              "Input/output error (os error 5)");
}

// Every failure before the first rename leaves every file as it was and no copy behind.
class FailedSave : public TagWriter {
  protected:
    // Makes 01.flac, 02.mp3 and 03.flac and remembers their bytes in the same order, so that
    // paths[i] and before[i] always belong together.
    void SetUp() override {
        for (int i = 1; i <= 3; ++i)
            paths.push_back(audio(fmt::format("{:02}", i), i == 2 ? Container::Mp3v23 : Container::Flac));
        for (const std::string& path : paths) before.push_back(test::file_bytes(path));
    }

    // Goes by position in both lists, so a test that adds, removes or remakes a file must update
    // both before calling this. The folder check then finds any copy that was left behind.
    void expect_untouched() {
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(test::file_bytes(paths[i]), before[i]) << paths[i];
        std::vector<std::string> names;
        for (const std::string& path : paths) names.push_back(Path(path).filename().native());
        expect_only(names);
    }

    std::vector<std::string> paths;
    std::vector<std::string> before;
};

TEST_F(FailedSave, AMissingFileStopsTheSaveBeforeAnyCopy) {
    // The missing file is second, so a save that checked each file only on reaching it would
    // already have dealt with the first.
    paths.insert(paths.begin() + 1, (dir / "gone.flac").native());
    EXPECT_EQ(write_tags(paths, {.album = "New"}, true, trash).error(),
              "Audio file not found on disk: " + paths[1]);
    // Taken out again because it has no entry in the list of old bytes.
    paths.erase(paths.begin() + 1);
    expect_untouched();
}

TEST_F(FailedSave, AWriteFailureAtTheThirdFileChangesNoFile) {
    // Long enough that its copy passes a limit that the first two stay under.
    test::make_audio(paths[2], {.container = Container::Flac, .tags = album_tags, .seconds = 20});
    before[2] = test::file_bytes(paths[2]);
    // Half the long file's size is a limit that its copy must exceed. The check below makes sure
    // that the two short files fit under it, with 4096 bytes to spare for a tag that grows.
    const auto limit = static_cast<rlim_t>(before[2].size() / 2);
    ASSERT_LT(std::max(before[0].size(), before[1].size()) + 4096, limit);

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Passing the size limit raises SIGXFSZ, which would end the test program. With the signal
    // ignored, the write fails with "File too large" instead, and the save can report it.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again. Limit and signal handler are put back right after the save, before any assertion
    // can leave the test early.
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto outcome = write_tags(paths, {.album = "New"}, true, trash);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "can't copy " + paths[2] + ": File too large (os error 27) (no files were changed)");
    expect_untouched();
}

TEST_F(FailedSave, ACoverTooLargeForFlacIsRefused) {
    // A FLAC block states its length in 24 bits and so stays below 16 MiB. This image has 17 MiB,
    // and its first three bytes are replaced with those of a JPEG.
    std::string huge(17 << 20, 'x');
    huge.replace(0, 3, "\xff\xd8\xff");
    const auto outcome = write_tags(paths, {.cover = NewCover{huge, "image/jpeg"}}, true, trash);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "can't save tags to " + paths[0] +
                  ": the cover image is too large for a FLAC file (at most 16 MiB) (no files were "
                  "changed)");
    expect_untouched();
}

TEST_F(FailedSave, ATextFileNamedLikeAudioIsRefused) {
    const Path text = dir / "notes.mp3";
    test::put_file(text, std::string(4000, 'a') + "\nnot audio at all\n");
    // The text file goes last, so three good files come before the one that fails, and they must
    // be unchanged as well. It joins both lists so that expect_untouched covers it too.
    paths.push_back(text.native());
    before.push_back(test::file_bytes(text));

    EXPECT_EQ(write_tags(paths, {.album = "New"}, true, trash).error(),
              "can't open " + text.native() + ": not a readable audio file (no files were changed)");
    expect_untouched();
}

TEST_F(TagWriter, AKilledSaveLeavesEachFileWhollyOldOrWhollyNewAndTheNextStartClearsItsCopies) {
    std::vector<std::string> paths = {audio("01", Container::Flac), audio("02", Container::Mp3v23),
                                      audio("03", Container::M4a)};
    // The first file is remade with three minutes of sound, so that copying it takes long enough
    // for a kill to land in the middle.
    test::make_audio(paths[0], {.container = Container::Flac, .tags = album_tags, .seconds = 180});
    std::vector<std::string> sounds;
    for (const std::string& path : paths) sounds.push_back(test::decoded_md5(path));

    for (int round = 0; round < 12; ++round) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child saves until it is killed.
        if (writer == 0) {
            // The loop has no end, so the child never returns into the test runner. The titles
            // alternate so that each save has something to change.
            for (int i = 0;; ++i)
                static_cast<void>(write_tags(paths, {.title = i % 2 ? "B" : "A"}, false, trash));
        }
        // The delay grows from 1 ms in the first round to 34 ms in the twelfth, which spreads the
        // kills over different stages of a save. The child is then waited for, so nothing writes
        // while the files are read, and the process is truly gone before the sweep.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * round + 1));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);

        for (const std::string& path : paths) {
            const auto values = read_tags_for_editor(path);
            ASSERT_TRUE(values) << path << ": " << values.error();
            // The files are renamed one at a time, so after a kill they may hold different titles.
            // Each must be readable and carry one of the three.
            EXPECT_THAT(values->title, testing::AnyOf("Old Title", "A", "B"));
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(test::decoded_md5(paths[i]), sounds[i]);

    // The writer saves all the time, so most kills hit it in the middle of a copy of the long file.
    EXPECT_GT(test::file_names(dir.path()).size(), paths.size());
    // Copies from all twelve rounds are cleared in one sweep, and their notes have to go with
    // them.
    remove_abandoned_staged_copies();
    expect_only({"01.flac", "02.mp3", "03.m4a"});
    EXPECT_THAT(test::file_names(staging_notes_folder()), testing::IsEmpty());
}

// What a killed process left is its notes and the copies they name, as they were when it died. A
// new folder cover killed as it was written has the old one beside it; one killed once the old
// image went to the trash is the only cover left, and takes its place.
TEST_F(TagWriter, TheNextStartRemovesOnlyTheCopiesThatADeadProcessNoted) {
    const std::string song = audio("song", Container::Flac);
    const Path left = dir / ".song.flac.vantor-tmp-1-2-3";
    const Path cover = dir / ".cover.jpg.vantor-cover-1-2-3.tmp";
    test::put_file(dir / "Cover.png", "the old cover");
    const Path trashed_for = dir / ".folder.jpg.vantor-cover-1-2-4.tmp";
    // The notes are written by a child that ends at once, so the sweep finds them under a process
    // id that is no longer running.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
        // The song itself is noted as well, though it is no staged copy. The sweep must judge a
        // path by more than the note that names it.
        for (const Path& path : {left, cover, trashed_for, Path(song)}) {
            auto note = StagingNote::write(path);
            // _exit skips the child's exit handlers and destructors, among them those of objects
            // copied from the parent, which would otherwise clean up folders that the parent still
            // uses.
            if (!note) ::_exit(1);
            if (path != song) std::ofstream(path) << "half a copy";
            new StagingNote(std::move(*note));  // never removed: the process ends here
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    ASSERT_EQ(status, 0);
    // Where every run gets the same process id, a killed one's note names this process: written
    // before this process began, it is no save of ours.
    const Path earlier = dir / ".song.flac.vantor-tmp-7-8-9";
    // Held until after the sweep, as a killed run's note is never removed.
    auto killed_run = StagingNote::write(earlier);
    ASSERT_TRUE(killed_run);
    test::put_file(earlier, "a copy of a run killed before this one");
    // Every note so far is made an hour old, which puts the one with this process's id before the
    // process began. The note for the running save is written only afterwards and stays recent, so
    // this order must be kept.
    for (const auto& note : std::filesystem::directory_iterator(staging_notes_folder())) {
        std::filesystem::last_write_time(
            note.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    const Path mine = dir / ".song.flac.vantor-tmp-4-5-6";
    auto running = StagingNote::write(mine);
    ASSERT_TRUE(running);
    test::put_file(mine, "a save of this process, still at work");

    // The unfinished folder.jpg is not in the list, because it was put in place rather than
    // removed. Neither is the copy of the save still at work.
    EXPECT_THAT(remove_abandoned_staged_copies(), testing::UnorderedElementsAre(left, cover, earlier));
    // Cover.png stands beside the unfinished cover.jpg, so that copy was not needed. For
    // folder.jpg no old image is left, so its copy is renamed to take the place.
    expect_only({"song.flac", "Cover.png", "folder.jpg", mine.filename().native()});
    EXPECT_EQ(test::file_bytes(dir / "folder.jpg"), "half a copy");
    EXPECT_EQ(read_tags_for_editor(song)->title, "Old Title") << "a noted path that is no copy stays";
    // The note of the running save is the only one left. Even the note that named the song is
    // gone, although the song was kept.
    EXPECT_EQ(test::file_names(staging_notes_folder()).size(), 1U);
}

}  // namespace
}  // namespace vantor
