/*
 * Builds audio files with tags as other programs leave them, then checks that the editor reads
 * them and that a save changes them without harm. The helpers at the top put together raw blocks,
 * atoms, frames and chunks around a tone that ffmpeg makes. A table of Shape entries then says how
 * to make each file, what the editor should show, what to edit, and what must be gone, kept or
 * readable afterwards. One loop takes each entry through the same steps: make, read, save, inspect
 * the bytes, probe with another program, and read again. The decoded sound is compared before and
 * after, which catches a save that moves audio without correcting what points to it.
 */
#include "metadata/tag_reader.hpp"
#include "metadata/tag_writer.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>

// Tags in the shapes that other taggers, rippers and phones write them, each built byte by byte or by
// ffmpeg: the editor shows what the file holds, and a save writes the change where the file keeps
// the field, leaving no stale copy of the old value beside it.

namespace vantor {
namespace {

using testing::HasSubstr;
using testing::Not;

// The four bytes of a number with the highest first, as FLAC blocks, MP4 atoms and AIFF chunks
// store sizes: 28 becomes 00 00 00 1C. Callers drop the first byte with substr(1) where a FLAC
// block header wants three.
std::string be32(std::size_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Lowest byte first, as Vorbis comments, APE tags and RIFF chunks want it: 6 becomes 06 00 00 00.
std::string le32(std::size_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// Makes one second of a sine tone. The options go to the shell as they are, so a value with a
// space needs its own quotes inside them; the path is quoted here. Without -f in the options,
// ffmpeg picks the container from the extension of the path.
void make_tone(const Path& path, const std::string& options) {
    test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'sine=duration=1' " +
                      options + " " + test::shell_quoted(path));
}

/// A FLAC file whose comment block holds `comments` ("KEY=value"), as written, in this order.
void make_flac_with_comments(const Path& path, const std::vector<std::string>& comments) {
    make_tone(path, "-c:a flac");
    std::string file = test::file_bytes(path);
    // The body is a vendor text, the number of comments and then the comments, each text with its
    // length before it. These lengths are little-endian, although the size in the block header
    // around them is big-endian.
    std::string body = le32(6) + "tagger" + le32(comments.size());
    for (const std::string& comment : comments) body += le32(comment.size()) + comment;
    // Starts after the four bytes "fLaC". Each block has a header of four bytes, the type and a
    // size of three bytes, so the next one is 4 + size further on.
    for (std::size_t at = 4; at + 4 <= file.size();) {
        const auto type = static_cast<unsigned char>(file[at]);
        // The casts matter: char may be signed, and a byte such as 0xF0 would otherwise widen to a
        // negative number and spoil the size.
        const std::size_t size = static_cast<unsigned char>(file[at + 1]) << 16 |
                                 static_cast<unsigned char>(file[at + 2]) << 8 |
                                 static_cast<unsigned char>(file[at + 3]);
        // The low seven bits are the type, 4 for comments, and the top bit marks the last block.
        // Replacing from at + 1 leaves that byte alone, so the block keeps its type and its place
        // as last or not.
        if ((type & 0x7f) == 4) {
            file.replace(at + 1, 3 + size, be32(body.size()).substr(1) + body);
            break;
        }
        // After the last block comes sound, which must not be read as headers. A file without a
        // comment block would be written back unchanged.
        if ((type & 0x80) != 0) break;
        at += 4 + size;
    }
    test::put_file(path, file);
}

/// An M4A whose item list ends with freeform items of "com.apple.iTunes" under these names.
void make_m4a_with_freeform(const Path& path, const std::vector<std::pair<std::string, std::string>>& items) {
    // The title makes ffmpeg write an item list, which the new items are then appended to.
    make_tone(path, "-c:a aac -metadata title=Tone");
    std::string file = test::file_bytes(path);
    std::string atoms;
    for (const auto& [name, value] : items) {
        // An atom's size counts its own header: 4 for the size, 4 for the name, 4 of version and
        // flags, and the 16 characters of the text make 28.
        const std::string mean = be32(28) + "mean" + std::string(4, '\0') + "com.apple.iTunes";
        const std::string named = be32(12 + name.size()) + "name" + std::string(4, '\0') + name;
        // The 1 after "data" says that the value is UTF-8 text, and four zero bytes of locale
        // follow. The value "Old Label" has 9 bytes, so this atom's size is 25.
        const std::string data = be32(16 + value.size()) + "data" + be32(1) + std::string(4, '\0') + value;
        // With the name "Label" the whole item comes to 8 + 28 + 17 + 25 = 78 bytes.
        atoms += be32(8 + mean.size() + named.size() + data.size()) + "----" + mean + named + data;
    }
    // ffmpeg puts the index last in the file, and the item list last in the index.
    for (const std::string_view name : {"moov", "udta", "meta", "ilst"}) {
        // The size stands in the four bytes before the name. The search runs from the end because
        // the same letters could turn up by chance in the sound before the index.
        const std::size_t at = file.rfind(name) - 4;
        std::size_t size = 0;
        for (std::size_t i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(file[at + i]);
        // The four atoms are nested and all end where the file ends, so bytes appended there
        // belong to each of them once their sizes have grown by the same amount.
        file.replace(at, 4, be32(size + atoms.size()));
    }
    // The sound lies ahead of everything changed here, and the size fields keep their width, so
    // the offsets that the index holds stay right.
    test::put_file(path, file + atoms);
}

/// An APE tag with a header and a footer, as taggers append it to an MP3.
std::string ape_tag(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string body;
    // An item is the size of its value, its flags, the key closed by a zero byte, and the value,
    // which has no terminator. The size does not count the key.
    for (const auto& [key, value] : items) body += le32(value.size()) + le32(0) + key + '\0' + value;
    const auto frame = [&](std::size_t flags) {
        // The size covers the items and the 32 bytes of the footer but not the header, and is the
        // same in both.
        return "APETAGEX" + le32(2000) + le32(body.size() + 32) + le32(items.size()) + le32(flags) +
               std::string(8, '\0');
    };
    // The highest bit says that the tag has a header, and is set at both ends. Bit 29 tells the
    // header from the footer, so it is set in the first alone.
    return frame(0xa0000000) + body + frame(0x80000000);
}

/// An ID3v1 tag: fixed fields of 30 bytes, the year, and a track number and genre in one byte each.
std::string id3v1_tag(std::string title, std::string artist, std::string album, std::string year, char track,
                      char genre) {
    // Resizing pads a short text with zeros and cuts a long one, so each field fills exactly 30
    // bytes.
    for (std::string* field : {&title, &artist, &album}) field->resize(30, '\0');
    year.resize(4, '\0');
    // The parts add up to the fixed 128 bytes: 3 + 90 + 4 + 28 + 3. The zero byte before the track
    // number tells readers that a number follows and not the end of a longer comment.
    return "TAG" + title + artist + album + year + std::string(28, '\0') + '\0' + track + genre;
}

/// An ID3v2 tag of these frames and some padding, to put in front of a file.
std::string id3v2_tag(const std::string& frames, int version) {
    const std::string body = frames + std::string(32, '\0');
    std::string header = "ID3" + std::string{static_cast<char>(version), '\0', '\0'};
    // The size is spread over four bytes of seven bits each: 200 is written as 00 00 01 48, since
    // 200 = 128 + 72. It counts the frames and padding but not the ten bytes of the header.
    for (int shift = 21; shift >= 0; shift -= 7) header += static_cast<char>((body.size() >> shift) & 0x7f);
    return header + body;
}

// The zero byte in front declares the text to be Latin-1, so this suits plain ASCII; frames in
// other encodings are put together at the place that needs them.
std::string text_frame(std::string_view id, std::string_view text, int version) {
    return test::id3v2_frame(id, std::string(1, '\0') + std::string(text), 0, version);
}

/// A text in UTF-16 without a byte order mark, as some programs write it.
std::string unmarked_utf16(std::u16string_view text, bool little_endian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xff);
        // The letter C, U+0043, comes out as 43 00 in little-endian and 00 43 in big-endian order.
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

/// `bytes` unsynchronised as ID3v2 does it: a zero after each 0xFF that a frame sync or a zero
/// follows, and after one at the end.
std::string unsynchronised(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        // Past the end the next byte is taken as zero, which makes a final 0xFF get its zero
        // through the same condition.
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        // FF FB becomes FF 00 FB, and FF 00 becomes FF 00 00. The second case is needed because a
        // reader drops a zero after each FF, and would otherwise lose one that belongs to the
        // data.
        if (static_cast<unsigned char>(bytes[i]) == 0xff && (next >= 0xe0 || next == 0)) out += '\0';
    }
    return out;
}

// Writes up to 28 bits as four bytes of seven. As no byte has its top bit set, a size can't be
// mistaken for a frame sync.
std::string synchsafe(std::size_t value) {
    std::string bytes;
    for (int shift = 21; shift >= 0; shift -= 7) bytes += static_cast<char>((value >> shift) & 0x7f);
    return bytes;
}

/// An MP3 whose ID3v2.4 tag is unsynchronised frame by frame and ends in a footer, as the standard
/// allows and few programs write: no padding may go with a footer.
void make_unsynchronised_v24_mp3(const Path& path,
                                 const std::vector<std::pair<std::string, std::string>>& frames) {
    // Version 0 keeps ffmpeg from writing an ID3v2 tag of its own, so the one built here is the
    // only one in front.
    make_tone(path, "-c:a libmp3lame -id3v2_version 0");
    std::string body;
    // The flag 0x02 marks the frame as unsynchronised. In version 2.4 the frame's size counts the
    // inserted zeros, so the data is transformed before the frame is built around it.
    for (const auto& [id, data] : frames) body += test::id3v2_frame(id, unsynchronised(data), 0x02, 4);
    // Version 4, revision 0, and two flags in one byte: 0x80 for unsynchronised frames and 0x10
    // for the footer. The footer repeats the header's fields after "3DI".
    const std::string flags{'\4', '\0', static_cast<char>(0x90)};
    // The old content is read while the arguments are evaluated, before put_file replaces the
    // file, so reading and writing the same path works.
    test::put_file(path, "ID3" + flags + synchsafe(body.size()) + body + "3DI" + flags +
                             synchsafe(body.size()) + test::file_bytes(path));
}

/// A RIFF or IFF chunk: its name, its size (little-endian in RIFF, big-endian in IFF), its body, and a
/// byte to keep the next one even.
std::string chunk(std::string_view name, std::string_view body, bool big_endian) {
    const std::string size = big_endian ? be32(body.size()) : le32(body.size());
    // The size leaves out the filler byte: a body of 5 bytes says 5 and takes up 8 + 5 + 1 = 14
    // bytes in the file. Whoever looks for the next chunk must skip it.
    return std::string(name) + size + std::string(body) + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}

/// Appends `chunks` to the RIFF file at `path`, and counts them in its size.
void append_riff_chunks(const Path& path, const std::string& chunks) {
    std::string file = test::file_bytes(path) + chunks;
    // The size at offset 4 counts everything after itself, so the eight bytes of "RIFF" and the
    // size are taken off.
    file.replace(4, 4, le32(file.size() - 8));
    test::put_file(path, file);
}

/// A FLAC metadata block of `type`, marked last or not.
std::string flac_block(int type, std::string_view body, bool last) {
    // The top bit of the type byte marks the block after which the sound begins, so exactly one
    // block of a file may have it.
    return static_cast<char>(type | (last ? 0x80 : 0)) + be32(body.size()).substr(1) + std::string(body);
}

std::string flac_picture(int type, std::string_view mime, std::string_view description,
                         std::string_view data) {
    // The four numbers after the description are width, height, bits per pixel and the number of
    // palette colours, which is 0 for an image without a palette.
    return be32(type) + be32(mime.size()) + std::string(mime) + be32(description.size()) +
           std::string(description) + be32(8) + be32(8) + be32(24) + be32(0) + be32(data.size()) +
           std::string(data);
}

/// A FLAC file whose metadata is its stream information and then `blocks`, with no padding.
void make_flac_with_blocks(const Path& path, const std::vector<std::pair<int, std::string>>& blocks) {
    make_tone(path, "-c:a flac");
    const std::string file = test::file_bytes(path);
    std::size_t at = 4;
    std::string stream_info;
    // Walks all the blocks that ffmpeg wrote, keeps the body of the stream information, type 0,
    // and ends with the one marked last.
    for (;;) {
        const auto type = static_cast<unsigned char>(file[at]);
        const std::size_t size = static_cast<unsigned char>(file[at + 1]) << 16 |
                                 static_cast<unsigned char>(file[at + 2]) << 8 |
                                 static_cast<unsigned char>(file[at + 3]);
        if ((type & 0x7f) == 0) stream_info = file.substr(at + 4, size);
        // The step comes before the check for the last block, so that at the end of the loop the
        // position is the first byte of sound.
        at += 4 + size;
        if ((type & 0x80) != 0) break;
    }
    // If no other block follows, the stream information is itself the last one and must say so.
    std::string metadata = flac_block(0, stream_info, blocks.empty());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        metadata += flac_block(blocks[i].first, blocks[i].second, i + 1 == blocks.size());
    // The other blocks that ffmpeg wrote, its comments and padding among them, are dropped, so a
    // longer comment block finds no spare room in the file.
    test::put_file(path, "fLaC" + metadata + file.substr(at));
}

/// An M4A whose sound sits in a 64-bit atom, and whose item list a free atom follows, as taggers
/// leave room to grow in: ffmpeg's free atom before the sound is where the wider size goes.
void make_wide_m4a(const Path& path) {
    make_tone(path, "-c:a aac -metadata title=Tone -metadata album='Old Album'");
    std::string file = test::file_bytes(path);
    const std::size_t free = file.find("free") - 4;
    // The free atom is taken to be a bare header of 8 bytes with the sound directly after it.
    const std::size_t mdat = free + 8;
    // Stops the test if ffmpeg lays the file out otherwise, before the bytes below are overwritten
    // on a wrong assumption.
    if (file.substr(mdat + 4, 4) != "mdat") throw std::runtime_error("no free atom before the sound");
    std::size_t size = 0;
    for (std::size_t i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(file[mdat + i]);
    // The two headers of 8 bytes become one of 16. A size of 1 says that the real size follows the
    // name in 64 bits; it grows by 8 along with the header. The sound itself does not move, so the
    // offsets in the index stay right.
    file.replace(free, 16, be32(1) + "mdat" + be32(0) + be32(size + 8));
    // The item list is the last atom of the file, inside moov, udta and meta.
    const std::string room = be32(64) + "free" + std::string(56, '\0');
    // The free atom comes after the item list but inside meta, so the list keeps its size while
    // the three atoms around it grow by 64.
    for (const std::string_view name : {"moov", "udta", "meta"}) {
        const std::size_t at = file.rfind(name) - 4;
        std::size_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(file[at + i]);
        file.replace(at, 4, be32(length + room.size()));
    }
    test::put_file(path, file + room);
}

class OtherTaggers : public testing::Test {
  protected:
    test::TempHome home;  // where a save notes its staged copies
    test::TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    test::FakeTrash trash{dir / "trash"};
};

// One kind of file and what is expected of it. An entry sets what applies and leaves the rest
// empty, which skips those checks. The edit may set artist, album, album artist, label and genres;
// another field would also need a line where the loop works out the expected values.
struct Shape {
    std::string name;
    // The extension decides which container ffmpeg makes, and the name must differ from the
    // others, as all the files share one folder.
    std::string file;
    // Creates the file at the path it is given. The table and the loop are in one function, so the
    // makers may hold references to its locals.
    std::function<void(const Path&)> make;
    TagValues shown;  // the texts that the editor shows; the picture is checked apart
    TagEdit edit;
    /// Texts that the save must leave nowhere in the file: an old value that would linger beside
    /// the new one.
    std::vector<std::string> gone;
    /// What another program reads after the save.
    std::map<std::string, std::string> probed;
    /// The ID3v2 version that the file's first bytes give after the save, where it has one.
    int id3v2_version = 0;
    /// Bytes that the save leaves as they were: frames that the editor neither shows nor changes.
    std::vector<std::string> kept;
};

// The whole table runs as one test. A failed EXPECT lets the remaining checks go on, while a
// failed ASSERT ends the test and leaves the entries after it unchecked.
TEST_F(OtherTaggers, ShowsWhatTheFileHoldsAndSavesTheChangeWhereItKeepsIt) {
    // Used as the picture of several entries; its size of 8 by 8 is checked again at the end of
    // the loop.
    const std::string cover = test::make_image("png", 8, 8);
    // Frames that few programs write: a private one, a volume adjustment and a disc's table of contents.
    const std::string rare =
        test::id3v2_frame("PRIV", std::string("tagger.example\0\x01\x00\xff", 18), 0, 4) +
        test::id3v2_frame("RVA2", std::string("track\0\x01\xfc\xe6\x10\x7f\xff", 12), 0, 4) +
        test::id3v2_frame("MCDI", std::string("\x00\x12\x01\x01\x00\x14\x01\x00", 8), 0, 4);
    // The lengths are given wherever a text holds zero bytes, because a plain literal would end at
    // the first one: "tagger.example" has 14 bytes, and the four after it make 18.
    const std::string rare_v3 =
        test::id3v2_frame("PRIV", std::string("tagger.example\0\x01\x00\xff", 18), 0, 3);
    // Bytes that read as a frame sync, which unsynchronisation breaks up.
    const std::string rare_private = std::string("tagger.example\0\xff\xfb\x90\x00\xff", 20);
    // Has another width than the front cover, so its bytes can't be found by mistake in the front
    // picture.
    const std::string back_cover = test::make_image("png", 16, 8);
    const std::vector<Shape> shapes = {
        {.name = "Vorbis comments in mixed case, repeated, and spelt as other rippers spell them",
         .file = "mixed.flac",
         .make =
             [](const Path& path) {
                 // The two artist keys differ by case alone and are shown as one field, "One;
                 // Two". "Album Artist" and "ORGANIZATION" are other spellings of fields the
                 // editor knows, so a save must replace them and not add a second key. The title
                 // has an accent as a separate character, which has to come back byte for byte.
                 make_flac_with_comments(
                     path, {"artist=One", "ARTIST=Two", "Album Artist=The Band", "ORGANIZATION=Old Label",
                            "title=Jose\xcc\x81", "CATALOGNUMBER=HES012", "REPLAYGAIN_TRACK_GAIN=-6.52 dB"});
             },
         .shown = {.title = "Jose\xcc\x81",
                   .artist = "One; Two",
                   .album_artist = "The Band",
                   .label = "Old Label",
                   .catalog_number = "HES012"},
         .edit = {.album_artist = "New Band", .label = "New Label"},
         .gone = {"Old Label", "The Band"},
         .probed = {{"title", "Jose\xcc\x81"}, {"artist", "One;Two"}, {"replaygain_track_gain", "-6.52 dB"}}},
        {.name = "MP4 freeform atoms as several taggers name them",
         .file = "freeform.m4a",
         .make =
             [](const Path& path) {
                 // The label's item is spelt "Label" here. The new value must take its place, or
                 // players would find the old label beside the new one.
                 make_m4a_with_freeform(path, {{"Label", "Old Label"}, {"CATALOGNUMBER", "HES012"}});
             },
         .shown = {.title = "Tone", .label = "Old Label", .catalog_number = "HES012"},
         .edit = {.label = "New Label"},
         .gone = {"Old Label"},
         .probed = {{"label", "New Label"}, {"catalognumber", "HES012"}}},
        {.name = "ID3v2.3 in UTF-16 without its byte order mark, in either order",
         .file = "unmarked.mp3",
         .make =
             [](const Path& path) {
                 // The leading 01 promises UTF-16 with a byte order mark, but none follows, so the
                 // order has to be told from the text: the artist is little-endian, the title
                 // big-endian. In the comment, the two zero bytes end an empty description. Its
                 // "\x01" and "eng" are separate literals because the escape would otherwise take
                 // the "e" as another hex digit.
                 test::make_id3_mp3(
                     path, test::id3v2_frame("TPE1", "\x01" + unmarked_utf16(u"Café", true)) +
                               test::id3v2_frame("TIT2", "\x01" + unmarked_utf16(u"Title", false)) +
                               test::id3v2_frame("COMM",
                                                 "\x01"
                                                 "eng" +
                                                     std::string(2, '\0') + unmarked_utf16(u"Words", true)));
             },
         .shown = {.title = "Title", .artist = "Café", .comment = "Words"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Title"}, {"artist", "Café"}, {"album", "New Album"}, {"comment", "Words"}},
         .id3v2_version = 3},
        {.name = "FLAC with an ID3v1 tag at its end, as some rippers leave it",
         .file = "id3v1.flac",
         .make =
             [](const Path& path) {
                 // The comments that ffmpeg writes have a title and no artist. The artist and year
                 // of the ID3v1 tag at the end are not shown, so that tag does not fill gaps in a
                 // FLAC file.
                 make_tone(path, "-c:a flac -metadata 'title=Ripped'");
                 test::put_file(
                     path, test::file_bytes(path) + id3v1_tag("Ripped", "Old Artist", "", "1999", 5, 17));
             },
         .shown = {.title = "Ripped"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Ripped"}, {"album", "New Album"}}},
        {.name = "An MP3 that a program kept under a FLAC file's name",
         .file = "named.flac",
         .make = [](const Path& path) { make_tone(path, "-c:a libmp3lame -f mp3 -metadata 'title=Named'"); },
         .shown = {.title = "Named"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Named"}, {"album", "New Album"}},
         .id3v2_version = 4},
        {.name = "ID3v2.3 in UTF-16 with a byte order mark",
         .file = "utf16.mp3",
         .make =
             [](const Path& path) {
                 // ffmpeg is told to write version 3, and the accented texts must survive the save
                 // with the tag still in that version.
                 make_tone(path,
                           "-c:a libmp3lame -id3v2_version 3 -metadata 'title=Café Ünï' -metadata "
                           "'publisher=Lábel' -metadata 'artist=Ärtist'");
             },
         .shown = {.title = "Café Ünï", .artist = "Ärtist", .label = "Lábel"},
         .edit = {.album = "Ålbum"},
         .probed = {{"title", "Café Ünï"}, {"album", "Ålbum"}, {"publisher", "Lábel"}},
         .id3v2_version = 3},
        {.name = "ID3v2.2, which the tag library can't write, as ID3v2.3",
         .file = "old.mp3",
         .make =
             [&](const Path& path) {
                 // Version 2.2 has frame names of three letters. The genre "(17)" is a number in
                 // the ID3v1 list and is shown as "Rock". The six bytes before the image are the
                 // encoding, the format "PNG", type 3 for a front cover, and the zero that ends an
                 // empty description.
                 test::make_id3_mp3(path,
                                    text_frame("TT2", "Old Title", 2) + text_frame("TP1", "Old Artist", 2) +
                                        text_frame("TYE", "2001", 2) + text_frame("TCO", "(17)", 2) +
                                        test::id3v2_frame("COM", std::string("\0eng\0Words", 10), 0, 2) +
                                        test::id3v2_frame("PIC", std::string("\0PNG\x03\0", 6) + cover, 0, 2),
                                    2);
             },
         .shown = {.title = "Old Title",
                   .artist = "Old Artist",
                   .date = "2001",
                   .genres = "Rock",
                   .comment = "Words"},
         // Saved as ID3v2.3, whose readers show the first of several values in a frame alone.
         .edit = {.artist = "A; B", .album = "New Album", .genres = "Rock; Jazz"},
         .probed = {{"title", "Old Title"},
                    {"artist", "A; B"},
                    {"date", "2001"},
                    {"genre", "Rock; Jazz"},
                    {"comment", "Words"}},
         .id3v2_version = 3},
        {.name = "ID3v2.4 with several values in one frame, and the label as a user text",
         .file = "multi.mp3",
         .make =
             [&](const Path& path) {
                 // The leading 3 stands for UTF-8, and zero bytes separate the values. All three
                 // artists are shown, but of the two catalogue numbers just the first. Label and
                 // album artist live in user text frames, where the old values must disappear when
                 // new ones are saved.
                 test::make_id3_mp3(
                     path,
                     test::id3v2_frame("TPE1", std::string("\3A\0B\0C", 6), 0, 4) +
                         test::id3v2_frame("TXXX", std::string("\3LABEL\0Old Label", 16), 0, 4) +
                         test::id3v2_frame("TXXX", std::string("\3ALBUM ARTIST\0Old Band", 22), 0, 4) +
                         test::id3v2_frame("TXXX", std::string("\3CATALOGNUMBER\0AB-1\0AB-2", 24), 0, 4) +
                         rare,
                     4);
             },
         .shown = {.artist = "A; B; C",
                   .album_artist = "Old Band",
                   .label = "Old Label",
                   .catalog_number = "AB-1"},
         .edit = {.album_artist = "New Band", .label = "New Label"},
         .gone = {"Old Label", "Old Band"},
         .probed = {{"label", "New Label"}, {"artist", "A"}},
         .id3v2_version = 4,
         .kept = {rare}},
        {.name = "an ID3v2 tag in front of a FLAC file with an empty comment block",
         .file = "id3.flac",
         .make =
             [&](const Path& path) {
                 // With no comments of its own in the FLAC file, the editor's values have to come
                 // from the ID3v2 tag in front.
                 make_flac_with_comments(path, {});
                 // The tag is made by way of a throwaway MP3 beside the FLAC file, which is
                 // deleted before the test reads the folder's files.
                 const Path mp3 = Path(path).replace_extension(".tmp.mp3");
                 const std::string frames =
                     text_frame("TIT2", "Old Title", 3) + text_frame("TPE1", "Old Artist", 3);
                 test::make_id3_mp3(mp3, frames);
                 // Takes the ten bytes of the header, the frames and the 64 bytes after them, and
                 // leaves the MP3 sound behind.
                 const std::string tag = test::file_bytes(mp3).substr(0, 10 + frames.size() + 64);
                 std::filesystem::remove(mp3);
                 test::put_file(path, tag + test::file_bytes(path));
             },
         .shown = {.title = "Old Title", .artist = "Old Artist"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Old Title"}, {"artist", "Old Artist"}, {"album", "New Album"}},
         .id3v2_version = 3},
        {.name = "an MP3 with only an APE tag",
         .file = "ape.mp3",
         .make =
             [](const Path& path) {
                 // With no ID3v2 tag in the file, the values can come from the APE tag alone. "Old
                 // Band" must be gone after the save, so the edit has to reach that tag too.
                 make_tone(path, "-c:a libmp3lame -id3v2_version 0");
                 test::put_file(path, test::file_bytes(path) + ape_tag({{"Title", "Old Title"},
                                                                        {"Artist", "Old Artist"},
                                                                        {"ALBUMARTIST", "Old Band"}}));
             },
         .shown = {.title = "Old Title", .artist = "Old Artist", .album_artist = "Old Band"},
         .edit = {.album = "New Album", .album_artist = "New Band"},
         .gone = {"Old Band"},
         .probed = {{"title", "Old Title"}, {"album", "New Album"}}},
        {.name = "two ID3v2 tags, the newer one put in front of the older one",
         .file = "stacked.mp3",
         .make =
             [&](const Path& path) {
                 // The older tag has a title, an album, an album artist and a private frame. The
                 // newer one wins for the title and adds the artist, and what it lacks still shows
                 // from the older one. The save must drop "Old Band" from the tag behind and keep
                 // the private frame that stands there.
                 test::make_id3_mp3(path, text_frame("TIT2", "Old Title", 3) +
                                              text_frame("TALB", "Old Album", 3) +
                                              text_frame("TPE2", "Old Band", 3) + rare_v3);
                 test::put_file(
                     path,
                     id3v2_tag(text_frame("TIT2", "New Title", 3) + text_frame("TPE1", "Artist", 3), 3) +
                         test::file_bytes(path));
             },
         .shown =
             {.title = "New Title", .artist = "Artist", .album = "Old Album", .album_artist = "Old Band"},
         .edit = {.album_artist = "New Band"},
         .gone = {"Old Band"},
         .probed = {{"title", "New Title"},
                    {"artist", "Artist"},
                    {"album", "Old Album"},
                    {"album_artist", "New Band"}},
         .id3v2_version = 3,
         .kept = {rare_v3}},
        {.name = "FLAC in an Ogg stream",
         .file = "ogg.oga",
         .make = [](const Path& path) { make_tone(path, "-c:a flac -metadata title=Tone -f ogg"); },
         .shown = {.title = "Tone"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Tone"}, {"album", "New Album"}}},
        {.name = "an MP3 with an APE tag beside an ID3v1 tag, each holding fields the other lacks",
         .file = "ape-id3v1.mp3",
         .make =
             [](const Path& path) {
                 make_tone(path, "-c:a libmp3lame -id3v2_version 0");
                 // An ID3v1 tag is found by its place in the last 128 bytes, so the APE tag goes
                 // before it. Title and album come from the APE tag; artist, track 5, year and
                 // genre 17, "Rock", fill in from the other.
                 test::put_file(path, test::file_bytes(path) +
                                          ape_tag({{"Title", "Ape Title"}, {"Album", "Ape Album"}}) +
                                          id3v1_tag("Old Title", "Old Artist", "Old Album", "1999", 5, 17));
             },
         .shown = {.title = "Ape Title",
                   .artist = "Old Artist",
                   .album = "Ape Album",
                   .track_number = "5",
                   .date = "1999",
                   .genres = "Rock"},
         .edit = {.album = "New Album"},
         .probed =
             {{"title", "Ape Title"}, {"artist", "Old Artist"}, {"album", "New Album"}, {"track", "5"}}},
        {.name = "ID3v2.4 unsynchronised frame by frame, with a footer",
         .file = "unsynchronised.mp3",
         .make =
             [&](const Path& path) {
                 // The artist is Latin-1, where é is the single byte E9. The private frame is
                 // expected back with its flags at 0 and its data plain: the save writes it
                 // without unsynchronisation, and the content must be the same as before that was
                 // applied.
                 make_unsynchronised_v24_mp3(path, {{"TIT2", std::string("\3Old Title", 10)},
                                                    {"TPE1", std::string("\0Caf\xe9", 5)},
                                                    {"PRIV", rare_private}});
             },
         .shown = {.title = "Old Title", .artist = "Café"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Old Title"}, {"artist", "Café"}, {"album", "New Album"}},
         .id3v2_version = 4,
         .kept = {test::id3v2_frame("PRIV", rare_private, 0, 4)}},
        {.name = "ID3v2.3 unsynchronised whole",
         .file = "unsynchronised-v23.mp3",
         .make =
             [&](const Path& path) {
                 make_tone(path, "-c:a libmp3lame -id3v2_version 0");
                 // In version 2.3 unsynchronisation covers the tag as a whole and the frame sizes
                 // count the plain data. So the frames are built first and transformed together,
                 // the reverse of the version 2.4 helper.
                 const std::string body = unsynchronised(text_frame("TIT2", "Old Title", 3) +
                                                         test::id3v2_frame("PRIV", rare_private, 0, 3));
                 // The flag 0x80 announces it, and the size in the header is that of the
                 // transformed body, with the inserted zeros.
                 test::put_file(path, "ID3" + std::string{'\3', '\0', static_cast<char>(0x80)} +
                                          synchsafe(body.size()) + body + test::file_bytes(path));
             },
         .shown = {.title = "Old Title"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Old Title"}, {"album", "New Album"}},
         .id3v2_version = 3,
         .kept = {test::id3v2_frame("PRIV", rare_private, 0, 3)}},
        {.name = "MP4 with its sound in a 64-bit atom and free room after its items",
         .file = "wide.m4a",
         .make = make_wide_m4a,
         .shown = {.title = "Tone", .album = "Old Album"},
         .edit = {.album = "New Album"},
         .gone = {"Old Album"},
         .probed = {{"title", "Tone"}, {"album", "New Album"}}},
        {.name = "FLAC with a front and a back cover and no padding",
         .file = "covers.flac",
         .make =
             [&](const Path& path) {
                 // "TITLE=Old Title" has 15 bytes, the length given before it. Picture type 3 is
                 // the front cover and 4 the back. The editor handles the front one, so the back
                 // one must come through the save unchanged, even though nothing is left over as
                 // padding to write into.
                 make_flac_with_blocks(path,
                                       {{4, le32(6) + "tagger" + le32(1) + le32(15) + "TITLE=Old Title"},
                                        {6, flac_picture(3, "image/png", "front", cover)},
                                        {6, flac_picture(4, "image/png", "back of the sleeve", back_cover)}});
             },
         .shown = {.title = "Old Title"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Old Title"}, {"album", "New Album"}},
         .kept = {flac_picture(4, "image/png", "back of the sleeve", back_cover)}},
        {.name = "WAV with a LIST INFO chunk and an id3 chunk",
         .file = "chunks.wav",
         .make =
             [&](const Path& path) {
                 // ffmpeg stores these two in the LIST INFO chunk, so the file carries two sets of
                 // tags that disagree.
                 make_tone(path,
                           "-c:a pcm_s16le -metadata 'artist=Info Artist' -metadata 'comment=Info words'");
                 // This tag has neither artist nor comment, and the editor shows neither, so the
                 // INFO values do not fill in for it. On saving, an edited artist must still
                 // replace "Info Artist" there, while the untouched "Info words" stays.
                 const std::string tag = text_frame("TIT2", "Old Title", 3) +
                                         text_frame("TALB", "Old Album", 3) +
                                         test::id3v2_frame("PRIV", rare_private, 0, 3);
                 // Chunk names have four characters, so the space in "id3 " is part of the name.
                 // The tag inside has its own header with version 3, and the chunk's size is
                 // little-endian as in all of RIFF.
                 append_riff_chunks(
                     path,
                     chunk("id3 ", "ID3\3" + std::string(2, '\0') + synchsafe(tag.size()) + tag, false));
             },
         .shown = {.title = "Old Title", .album = "Old Album"},
         .edit = {.artist = "New Artist", .album = "New Album"},
         .gone = {"Old Album", "Info Artist"},
         .kept = {test::id3v2_frame("PRIV", rare_private, 0, 3), "Info words"}},
        {.name = "AIFF with an ID3 chunk",
         .file = "id3.aiff",
         .make =
             [](const Path& path) {
                 // Without -write_id3v2 ffmpeg would leave out the ID3 chunk that this entry is
                 // about.
                 make_tone(path,
                           "-c:a pcm_s16be -write_id3v2 1 -metadata 'title=Old Title' -metadata "
                           "'artist=Ärtist' -f aiff");
             },
         .shown = {.title = "Old Title", .artist = "Ärtist"},
         .edit = {.album = "New Album"},
         .probed = {{"title", "Old Title"}, {"artist", "Ärtist"}, {"album", "New Album"}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Path path = dir / shape.file;
        shape.make(path);
        // Taken before the save, from the decoded sound and not from the file's bytes, which the
        // save is meant to change.
        const std::string sound = test::decoded_md5(path);
        const auto shown = read_tags_for_editor(path.native());
        ASSERT_TRUE(shown) << shown.error();
        TagValues texts = *shown;
        // The pictures are cleared because the entries list texts alone; without this, a file with
        // a cover would differ from its entry.
        texts.picture.reset();
        texts.picture_from_folder = false;
        EXPECT_EQ(texts, shape.shown);

        const auto saved = write_tags(std::vector{path.native()}, shape.edit, false, trash);
        ASSERT_TRUE(saved) << saved.error();
        const std::string bytes = test::file_bytes(path);
        // Looks for the old text as plain bytes in the whole file, sound and padding included. A
        // value stored in UTF-16 would not be found this way, so entries should list texts that
        // the file holds in single bytes.
        for (const std::string& old : shape.gone) EXPECT_THAT(bytes, Not(HasSubstr(old)));
        for (const std::string& frames : shape.kept) EXPECT_THAT(bytes, HasSubstr(frames));
        const auto probed = test::probe_tags(path);
        // A key the other program does not report counts as an empty text, so the check fails with
        // the key's name where at() would throw.
        for (const auto& [key, value] : shape.probed)
            EXPECT_EQ(probed.count(key) ? probed.at(key) : "", value) << key;
        if (shape.id3v2_version != 0) {
            // Compares the three letters and the version byte after them, which shows that the
            // save kept or chose the right version. Entries with 0 make no claim about the start
            // of the file.
            EXPECT_EQ(bytes.substr(0, 4), "ID3" + std::string(1, static_cast<char>(shape.id3v2_version)));
        }
        // Equal sums mean that the sound can still be found and decoded in full after the tags
        // around it changed size.
        EXPECT_EQ(test::decoded_md5(path), sound);

        // What the editor shows now is what it showed, with the change.
        const auto after = read_tags_for_editor(path.native());
        ASSERT_TRUE(after) << after.error();
        TagValues expected = shape.shown;
        // Pairs each optional field of the edit with the member it stands for in TagValues. A
        // field that the edit leaves unset keeps the value shown before, so this also proves that
        // a save does not disturb the others.
        for (const auto& [edited, value] : {std::pair{&shape.edit.artist, &TagValues::artist},
                                            std::pair{&shape.edit.album, &TagValues::album},
                                            std::pair{&shape.edit.album_artist, &TagValues::album_artist},
                                            std::pair{&shape.edit.label, &TagValues::label},
                                            std::pair{&shape.edit.genres, &TagValues::genres}}) {
            if (*edited) expected.*value = **edited;
        }
        texts = *after;
        texts.picture.reset();
        texts.picture_from_folder = false;
        EXPECT_EQ(texts, expected);
        if (shape.file == "old.mp3") {
            // This file is converted from version 2.2 to 2.3, so its picture has to move from a
            // PIC frame to another form with the same bytes, type and size.
            EXPECT_THAT(after->picture, testing::Optional(CoverImage{cover, "image/png", 8, 8}));
        }
    }
}

}  // namespace
}  // namespace vantor
