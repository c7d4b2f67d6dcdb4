#include "app/playlist_writes.hpp"

#include "app/playlist_tasks.hpp"
#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace vantor {
namespace {

using namespace std::chrono_literals;

TEST(PlaylistWriteResume, GoesOnOnlyFromWhatTheWriteLeft) {
    const PlaylistWrite write{
        .id = 1, .name = "Queue", .song_ids = {"a", "b", "c", "d"}, .playlist_id = "p", .sent = 2};
    using Held = std::optional<std::vector<std::string>>;
    struct Case {
        Held held;
        std::optional<std::size_t> send_from;
        std::string told;
    };
    for (const Case& c : {
             // The request after the last noted one went through before the kill, or it didn't.
             Case{Held({"a", "b", "c"}), 3, ""},
             Case{Held({"a", "b"}), 2, ""},
             Case{Held({"a", "b", "c", "d"}), 4, ""},
             // Someone changed it meanwhile: nothing is sent over their change.
             Case{Held({"a", "c"}), std::nullopt,
                  "Saving \"Queue\" didn't finish: the server holds 2 of its 4 tracks"},
             Case{Held({"a", "b", "c", "d", "e"}), std::nullopt,
                  "Saving \"Queue\" didn't finish: the server holds 5 of its 4 tracks"},
             Case{std::nullopt, std::nullopt,
                  "\"Queue\" is no longer on the server: its save of 4 tracks didn't finish"},
         }) {
        const WriteResume resume = plan_write_resume(write, c.held);
        EXPECT_EQ(resume.send_from, c.send_from) << c.told;
        EXPECT_EQ(resume.told, c.told);
    }
    // Cut short before the server named the playlist, and none of that name there: made anew.
    PlaylistWrite unnamed = write;
    unnamed.playlist_id.clear();
    EXPECT_EQ(plan_write_resume(unnamed, std::nullopt).send_from, 0U);
}

class PlaylistWritesTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new test::StandIn({"--reference", "40:400:2", "--login-limit", "100"});
    }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override {
        server->reset();
        auto signed_in = navidrome_login(server->url(), "demo", "demo");
        ASSERT_TRUE(signed_in);
        client = signed_in->subsonic_client();
        auto tracks = fetch_library_tracks(*signed_in, CancelFlag());
        ASSERT_TRUE(tracks && *tracks);
        for (const Track& track : **tracks) song_ids.push_back(track.id);
        song_ids.resize(250);
    }

    std::vector<std::string> held(const std::string& playlist_id) const {
        const auto entries = client.get_playlist(playlist_id);
        EXPECT_TRUE(entries) << entries.error().text();
        std::vector<std::string> ids;
        for (const Track& track : entries.value_or(std::vector<Track>{})) ids.push_back(track.id);
        return ids;
    }

    test::TempHome home;
    SubsonicClient client;
    std::vector<std::string> song_ids;
    static inline test::StandIn* server = nullptr;
};

TEST_F(PlaylistWritesTest, AKillDuringASaveOf250TracksIsFinishedAtTheNextStart) {
    PlaylistWrites writes(playlist_writes_path());
    const std::uint64_t note = writes.note("demo@" + server->url(), "Queue", song_ids);
    // The third request, the second batch after the first 100, hangs until the kill.
    server->fault(R"({"path": "/rest/updatePlaylist", "skip": 1, "action": "stall", "seconds": 30})");
    const pid_t saver = fork();
    ASSERT_NE(saver, -1);
    if (saver == 0) {
        // A thread of its own, with connections of its own: the parent's belong to the parent.
        std::thread([&] {
            static_cast<void>(create_playlist_task(client, "Queue", song_ids, &writes, note));
        }).join();
        _exit(0);
    }
    for (int i = 0; i < 200 && server->requests_to("/rest/updatePlaylist").size() < 2; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(server->requests_to("/rest/updatePlaylist").size(), 2U);
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);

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
