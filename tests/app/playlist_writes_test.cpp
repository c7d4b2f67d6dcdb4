#include "app/playlist_writes.hpp"

#include "app/playlist_tasks.hpp"
#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
#include "support/server/signed_in_standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

namespace vantor {
namespace {

using namespace std::chrono_literals;

TEST(PlaylistWriteResume, GoesOnOnlyFromWhatTheWriteLeft) {
    const PlaylistWrite save{
        .id = 1, .name = "Queue", .song_ids = {"a", "b", "c", "d"}, .playlist_id = "p", .sent = 2};
    const PlaylistWrite add{.id = 2,
                            .name = "Mix",
                            .song_ids = {"a", "b", "c"},
                            .playlist_id = "p",
                            .sent = 1,
                            .adds = true,
                            .before = {"x", "y"}};
    using Held = std::optional<std::vector<std::string>>;
    struct Case {
        const PlaylistWrite& write;
        Held held;
        std::optional<std::size_t> send_from;
        std::string told;
    };
    for (const Case& c : {
             // The request after the last noted one went through before the kill, or it didn't.
             Case{save, Held({"a", "b", "c"}), 3, ""},
             Case{save, Held({"a", "b"}), 2, ""},
             Case{save, Held({"a", "b", "c", "d"}), 4, ""},
             Case{add, Held({"x", "y"}), 0, ""},
             Case{add, Held({"x", "y", "a", "b"}), 2, ""},
             Case{add, Held({"x", "y", "a", "b", "c"}), 3, ""},
             // Someone changed it meanwhile: nothing is sent over their change.
             Case{save, Held({"a", "c"}), std::nullopt,
                  "Saving \"Queue\" didn't finish: the server holds 2 of its 4 tracks"},
             Case{save, Held({"a", "b", "c", "d", "e"}), std::nullopt,
                  "Saving \"Queue\" didn't finish: the server holds 5 of its 4 tracks"},
             Case{save, std::nullopt, std::nullopt,
                  "\"Queue\" is no longer on the server: its save of 4 tracks didn't finish"},
             // An add's own entries or the ones it added to.
             Case{add, Held({"x", "a", "b"}), std::nullopt,
                  "Adding 3 tracks to \"Mix\" didn't finish: the playlist holds 3 tracks, 2 before"},
             Case{add, Held({"y", "x", "a"}), std::nullopt,
                  "Adding 3 tracks to \"Mix\" didn't finish: the playlist holds 3 tracks, 2 before"},
             Case{add, Held({"x", "y", "a", "z"}), std::nullopt,
                  "Adding 3 tracks to \"Mix\" didn't finish: the playlist holds 4 tracks, 2 before"},
             Case{add, std::nullopt, std::nullopt,
                  "\"Mix\" is no longer on the server: adding 3 tracks to it didn't finish"},
         }) {
        const WriteResume resume = plan_write_resume(c.write, c.held);
        EXPECT_EQ(resume.send_from, c.send_from) << c.told;
        EXPECT_EQ(resume.told, c.told);
    }
    // Cut short before the server named the playlist, and none of that name there: made anew.
    PlaylistWrite unnamed = save;
    unnamed.playlist_id.clear();
    EXPECT_EQ(plan_write_resume(unnamed, std::nullopt).send_from, 0U);
}

class PlaylistWritesTest : public test::SignedInStandIn {
  protected:
    void SetUp() override {
        SignedInStandIn::SetUp();
        song_ids.resize(250);
    }

    std::vector<std::string> held(const std::string& playlist_id) const {
        const auto entries = client.get_playlist(playlist_id);
        EXPECT_TRUE(entries) << entries.error().text();
        std::vector<std::string> ids;
        for (const Track& track : entries.value_or(std::vector<Track>{})) ids.emplace_back(track.id);
        return ids;
    }

    /// Runs `write` in a forked writer and kills it once the server saw `updates` requests to
    /// update a playlist, the last of which the fault set before stalls.
    static void kill_writer_at(std::size_t updates, const std::function<void()>& write) {
        const pid_t writer = fork();
        ASSERT_NE(writer, -1);
        if (writer == 0) {
            // A thread of its own, with connections of its own: the parent's belong to the parent.
            std::thread(write).join();
            _exit(0);
        }
        for (int i = 0; i < 200 && server->requests_to("/rest/updatePlaylist").size() < updates; ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(server->requests_to("/rest/updatePlaylist").size(), updates);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }

    test::TempHome home;
};

TEST_F(PlaylistWritesTest, AKillDuringASaveOf250TracksIsFinishedAtTheNextStart) {
    PlaylistWrites writes(playlist_writes_path());
    const std::uint64_t note = writes.note("demo@" + server->url(), "Queue", song_ids);
    // The third request, the second batch after the first 100, hangs until the kill.
    server->fault(R"({"path": "/rest/updatePlaylist", "skip": 1, "action": "stall", "seconds": 30})");
    kill_writer_at(
        2, [&] { static_cast<void>(create_playlist_task(client, "Queue", song_ids, &writes, note)); });

    const auto left = writes.pending("demo@" + server->url());
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0].sent, 200U);
    ASSERT_FALSE(left[0].playlist_id.empty());
    EXPECT_EQ(held(left[0].playlist_id).size(), 200U) << "what the kill left";

