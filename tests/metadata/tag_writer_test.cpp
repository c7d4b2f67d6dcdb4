#include "metadata/tag_writer.hpp"

#include "base/text.hpp"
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

#include <csignal>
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

const test::Tags album_tags = {
    {"title", "Old Title"}, {"artist", "Old Artist"}, {"album", "Old Album"},
    {"track", "3/12"},      {"date", "2019-03-08"},   {"comment", "first line\nsecond line"},
    {"genre", "Techno"},
};

// What players keep in tags of their own, which no edit of ours may touch.
test::Tags kept_tags(Container container) {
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
    std::string audio(const std::string& name, Container container, bool cover = false) {
        const Path path = dir / (name + test::extension_of(container));
        test::make_audio(path, {.container = container, .tags = fixture_tags(container), .cover = cover});
        return path.native();
    }

    // The folder holds the given files and nothing that a save left behind.
    void expect_only(const std::vector<std::string>& names) {
        EXPECT_THAT(test::file_names(dir.path()), testing::UnorderedElementsAreArray(names));
    }

    test::TempDir dir;
    test::FakeTrash trash{dir.path().parent_path() / (dir.path().filename().native() + "-trash")};
};

TEST_F(TagWriter, ChangesWhatWasTypedInEveryFormatAndKeepsTheRest) {
    for (const Container container : {Container::Flac, Container::Mp3v23, Container::Mp3v24, Container::M4a,
                                      Container::Ogg, Container::Wav}) {
        SCOPED_TRACE(container_name(container));
        const std::string path =
            audio("song", container, container != Container::Wav && container != Container::Ogg);
        const std::string sound = test::decoded_md5(path);
        auto before = test::probe_tags(path);

        const TagEdit edit{
            .album = "  New Album ", .catalog_number = "CAT-012", .genres = "Electronic; Dubstep"};
        const auto outcome = write_tags(std::vector{path}, edit, true, trash);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(outcome->files_written, 1U);

        auto after = test::probe_tags(path);
        EXPECT_EQ(after["album"], "New Album");
        EXPECT_THAT(after["genre"],
                    testing::AnyOf("Electronic;Dubstep", "Electronic; Dubstep", "Electronic"));
        for (const auto& [key, value] : kept_tags(container))
            EXPECT_EQ(after[ascii_lower(key)], before[ascii_lower(key)]) << key;
        for (const std::string key : {"title", "artist", "track", "comment"}) {
            EXPECT_EQ(after[key], before[key]) << key;
        }
        EXPECT_EQ(test::decoded_md5(path), sound);
        EXPECT_EQ(read_tags_for_editor(path)->catalog_number, "CAT-012");
        if (container == Container::Mp3v23 || container == Container::Mp3v24) {
            EXPECT_EQ(test::file_bytes(path)[3], container == Container::Mp3v23 ? 3 : 4) << "ID3v2 version";
            EXPECT_NE(test::file_bytes(path).substr(test::file_bytes(path).size() - 128, 3), "TAG")
                << "no ID3v1 tag was added";
        }
        expect_only({"song" + test::extension_of(container)});
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace vantor
