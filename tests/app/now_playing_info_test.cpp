#include "app/vantor_view.hpp"
#include "base/paths.hpp"
#include "library/cache_files.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace vantor {
namespace {

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

/// Keeps what the player tells the system.
class RecordingSession final : public MediaSession {
  public:
    // Keeps only a pointer to the player's object, so remote must not be used once that player is
    // gone.
    void attach(RemoteCommands& commands) override { remote = &commands; }
    void publish(const std::optional<NowPlayingInfo>& info) override { published.push_back(info); }
    void follow_position(double elapsed_secs) override { followed.push_back(elapsed_secs); }
    void set_status_item_enabled(bool enabled) override { status_item = enabled; }

    RemoteCommands* remote = nullptr;
    // An empty optional is a record too: it says that nothing plays. An empty vector means that
    // the player has told nothing yet.
    std::vector<std::optional<NowPlayingInfo>> published;
    std::vector<double> followed;
    // Stays unset until the player first states the preference, which tells "never told" apart
    // from "off".
    std::optional<bool> status_item;
};

class NowPlayingInfoTest : public testing::Test {
  protected:
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    test::Keychain keychain;
    // Shared with each player, so the records outlive a player and run on into the next one in the
    // same test.
    std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();

    /// A player whose saved queue holds `items`, the first one current.
    std::unique_ptr<VantorView> start(std::vector<QueueItem> items) {
        PlayQueue saved;
        saved.items = std::move(items);
        if (!saved.items.empty()) saved.current = 0;
        EXPECT_TRUE(save_queue(queue_json_path(), saved));
        return std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain,
                                                     system_trash(), system_file_manager(), session});
    }
};

TEST_F(NowPlayingInfoTest, TheSystemHearsWhatPlaysAndTheStatusItemFollowsItsPreference) {
    {
        // This player ends with its block, before the next one starts with the same session and
        // queue file.
        auto idle = start({});
        idle->tick();
        ASSERT_FALSE(session->published.empty());
        EXPECT_EQ(session->published.back(), std::nullopt) << "nothing plays";
        idle->flush_on_quit();
    }
    auto player = start({QueueItem{.track_id = "t1",
                                   .title = "Night Drive",
                                   .artist = "Someone",
                                   .album_name = "Roads",
                                   .duration_secs = 200}});
    VantorView& view = *player;
    ASSERT_NE(session->remote, nullptr);
    EXPECT_EQ(session->status_item, true);
    // The restored entry is told as the player starts, before its first tick.
    ASSERT_FALSE(session->published.empty());
    // Refers into the vector of records, so it is valid only until the next publish. It is read
    // before anything below can add one.
    const auto& info = session->published.back();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->track_id, "t1");
    EXPECT_EQ(info->title, "Night Drive");
    EXPECT_EQ(info->album, "Roads");
    // The engine knows no length yet: the entry's own.
    EXPECT_EQ(info->duration_secs, 200);
    EXPECT_FALSE(info->favourite);

    // The preference takes the status item away.
    view.preferences().toggle_menubar();
    EXPECT_EQ(session->status_item, false);
    view.flush_on_quit();
}

// An entry saved by an earlier build with the server's subtitle and album version is told as the
// library names it, once the cached library is read.
TEST_F(NowPlayingInfoTest, ARestoredEntryIsToldByTheLibrarysNames) {
    Album album;
    album.id = "a1";
    album.name = "Roads";
    Track track;
    track.id = "t1";
    track.title = "Night Drive";
    track.albumId = "a1";
    // Both caches must be on disk before the start. The track points to its album by the id "a1",
    // which is how the entry "Night Drive (Live)" on "Roads (Deluxe)" gets both plain names.
    ASSERT_TRUE(write_library_cache(library_cache_path(), {album}));
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {track}));
    auto player = start({QueueItem{
        .track_id = "t1", .title = "Night Drive (Live)", .album_id = "a1", .album_name = "Roads (Deluxe)"}});
    // Returns a copy, or nothing while no record exists, so it can be polled safely as records are
    // added.
    const auto told = [&] { return session->published.empty() ? std::nullopt : session->published.back(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return told() && told()->title == "Night Drive"; }));
    EXPECT_EQ(told()->album, "Roads");
    player->flush_on_quit();
}