    // The next start, signed in to the same account.
    EXPECT_THAT(resume_playlist_writes(client, writes, "demo@" + server->url()),
                testing::ElementsAre("Finished saving \"Queue\": the server holds its 250 tracks"));
    EXPECT_EQ(held(left[0].playlist_id), song_ids);
    EXPECT_TRUE(writes.pending("demo@" + server->url()).empty());
    EXPECT_FALSE(std::filesystem::exists(playlist_writes_path()));

    // Another account's note waits for that account.
    writes.note("ana@" + server->url(), "Hers", song_ids);
    EXPECT_TRUE(resume_playlist_writes(client, writes, "demo@" + server->url()).empty());
    EXPECT_EQ(writes.pending("ana@" + server->url()).size(), 1U);
}

TEST_F(PlaylistWritesTest, AKillDuringAnAddOf250TracksIsFinishedAtTheNextStart) {
    const std::vector<std::string> before(song_ids.end() - 30, song_ids.end());
    const auto created = client.create_playlist("Mix", before);
    ASSERT_TRUE(created && *created);
    const std::string playlist_id = (*created)->id;
    const std::vector<std::string> added(song_ids.begin(), song_ids.end() - 30);
    PlaylistWrites writes(playlist_writes_path());
    const NotedAs noted{&writes, "demo@" + server->url(), "Mix"};
    // The second batch hangs until the kill.
    server->fault(R"({"path": "/rest/updatePlaylist", "skip": 1, "action": "stall", "seconds": 30})");
    kill_writer_at(
        2, [&] { static_cast<void>(add_tracks_to_playlist_task(client, playlist_id, added, noted)); });

    const auto left = writes.pending(noted.account);
    ASSERT_EQ(left.size(), 1U);
    EXPECT_TRUE(left[0].adds);
    EXPECT_EQ(left[0].sent, 100U);
    EXPECT_EQ(left[0].before, before);
    EXPECT_EQ(held(playlist_id).size(), 130U) << "what the kill left";

    EXPECT_THAT(resume_playlist_writes(client, writes, noted.account),
                testing::ElementsAre("Finished adding 220 tracks to \"Mix\""));
    std::vector<std::string> whole = before;
    whole.insert(whole.end(), added.begin(), added.end());
    EXPECT_EQ(held(playlist_id), whole);
    EXPECT_FALSE(std::filesystem::exists(playlist_writes_path()));

    // An add that ends, well or not, leaves no note; nor does one that fits in a request. One that
    // failed part way says how much of it the server holds.
    server->fault(R"({"path": "/rest/updatePlaylist", "skip": 1, "action": "status", "status": 500})");
    const auto cut = add_tracks_to_playlist_task(client, playlist_id, added, noted);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->cut_short, ServerError::http(500));
    EXPECT_EQ(cut->added, 100U);
    EXPECT_EQ(cut->asked, added.size());
    ASSERT_TRUE(cut->entries);
    EXPECT_EQ(cut->entries->size(), whole.size() + 100);
    EXPECT_TRUE(add_tracks_to_playlist_task(client, playlist_id, added, noted));
    EXPECT_TRUE(add_tracks_to_playlist_task(client, playlist_id, before, noted));
    EXPECT_FALSE(std::filesystem::exists(playlist_writes_path()));
}

TEST_F(PlaylistWritesTest, AKillDuringAnAlbumsPlaylistIsFinishedToo) {
    // The note an album's playlist leaves is a new playlist's: a quit cut it short here.
    PlaylistWrites writes(playlist_writes_path());
    const NotedAs noted{&writes, "demo@" + server->url(), "Box"};
    server->fault(R"({"path": "/rest/updatePlaylist", "action": "stall", "seconds": 30})");
    kill_writer_at(
        1, [&] { static_cast<void>(create_playlist_from_album_task(client, "", "Box", song_ids, noted)); });
    ASSERT_EQ(writes.pending(noted.account).size(), 1U);
    EXPECT_THAT(resume_playlist_writes(client, writes, noted.account),
                testing::ElementsAre("Finished saving \"Box\": the server holds its 250 tracks"));
}

TEST_F(PlaylistWritesTest, APlaylistChangedSinceIsLeftAsItIsAndTheUserIsTold) {
    PlaylistWrites writes(playlist_writes_path());
    const std::uint64_t note = writes.note("demo@x", "Queue", song_ids);
    const std::vector<std::string> first(song_ids.begin(), song_ids.begin() + 100);
    const auto created = client.create_playlist("Queue", first);
    ASSERT_TRUE(created && *created);
    writes.advance(note, (*created)->id, 100);
    ASSERT_TRUE(client.call("updatePlaylist", {{"playlistId", (*created)->id}, {"songIndexToRemove", "0"}}));

    EXPECT_THAT(
        resume_playlist_writes(client, writes, "demo@x"),
        testing::ElementsAre("Saving \"Queue\" didn't finish: the server holds 99 of its 250 tracks"));
    EXPECT_EQ(held((*created)->id).size(), 99U);
    EXPECT_TRUE(writes.pending("demo@x").empty());
}

}  // namespace
}  // namespace vantor
