#include "server/subsonic_client.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

struct Numbered {
    std::string id;
    // Empty means the tag is missing, which differs from 0: disc 0 sorts ahead of a missing disc.
    std::optional<std::uint32_t> disc;
    std::optional<std::uint32_t> track;
};

std::vector<std::string> sorted_ids(const std::vector<Numbered>& songs) {
    std::vector<Track> tracks;
    for (const auto& song : songs)
        tracks.push_back({.id = song.id, .track = song.track, .discNumber = song.disc});
    sort_album_songs(tracks);
    std::vector<std::string> ids;
    for (const Track& track : tracks) ids.emplace_back(track.id);
    return ids;
}

TEST(AlbumOrder, SortsByDiscThenNumberAndKeepsTheServersOrderOtherwise) {
    // "none" counts as disc 1, so it ties with "d1" at track 1 and stays ahead only because it
    // came first.
    EXPECT_THAT(sorted_ids({{"d2", 2, 1}, {"none", {}, 1}, {"d1", 1, 1}, {"d0", 0, 5}}),
                ElementsAre("d0", "none", "d1", "d2"));
    // Songs without a track number follow the numbered ones of their disc.
    EXPECT_THAT(sorted_ids({{"3", 1, 3}, {"x", 1, {}}, {"1", 1, 1}, {"y", 1, {}}}),
                ElementsAre("1", "3", "x", "y"));

    // An unstable sort can leave a short list of equals in order by chance; 25 make that unlikely.
    std::vector<Numbered> ties;
    for (int i = 0; i < 25; ++i) ties.push_back({std::to_string(i), 1, 1});
    std::vector<std::string> in_order;
    for (const auto& tie : ties) in_order.push_back(tie.id);
    EXPECT_EQ(sorted_ids(ties), in_order);
}

class AlbumCalls : public testing::Test {
  protected:
    void answer(std::string_view inner) const { server.answer_subsonic("/rest/getAlbum", inner); }

    // Declared before the client, whose initializer needs this server's URL.
    const test::StandIn server;
    const SubsonicClient client{server.url(), "demo", "s", "t"};
};

TEST_F(AlbumCalls, ReadsTheSongsOfAnAlbumInAlbumOrder) {
    // Listed as c, b, a and expected back as a, b, c. If b's disc number were kept, b would sort
    // behind c, which has no disc.
    answer(R"({"status":"ok","album":{"name":"x","song":[)"
           R"({"id":"c","title":"C","track":4294967294},)"
           R"({"id":"b","title":"B","track":2,"userRating":4,"discNumber":4294967295},)"
           R"({"id":"a","title":"A","track":1,"bpm":-3,"discNumber":99999999999}]}})");
    const auto songs = client.get_album("al");
    ASSERT_TRUE(songs) << songs.error().text();
    ASSERT_EQ(songs->size(), 3U);
    // A mistagged disc number reads as none, which counts as disc 1; any number below the 32-bit
    // limit is kept.
    EXPECT_EQ(songs->at(0).id, "a");
    // A negative tempo is dropped without failing the album.
    EXPECT_EQ(songs->at(0).bpm, std::nullopt);
    EXPECT_EQ(songs->at(1).rating, 4);
    EXPECT_EQ(songs->at(1).discNumber, std::nullopt);
    EXPECT_EQ(songs->at(2).track, 4294967294U);
    EXPECT_EQ(server.log().at(0).param("id"), "al");
}

TEST_F(AlbumCalls, AnEmptyAlbumIsNoErrorButABrokenSongIs) {
    for (const char* inner :
         {R"({"status":"ok"})", R"({"status":"ok","album":null})", R"({"status":"ok","album":{}})"}) {
        answer(inner);
        const auto songs = client.get_album("al");
        ASSERT_TRUE(songs) << inner;
        EXPECT_TRUE(songs->empty());
    }
    // A missing song list means an empty album, but an explicit null is an error.
    answer(R"({"status":"ok","album":{"song":null}})");
    EXPECT_EQ(client.get_album("al").error().kind, ServerError::Unexpected);
    answer(R"({"status":"failed","album":{"song":[{"title":"no id"}]}})");
    EXPECT_EQ(client.get_album("al").error().kind, ServerError::Unexpected);
    answer(R"({"status":"failed","error":{"code":70,"message":"Album not found"}})");
    EXPECT_EQ(client.get_album("al").error(), ServerError::unexpected("Album not found"));

    EXPECT_EQ(read_song_reply(R"({"subsonic-response":{"status":"ok","song":null}})"), std::nullopt);
    EXPECT_EQ(
        read_song_reply(R"({"subsonic-response":{"status":"ok","song":{"id":"s","title":"t"}}})")->value().id,
        "s");
}

}  // namespace
}  // namespace vantor
