#include "server/library_sync.hpp"
#include "server/subsonic_client.hpp"
#include "support/server/printers.hpp"
#include "support/server/signed_in_standin.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAreArray;

class Playlists : public test::SignedInStandIn {
  protected:
    // Keeps order and repeats, so a comparison checks each position, not just which songs are
    // present.
    static std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
        std::vector<std::string> ids;
        for (const Track& track : tracks) ids.emplace_back(track.id);
        return ids;
    }
};

TEST_F(Playlists, CreatesALongPlaylistInBatches) {
    const std::vector<std::string> songs(song_ids.begin(), song_ids.begin() + 250);
    const auto created = client.create_playlist("Long & winding", songs);
    ASSERT_TRUE(created) << created.error().text();
    // The outer check covers a failed call, this one an empty optional; both must pass before the
    // playlist is read.
    ASSERT_TRUE(*created);
    EXPECT_EQ((*created)->name, "Long & winding");

    // Taken before the reads below, which also go to /rest/ and would raise the count. 250 songs
    // make three requests: 100 with the creation, then 100 and 50 added.
    const auto requests = server->requests_to("/rest/");
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].path, "/rest/createPlaylist");
    EXPECT_EQ(requests[0].params("songId").size(), 100U);
    EXPECT_EQ(requests[1].path, "/rest/updatePlaylist");
    EXPECT_EQ(requests[1].param("playlistId"), (*created)->id);
    EXPECT_EQ(requests[1].params("songIdToAdd").size(), 100U);
    EXPECT_EQ(requests[2].params("songIdToAdd").size(), 50U);

    const auto entries = client.get_playlist((*created)->id);
    ASSERT_TRUE(entries);
    EXPECT_THAT(ids_of(*entries), ElementsAreArray(songs));
    const auto all = client.get_playlists();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1U);
    EXPECT_EQ(all->at(0).songCount, 250U);
}

TEST_F(Playlists, DeletesANewPlaylistWhoseSongsDidNotAllArrive) {
    server->fault(R"({"path": "/rest/updatePlaylist", "skip": 1, "action": "status", "status": 500})");
    const std::vector<std::string> songs(song_ids.begin(), song_ids.begin() + 250);
    const auto created = client.create_playlist("Doomed", songs);
    ASSERT_FALSE(created);
    // The caller gets the failed batch's error, although a deletion request was sent as well.
    EXPECT_EQ(created.error(), ServerError::http(500));
    EXPECT_EQ(server->requests_to("/rest/deletePlaylist").size(), 1U);
    EXPECT_TRUE(client.get_playlists()->empty());

    // Later batches need the new playlist's id, so a reply without one is an error even when its
    // status is ok.
    server->answer_subsonic("/rest/createPlaylist", R"({"status":"ok"})");
    EXPECT_EQ(client.create_playlist("No id", songs).error().text(),
              "unexpected response: server did not return the new playlist's id");
}

TEST_F(Playlists, MovesAnEntryUpAndDown) {
    const std::vector<std::string> songs(song_ids.begin(), song_ids.begin() + 5);
    const auto created = client.create_playlist("Order", songs);
    ASSERT_TRUE(created && *created);
    const std::string id = (*created)->id;

    // Positions count from 1 and the target is where the entry ends up: 1 to 3 turns songs 0 1 2 3
    // 4 into 1 2 0 3 4.
    ASSERT_TRUE(session.move_playlist_track(id, 1, 3));
    EXPECT_THAT(ids_of(*client.get_playlist(id)),
                ElementsAreArray({songs[1], songs[2], songs[0], songs[3], songs[4]}));
    ASSERT_TRUE(session.move_playlist_track(id, 5, 2));
    EXPECT_THAT(ids_of(*client.get_playlist(id)),
                ElementsAreArray({songs[1], songs[4], songs[2], songs[0], songs[3]}));

    const auto move = server->requests_to("/api/playlist").at(0);
    EXPECT_EQ(move.method, "PUT");
    EXPECT_EQ(move.path, fmt::format("/api/playlist/{}/tracks/1", id));
    // The target is sent unchanged, as a string. Despite the field's name, an entry moved down
    // lands after the one that held position 3.
    EXPECT_EQ(move.body, R"({"insert_before":"3"})");
}

TEST_F(Playlists, KeepsAPlaylistIdInsideItsPathSegment) {
    ASSERT_EQ(session.move_playlist_track("a/../../x?y", 1, 2).error(), ServerError::http(404));
    EXPECT_EQ(server->requests_to("/api/playlist").at(0).path, "/api/playlist/a%2F..%2F..%2Fx%3Fy/tracks/1");
    for (const char* dots : {".", ".."}) {
        EXPECT_EQ(session.move_playlist_track(dots, 1, 2).error().kind, ServerError::Network);
    }
    // Another user's playlist: the session is good, the account may not do this.
    server->fault(R"({"path": "/api/playlist", "action": "status", "status": 403})");
    EXPECT_EQ(session.move_playlist_track("p", 1, 2).error(), ServerError::not_allowed());
    // Unlike the 403 above, a 401 refuses the session itself, so it maps to a different error.
    server->fault(R"({"path": "/api/playlist", "action": "status", "status": 401})");
    EXPECT_EQ(session.move_playlist_track("p", 1, 2).error(), ServerError::sign_in_rejected());
    // The 404, 403 and 401 calls make three; the two dot ids failed before anything was sent.
    EXPECT_EQ(server->requests_to("/api/playlist").size(), 3U);
}

TEST(PlaylistReplies, ReadTheEnvelopeAsTheServerSendsIt) {
    const test::StandIn server;
    const SubsonicClient client{server.url(), "demo", "s", "t"};
    const auto answer = [&](std::string_view inner) { server.answer_subsonic("/rest/", inner); };
    answer(R"({"status":"ok"})");
    EXPECT_TRUE(client.get_playlists()->empty());
    answer(R"({"status":"ok","playlists":{}})");
    EXPECT_TRUE(client.get_playlists()->empty());
    // An absent list reads as empty, but an explicit null is an unexpected reply.
    answer(R"({"status":"ok","playlists":{"playlist":null}})");
    EXPECT_EQ(client.get_playlists().error().kind, ServerError::Unexpected);
    // A playlist may hold one song twice, so entries aren't merged by id.
    answer(R"({"status":"ok","playlist":{"entry":[{"id":"a","title":"A"},{"id":"a","title":"A"}]}})");
    EXPECT_EQ(client.get_playlist("p")->size(), 2U);
    // Adding no songs succeeds without a request.
    EXPECT_TRUE(client.add_to_playlist("p", {}));
    EXPECT_EQ(server.requests_to("/rest/updatePlaylist").size(), 0U);
}

}  // namespace
}  // namespace vantor
