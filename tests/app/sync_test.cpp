#include "app/sync.hpp"

#include "library/cache_files.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

namespace vantor {
namespace {

using namespace std::chrono_literals;

/// The keychain of a machine where the user stored one password.
class StoredPassword final : public PasswordStore {
  public:
    explicit StoredPassword(std::string password) : password_(std::move(password)) {}
    Result<std::string> password(std::string_view account) override {
        if (password_.empty()) return fail_with(missing_password_text(account, "not found"));
        return password_;
    }
    Result<void> store_password(std::string_view, std::string_view password) override {
        password_ = password;
        return {};
    }

  private:
    std::string password_;
};

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class SyncTest : public testing::Test {
  protected:
    explicit SyncTest(std::string password = "demo") : passwords(std::move(password)) {}

    test::StandIn server;
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    TaskRunner runner{4};
    Saver saver{clock, runner, SavePaths::standard()};
    Notices notices{clock};
    Preferences preferences{Prefs{}, saver, notices};
    std::shared_ptr<test::FakeAudio> device = std::make_shared<test::FakeAudio>();
    EngineHandle engine{device, 300ms};
    PlaybackClock playback_clock{[](std::string_view) { return std::nullopt; }};
    StoredPassword passwords;
    Session session{Config{server.url(), "demo"}, passwords, runner};
    LibraryStore library{session, preferences, notices};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, PlayQueue{}};
    Edits edits{session, saver, library, notices};
    Sync sync{session, saver, library, edits, playback, notices};
};

TEST_F(SyncTest, BothStagesFillTheLibraryAndItsCaches) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->tracks.tracks.empty() && !sync.tracks_syncing(); }, 20000));
    EXPECT_FALSE(library.library()->library.albums.empty());
    EXPECT_EQ(notices.server_status_text(), std::nullopt);
    EXPECT_TRUE(sync.playlists());
    EXPECT_EQ(load_library_cache(library_cache_path())->size(), library.library()->library.albums.size());
    EXPECT_EQ(load_tracks_cache(tracks_cache_path())->size(), library.library()->tracks.tracks.size());
}

TEST_F(SyncTest, WithTheServerStalledTheCachedLibraryIsUsable) {
    Album cached;
    cached.id = "cached";
    cached.name = "From the cache";
    ASSERT_TRUE(write_library_cache(library_cache_path(), {cached}));
    server.fault(R"({"path": "/auth/login", "action": "stall", "seconds": 3})");
    sync.resync_library();
    library.load_caches(library_cache_path(), tracks_cache_path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library.library()->library.albums.empty(); }, 10000));
    EXPECT_EQ(library.library()->library.albums[0].name, "From the cache");
    sync.cancel_library_sync();
}

TEST_F(SyncTest, ASwitchDuringASyncDropsItsResult) {
    server.fault(R"({"path": "/api/album", "action": "throttle", "rate": 20000})");
    QSignalSpy synced(&sync, &Sync::albums_synced);
    sync.resync_library();
    session.switch_to(std::nullopt);
    QTest::qWait(1500);
    runner.wait_for_idle();
    QCoreApplication::processEvents();
    EXPECT_EQ(synced.count(), 0);
    EXPECT_FALSE(server.requests_to("/api/album").empty()) << "the sync got as far as the albums";
    QTest::qWait(200);
    EXPECT_TRUE(library.library()->library.albums.empty());
}

TEST_F(SyncTest, AStarShowsAtOnceAndRollsBackWhenTheServerRefusesIt) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->tracks.tracks.empty() && !sync.tracks_syncing(); }, 20000));
    const Track& track = library.library()->tracks.tracks.front();
    const QString id = QString::fromStdString(track.id);
    const bool was = edits.track_starred(track.id);
    server.fault(R"({"path": "/rest/star", "action": "status", "status": 500})");
    server.fault(R"({"path": "/rest/unstar", "action": "status", "status": 500})");
    edits.toggle_track_favourite(id);
    EXPECT_NE(edits.track_starred(track.id), was);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits.track_starred(track.id) == was; }, 10000));
    EXPECT_THAT(*notices.server_status_text(), testing::StartsWith("Couldn't update track favourite: "));
}

TEST_F(SyncTest, ARatingMadeDuringASyncSurvivesIt) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->library.albums.empty() && !sync.tracks_syncing(); }, 20000));
    const std::string album_id = library.library()->library.albums.front().id;
    const std::uint8_t rating = library.library()->library.albums.front().rating == 5 ? 1 : 5;
    server.fault(R"({"path": "/api/album", "action": "throttle", "rate": 200000})");
    QSignalSpy synced(&sync, &Sync::albums_synced);
    sync.resync_library();
    edits.set_album_rating(QString::fromStdString(album_id), rating);
    ASSERT_TRUE(QTest::qWaitFor([&] { return synced.count() == 1 && !sync.tracks_syncing(); }, 20000));
    QTest::qWait(300);
    EXPECT_EQ(library.library()->library.album_by_id(album_id)->rating, rating);
    EXPECT_EQ(edits.album_rating(album_id), rating);
    runner.wait_for_idle();
    const auto cached = load_library_cache(library_cache_path());
    ASSERT_TRUE(cached);
    const auto found = std::ranges::find(*cached, album_id, &Album::id);
    ASSERT_NE(found, cached->end());
    EXPECT_EQ(found->rating, rating);
}

TEST_F(SyncTest, SwitchingServerDuringASlowSyncLeavesNothingOfTheOldOne) {
    const test::StandIn other({"--reference", "3:12:1"});
    PlayQueue queue;
    queue.items.push_back(QueueItem{.track_id = "old", .title = "Old"});
    queue.current = 0;
    queue.history.push_back(queue.items[0]);
    Playback restored{clock, notices, saver, preferences, engine, playback_clock, queue};
    Sync switching{session, saver, library, edits, restored, notices};
    server.fault(R"({"path": "/api/album", "action": "throttle", "rate": 30000})");
    switching.resync_library();
    ASSERT_TRUE(passwords.store_password("demo", "demo"));
    switching.submit_server_connect(Config{other.url(), "demo"}, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switching.connecting(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Switched server — syncing library…");
    EXPECT_TRUE(restored.queue().items.empty());
    EXPECT_TRUE(restored.queue().history.empty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->tracks.tracks.empty() && !switching.tracks_syncing(); }, 20000));
    runner.wait_for_idle();
    QTest::qWait(200);
    EXPECT_EQ(library.library()->library.albums.size(), 3U);
    EXPECT_EQ(load_library_cache(library_cache_path())->size(), 3U);
    EXPECT_EQ(load_config(config_path())->server_url, other.url());
}

class WrongPassword : public SyncTest {
  protected:
    WrongPassword() : SyncTest("not the password") {}
};

TEST_F(WrongPassword, StoresNothingWhenTheFormHoldsIt) {
    sync.submit_server_connect(Config{server.url(), "demo"}, "wrong");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.connecting(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Sign-in failed. Check your username and password.");
    EXPECT_EQ(passwords.password("demo").value(), "not the password");
    EXPECT_FALSE(std::filesystem::exists(config_path()));
}

TEST_F(WrongPassword, LeavesTheReasonInTheStatusLineAndStartsNoTrackStage) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.server_status_text().has_value(); }, 10000));
    EXPECT_THAT(*notices.server_status_text(), testing::HasSubstr("Sign-in"));
    EXPECT_FALSE(sync.tracks_syncing());
    EXPECT_TRUE(server.requests_to("/api/song").empty());
}

}  // namespace
}  // namespace vantor