// A stream that is slow to come: the system is told what the window shows at every moment, and
// a pause and a play while it waits show there as they do in the window.
TEST_F(NowPlayingInfoTest, WhileAStreamIsSlowToComeTheSystemIsToldWhatTheWindowShows) {
    const test::StandIn server;
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    test::Keychain demo{"demo"};
    auto device = std::make_shared<test::FakeAudio>();
    // Plays the part of the sound card: without these render calls the position would not move. It
    // is declared after the device and before the view, so the view goes first, then the thread is
    // stopped and joined, and the device is released last.
    std::jthread card([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            device->render(256);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    VantorView view(Platform{clock, device, demo, system_trash(), system_file_manager(), session});
    // The test needs two tracks, so it waits until the sync has brought more than one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.library().library()->tracks.tracks.size() > 1; }, 20000));
    const auto& tracks = view.library().library()->tracks.tracks;
    // Copies, so that later changes to the library cannot alter the ids compared below.
    const Track kept = tracks[0];
    const Track slow = tracks[1];
    const Path file = home / "kept.flac";
    test::encode(test::sine(440, 30), file);
    // With a file of its own the first track needs no stream. Only the second depends on the
    // server.
    view.playback().set_kept_files({{std::string(kept.id), file}});
    view.playback().play_items(
        {QueueItem{.track_id = std::string(kept.id), .title = std::string(kept.title), .duration_secs = 30},
         QueueItem{.track_id = std::string(slow.id), .title = std::string(slow.title), .duration_secs = 200}},
        0, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.playback().status().position_secs > 0.3; }, 10000));
    // The stall lasts 4 s, while the waits below add up to about 0.4 s: five of 60 ms and two
    // more. The stream is therefore still missing at each check.
    server.fault(R"({"path": "/rest/stream", "action": "stall", "seconds": 4, "times": -1})");

    const auto told_as_shown = [&](const char* when) {
        // The tick comes first, as it brings the records and the window's clock up to the same
        // moment.
        view.tick();
        ASSERT_FALSE(session->published.empty()) << when;
        const auto& told = session->published.back();
        ASSERT_TRUE(told) << when;
        const PlaybackClock& shown = view.playback_clock();
        EXPECT_EQ(told->track_id, slow.id) << when;
        EXPECT_EQ(told->playing, shown.state() == static_cast<int>(PlaybackState::Playing)) << when;
        // While the stream has given no length, the entry's own 200 s must stand on both sides.
        EXPECT_EQ(told->duration_secs, effective_duration(shown.duration(), 200)) << when;
        // The elapsed time may date from an earlier record, hence the half second allowed. The
        // followed position is sent on each tick while playing and must match exactly.
        EXPECT_NEAR(told->elapsed_secs, shown.position(), 0.5) << when;
        // The position read between two tells is the window's of this tick, never ahead of it.
        if (shown.state() == static_cast<int>(PlaybackState::Playing)) {
            ASSERT_FALSE(session->followed.empty()) << when;
            EXPECT_EQ(session->followed.back(), shown.position()) << when;
        }
    };
    view.playback().next_track();
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(60);
        told_as_shown("waiting for the stream");
    }
    const PlaybackClock& shown = view.playback_clock();
    // A posted command takes effect only once the event loop runs, so the wait must come before
    // the check.
    view.remote_commands().post({RemoteCommand::Kind::Pause});
    QTest::qWait(60);
    told_as_shown("paused while waiting");
    EXPECT_EQ(shown.state(), static_cast<int>(PlaybackState::Paused)) << "the window shows the pause";
    view.remote_commands().post({RemoteCommand::Kind::Play});
    QTest::qWait(60);
    told_as_shown("played again while waiting");
    // The stream has still not arrived, yet the state is Playing: it shows what the user asked
    // for, not whether sound is coming.
    EXPECT_EQ(shown.state(), static_cast<int>(PlaybackState::Playing)) << "the window shows the play";
    view.flush_on_quit();
}

}  // namespace
}  // namespace vantor
