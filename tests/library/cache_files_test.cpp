#include "library/cache_files.hpp"

#include "support/temp_home.hpp"

#include <gtest/gtest.h>

namespace vantor {
namespace {

const std::string album =
    R"({"id":"aé","name":"Café \"Nights\"","artist":"Ø","artist_id":"","artists":[],"collaborators":[],)"
    R"("labels":["Nova"],"catalog_num":null,"release_type":null,"genres":[],"year":1994,"date":null,)"
    R"("created_at":"","added":0,"song_count":1,"duration_secs":0.98,"starred":false,"play_count":0,)"
    R"("last_played":-7,"rating":0,"rg_album_gain":-6.52,"rg_album_peak":null})";

TEST(CacheFiles, ReadOnlyWholeFilesOfTheirVersion) {
    const std::pair<std::string, bool> cases[] = {
        {R"({"version":5,"albums":[]})", true},
        {R"({"extra":{"a":[1]},"albums":[],"version":5})", true},
        {R"([5,[]])", true},
        {R"({"version":4,"albums":[]})", false},
        {R"({"version":"5","albums":[]})", false},
        {R"({"version":5,"albums":[]} {})", false},
        {R"({"version":5,"albums":[)" + album + R"(,{"id":"x"}]})", false},
        {R"({"version":5,"albums":null})", false},
        {R"({"version":5,"albums":[)" + std::string(100'000, '['), false},
    };
    for (const auto& [text, loads] : cases) EXPECT_EQ(parse_library_cache(text).has_value(), loads) << text;
}

TEST(CacheFiles, RewriteWhatTheyReadByteForByte) {
    const std::string text = R"({"version":5,"albums":[)" + album + "," + album + "]}";
    const auto albums = parse_library_cache(text);
    ASSERT_TRUE(albums);
    EXPECT_EQ(library_cache_text(*albums), text);
    EXPECT_EQ(library_cache_text({}), R"({"version":5,"albums":[]})");
    EXPECT_EQ(tracks_cache_text({}), R"({"version":3,"tracks":[]})");
}

TEST(CacheFiles, AreWrittenUnderTheHomeFolder) {
    const test::TempHome home;
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {Track{.id = "t", .title = "x"}}));
    const auto tracks = load_tracks_cache(home.path() / "Library/Caches/vantor/tracks.json");
    ASSERT_TRUE(tracks);
    EXPECT_EQ(tracks->at(0).title, "x");
}

}  // namespace
}  // namespace vantor
