#include "app/sync.hpp"

#include "app/covers.hpp"
#include "library/cache_files.hpp"
#include "library/fold_key.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/background_wait.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <future>
#include <set>
#include <thread>

namespace vantor {
namespace {

using namespace std::chrono_literals;

// Must outlive the QCoreApplication of each test, which keeps references to them.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

// Wires the objects by hand, without a window. The order of the members is the order they are
// built in, and the reverse when they are destroyed: server, home and application come first, then
// the runner and the session, and last the parts that hold references to them.
class SyncTest : public testing::Test {
  protected:
    explicit SyncTest(std::string password = "demo",
                      std::vector<std::string> server_arguments = {"--reference", "30:200:7"})
        : server(std::move(server_arguments)), passwords(std::move(password)) {
        // Playback is built without a library and has to be given one before albums can be played.
        playback.use_library(library);
    }

    test::StandIn server;
    test::BackgroundThreadsWait background_wait;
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
    /// The keychain of a machine where the user stored one password.
    test::Keychain passwords;
    Session session{Config{server.url(), "demo"}, passwords, runner};
    LibraryStore library{session, preferences, notices};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, PlayQueue{}};
    Edits edits{session, saver, library, notices};
    Sync sync{session, saver, library, edits, playback, notices};
    /// What the latest album stage read of the playlists.
    std::optional<std::vector<PlaylistSummary>> playlists;
    QMetaObject::Connection keeps_playlists =
        QObject::connect(&sync, &Sync::playlists_fetched,
                         [this](const PlaylistsRead& fetched) { playlists = fetched.list.value(); });

    // The connection above holds this object's address, which a copy would not update.
    SyncTest(const SyncTest&) = delete;
    SyncTest& operator=(const SyncTest&) = delete;

    /// Both stages done, signed in.
    void synced() {
        sync.resync_library();
        // Tracks in the library are not enough: the stage must also have ended, or a test would
        // start in the middle of it. A failed ASSERT leaves only this helper, and the test that
        // called it goes on.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !library.library()->tracks.tracks.empty() && !sync.tracks_syncing(); }, 20000));
    }

    /// The synced albums shared out between libraries 1 and 2 in turn, and library 2 chosen.
    void second_of_two_libraries_chosen() {
        synced();
        std::vector<Album> albums = library.full_library()->library.albums;
        // Even positions go to library 1 and odd ones to library 2, so neighbours always differ.
        for (std::size_t i = 0; i < albums.size(); ++i) albums[i].library_id = i % 2 == 0 ? 1 : 2;
        library.install_albums(std::make_shared<const std::vector<Album>>(albums));
        // install_albums shows its result later, and a library can be chosen only once it is
        // known.
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.libraries().size() == 2; }, 10000));
        library.select_library(true, 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.filtered(); }, 10000));
    }

    /// Signed in, with no track known beforehand: albums must be loaded from the server.
    void synced_without_tracks() {
        synced();
        // An empty track list takes the place of the synced one while the albums stay, so asking
        // for an album's tracks has to go to the server.
        library.install_tracks(std::make_shared<const std::vector<Track>>());
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.full_library()->tracks.tracks.empty(); }, 10000));
    }

    /// The next cover request answers with an image.
    void cover_image() const {
        server.answer("/rest/getCoverArt", "a cover", "image/png", 200,
                      {{"Cache-Control", "public, no-cache"}});
    }

    std::string album_id(std::size_t index) const {
        return library.full_library()->library.albums.at(index).id;
    }
};

TEST_F(SyncTest, BothStagesFillTheLibraryAndItsCaches) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->tracks.tracks.empty() && !sync.tracks_syncing(); }, 20000));
    EXPECT_FALSE(library.library()->library.albums.empty());
    EXPECT_EQ(notices.server_status_text(), std::nullopt);
    EXPECT_TRUE(playlists);
    // What went to disk must match what is shown, since the next start reads it back.
    EXPECT_EQ(load_library_cache(library_cache_path())->size(), library.library()->library.albums.size());
    EXPECT_EQ(load_tracks_cache(tracks_cache_path())->size(), library.library()->tracks.tracks.size());
}

TEST_F(SyncTest, AHeldCompletionWaitsForItsReleaseAndACancelledOneStaysDropped) {
    QSignalSpy applied(&sync, &Sync::albums_synced);
    sync.hold_completions();
    sync.resync_library();
    // The sign-in and the album pages go on while held; only their completion waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests_to("/api/album").empty(); }, 10000));
    // This wait handles events, so a completion that was not held would have been applied in the
    // meantime.
    QTest::qWait(1500);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(library.library()->library.albums.empty());
    sync.release_completions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.count() == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.tracks_syncing(); }, 20000));

    sync.hold_completions();
    sync.resync_library();
    QTest::qWait(1500);
    // Cancelled while held: the release finds a completion that no longer counts, and the signal
    // stays at one.
    sync.cancel_library_sync();
    sync.release_completions();
    QTest::qWait(500);
    EXPECT_EQ(applied.count(), 1);
}

TEST_F(SyncTest, WithTheServerStalledTheCachedLibraryIsUsable) {
    Album cached;
    cached.id = "cached";
    cached.name = "From the cache";
    ASSERT_TRUE(write_library_cache(library_cache_path(), {cached}));
    // Holds the sign-in back for three seconds, which leaves the cache as the one source of albums
    // while the test looks.
    server.fault(R"({"path": "/auth/login", "action": "stall", "seconds": 3})");
    library.show_cached(load_library(library_cache_path(), tracks_cache_path()));
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library.library()->library.albums.empty(); }, 10000));
    EXPECT_EQ(library.library()->library.albums[0].name, "From the cache");
    sync.cancel_library_sync();
}

// The window shows the albums cache before the tracks cache is read; the tracks join it later.
TEST_F(SyncTest, CachedTracksThatArriveLaterEndAsAStartThatReadBothAndNeverOverrideASync) {
    synced();
    const LoadedLibrary both = load_library(library_cache_path(), tracks_cache_path());
    std::vector<Track> cached = *load_tracks_cache(tracks_cache_path());
    // More than three tracks are needed so that the three installed further down can be told from
    // the cached list.
    ASSERT_GT(cached.size(), 3U);
    // Reads the albums cache and leaves the tracks empty, as a window has it before the tracks are
    // read.
    const auto albums_alone = [] {
        return build_loaded_library(*load_library_cache(library_cache_path()), {});
    };

    LibraryStore late{session, preferences, notices};
    std::promise<std::vector<Track>> read;
    // The tracks come through the future; the promise lets the test decide when the reading ends.
    late.show_cached(albums_alone(), read.get_future());
    EXPECT_EQ(late.library()->library.albums.size(), both.library.albums.size());
    // Two separate states: tracks are on their way, and the ones shown are not the whole list.
    EXPECT_TRUE(late.tracks_arriving());
    EXPECT_FALSE(late.tracks_complete());
    // A star given meanwhile waits for the tracks instead of missing them.
    late.mark_track(std::string(cached.front().id), !cached.front().is_starred(), std::nullopt);
    read.set_value(cached);
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.tracks_complete(); }, 10000));
    EXPECT_FALSE(late.tracks_arriving());
    EXPECT_EQ(late.library()->library.artists->by_key.size(), both.library.artists->by_key.size());
    EXPECT_EQ(late.library()->tracks.tracks.size(), both.tracks.tracks.size());
    EXPECT_NE(late.library()->tracks.tracks.front().is_starred(), cached.front().is_starred());

    // A sync's stages that land before the cached tracks are kept over them.
    LibraryStore raced{session, preferences, notices};
    std::promise<std::vector<Track>> slow;
    raced.show_cached(albums_alone(), slow.get_future());
    auto albums = std::make_shared<std::vector<Album>>(both.library.albums);
    // Two albums and three tracks, sizes the cache doesn't have, so the counts below tell which
    // source won.
    albums->resize(2);
    raced.install_albums(albums);
    raced.install_tracks(std::make_shared<const std::vector<Track>>(cached.begin(), cached.begin() + 3));
    slow.set_value(cached);
    ASSERT_TRUE(QTest::qWaitFor([&] { return raced.tracks_complete(); }, 10000));
    EXPECT_EQ(raced.library()->library.albums.size(), 2U);
    EXPECT_EQ(raced.library()->tracks.tracks.size(), 3U);

    // After a switch of server the old cache's tracks are dropped.
    LibraryStore switched{session, preferences, notices};
    std::promise<std::vector<Track>> stale;
    switched.show_cached(albums_alone(), stale.get_future());
    switched.clear();
    stale.set_value(cached);
    // A dropped result sends no signal to wait for, so the test gives it time to show up wrongly.
    QTest::qWait(300);
    EXPECT_TRUE(switched.library()->tracks.tracks.empty());
    EXPECT_FALSE(switched.tracks_arriving());

    // A quit stops the read, and builds nothing of tracks that came all the same.
    LibraryStore quitting{session, preferences, notices};
    std::promise<std::vector<Track>> reading;
    // Copies of a CancelFlag share their state: stop_builds cancels the copy the library was
    // given, and this one reports it.
    const CancelFlag stop_reading;
    quitting.show_cached(albums_alone(), reading.get_future(), stop_reading);
    quitting.stop_builds();
    EXPECT_TRUE(stop_reading.cancelled());
    reading.set_value(cached);
    QTest::qWait(300);
    EXPECT_TRUE(quitting.library()->tracks.tracks.empty());
}

// The rename of a cache waits here while the test holds the lock, its file staged beside it.
bool staged(const Path& cache) {
    // The closing dot matters: a staged file is named after the cache with a dot and more behind
    // it, and the cache's own name does not match.
    const std::string prefix = cache.filename().string() + ".";
    return std::ranges::any_of(test::file_names(cache.parent_path()),
                               [&](const std::string& name) { return name.starts_with(prefix); });
}

// A quit as a whole song listing is written keeps it, where the next start would fetch it all
// again; a resync keeps the older pass's file from landing after the newer one's.
TEST_F(SyncTest, AQuitLetsTheTrackCacheBeingWrittenLandAndAResyncDoesNot) {
    synced();
    // The same moment is tried with both ways of stopping: the quit lets the write finish, and the
    // cancel gives it up.
    for (const bool quit : {true, false}) {
        // Text that is no tracks cache, so the load at the end succeeds only if the new file
        // replaced it.
        test::put_file(tracks_cache_path(), "previous");
        // The writer takes this lock for its rename. Holding it stops the write between staging
        // and landing, which is the moment the test is about.
        std::unique_lock held(library_cache_lock());
        sync.resync_library();
        ASSERT_TRUE(QTest::qWaitFor([&] { return staged(tracks_cache_path()); }, 20000)) << quit;
        quit ? sync.stop_for_quit() : sync.cancel_library_sync();
        // Has to come before the wait for the runner, as the writer can't end while the lock is
        // held.
        held.unlock();
        runner.wait_for_idle();
        EXPECT_EQ(load_tracks_cache(tracks_cache_path()).has_value(), quit) << quit;
        // A write that was given up also removes its staged file.
        EXPECT_FALSE(staged(tracks_cache_path())) << quit;
    }
}

TEST_F(SyncTest, ASwitchDuringASyncDropsItsResult) {
    // Slows the album pages down, so that the switch falls within the sync.
    server.fault(R"({"path": "/api/album", "action": "throttle", "rate": 20000})");
    QSignalSpy synced(&sync, &Sync::albums_synced);
    sync.resync_library();
    session.switch_to(std::nullopt);
    QTest::qWait(1500);
    // The workers are idle first, and then the events they queued are handled, so a late result
    // would have been delivered by the time the spy is read.
    runner.wait_for_idle();
    QCoreApplication::processEvents();
    EXPECT_EQ(synced.count(), 0);
    EXPECT_FALSE(server.requests_to("/api/album").empty()) << "the sync got as far as the albums";
    QTest::qWait(200);
    EXPECT_TRUE(library.library()->library.albums.empty());
}

TEST_F(SyncTest, ANewConnectionStopsTheRunningSyncEvenWhenItFails) {
    server.fault(R"({"path": "/api/album", "action": "stall", "seconds": 2})");
    QSignalSpy synced(&sync, &Sync::albums_synced);
    sync.resync_library();
    // The new connection must meet a sync that is really waiting for its albums, hence the wait
    // for the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests_to("/api/album").empty(); }, 10000));
    sync.submit_server_connect(Config{server.url(), "demo"}, "wrong");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.connecting(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Sign-in failed. Check your username and password.");
    runner.wait_for_idle();
    QTest::qWait(200);
    // The old sync was given up when the connection was submitted, and the refused password does
    // not bring it back.
    EXPECT_EQ(synced.count(), 0);
    EXPECT_FALSE(sync.tracks_syncing());
}

TEST_F(SyncTest, AStarShowsAtOnceAndRollsBackWhenTheServerRefusesIt) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->tracks.tracks.empty() && !sync.tracks_syncing(); }, 20000));
    const Track track = library.library()->tracks.tracks.front();
    // The track's id is no std::string, so the QString is made from its characters and length.
    const QString id = QString::fromUtf8(track.id.data(), static_cast<qsizetype>(track.id.size()));
    const bool was = edits.track_starred(track.id);
    // Whether the toggle sends a star or an unstar depends on the synced track, so both are made
    // to fail.
    server.fault(R"({"path": "/rest/star", "action": "status", "status": 500})");
    server.fault(R"({"path": "/rest/unstar", "action": "status", "status": 500})");
    edits.toggle_track_favourite(id);
    // Checked before the event loop runs: the change shows without an answer from the server.
    EXPECT_NE(edits.track_starred(track.id), was);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits.track_starred(track.id) == was; }, 10000));
    EXPECT_THAT(*notices.server_status_text(), testing::StartsWith("Couldn't update track favourite: "));
}

// Filters, searches and counts read the library itself: a star or a rating goes into it at once,
// and out again when the server refuses it.
TEST_F(SyncTest, AStarOrRatingReachesTheLibraryThatFiltersAndSearchesRead) {
    synced();
    const std::string album = album_id(0);
    const std::string track(library.full_library()->tracks.tracks.front().id);
    const bool album_was = library.library()->library.album_by_id(album)->starred;
    const bool track_was = library.library()->starred_tracks.contains(track);
    edits.toggle_album_favourite(QString::fromStdString(album));
    edits.toggle_track_favourite(QString::fromStdString(track));
    edits.set_album_rating(QString::fromStdString(album), 4);
    // The edits answer at once, but the library they are carried into is rebuilt in the background
    // and needs the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& shown = *library.library();
            return shown.library.album_by_id(album)->starred != album_was &&
                   shown.library.album_by_id(album)->rating == 4 &&
                   shown.starred_tracks.contains(track) != track_was;
        },
        10000));

    // The album now stands at the opposite of album_was. The toggle flips it back, the refusal
    // flips it again, and it has to end where it stands now.
    server.fault(R"({"path": "/rest/star", "action": "status", "status": 500})");
    server.fault(R"({"path": "/rest/unstar", "action": "status", "status": 500})");
    edits.toggle_album_favourite(QString::fromStdString(album));
    // The refusal must be waited for first: the condition after it already holds before the toggle
    // reaches the library, and would pass too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.server_status_text().has_value(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return library.library()->library.album_by_id(album)->starred != album_was; }, 10000))
        << "the refused edit is taken back in the library too";
    EXPECT_EQ(edits.album_starred(album), !album_was);
}

TEST_F(SyncTest, ARatingMadeDuringASyncSurvivesIt) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->library.albums.empty() && !sync.tracks_syncing(); }, 20000));
    const std::string album_id = library.library()->library.albums.front().id;
    // A rating the server did not send, so a sync that overwrote it would show: 5 becomes 1,
    // anything else becomes 5.
    const std::uint8_t rating = library.library()->library.albums.front().rating == 5 ? 1 : 5;
    server.fault(R"({"path": "/api/album", "action": "throttle", "rate": 200000})");
    QSignalSpy synced(&sync, &Sync::albums_synced);
    sync.resync_library();
    // Rated while the slowed sync is on its way. Its albums may still carry the old rating, which
    // must not replace the new one on screen or in the cache.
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
    // A queue and a history with a track of the old server, so the test can see them emptied by
    // the switch.
    queue.items.push_back(QueueItem{.track_id = "old", .title = "Old"});
    queue.current = 0;
    queue.history.push_back(queue.items[0]);
    Playback restored{clock, notices, saver, preferences, engine, playback_clock, queue};
    Sync switching{session, saver, library, edits, restored, notices};
    server.fault(R"({"path": "/api/album", "action": "throttle", "rate": 30000})");
    // This sync is still loading slowly when the new server is submitted; from then on its albums
    // must reach neither the library nor the cache.
    switching.resync_library();
    ASSERT_TRUE(passwords.store_password("demo", "demo"));
    // Without a typed password the stored one is used.
    switching.submit_server_connect(Config{other.url(), "demo"}, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !switching.connecting(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Switched server — syncing library…");
    EXPECT_TRUE(restored.queue().items.empty());
    EXPECT_TRUE(restored.queue().history.empty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.library()->tracks.tracks.empty() && !switching.tracks_syncing(); }, 20000));
    runner.wait_for_idle();
    QTest::qWait(200);
    // The other server has three albums. The cache is checked as well, because a late write of the
    // old sync would show only there.
    EXPECT_EQ(library.library()->library.albums.size(), 3U);
    EXPECT_EQ(load_library_cache(library_cache_path())->size(), 3U);
    EXPECT_EQ(load_config(config_path())->server_url, other.url());
}

TEST_F(SyncTest, AnAlbumOfTheTrackIndexNeedsNoServerCall) {
    synced();
    // The tracks are in the index since the sync, so they are loaded on the first call and the log
    // shows no request for the album.
    const AlbumTracks tracks =
        library.album_tracks(library.full_library()->tracks.tracks.front().albumId.value());
    ASSERT_NE(tracks.loaded(), nullptr);
    EXPECT_FALSE(tracks.loaded()->empty());
    EXPECT_TRUE(server.requests_to("/rest/getAlbum").empty());
}

TEST_F(SyncTest, AlbumCommandsWaitForTheirTracksAndOnlyTheLatestRuns) {
    synced_without_tracks();
    const std::string first = album_id(0);
    const std::string second = album_id(1);
    playback.play_album(first, 0, false);
    EXPECT_EQ(notices.toast_text(), "Loading album tracks…");
    // The album is already loading, so this joins that load; the request count below would be
    // three otherwise.
    library.ensure_album_tracks(first);
    // Takes the place of the waiting play command. Both albums still load, but just this one's
    // tracks end up in the queue and nothing starts to play.
    playback.queue_album(second);
    EXPECT_EQ(notices.toast_text(), "Loading album tracks…");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !library.album_load_pending(first) && !library.album_load_pending(second); }, 10000));
    EXPECT_EQ(server.requests_to("/rest/getAlbum").size(), 2U) << "one load per album";
    const auto second_items = library.album_queue_items(second);
    ASSERT_TRUE(second_items);
    EXPECT_EQ(notices.toast_text(), fmt::format("Added {} tracks to queue", second_items->size()));
    EXPECT_EQ(playback.queue().items.size(), second_items->size()) << "only the queueing ran";
    EXPECT_EQ(playback.status().state, PlaybackState::Stopped);
}

TEST_F(SyncTest, AFailedAlbumLoadSaysSoOnceAndIsTriedAgainOnlyWhenAsked) {
    synced_without_tracks();
    const std::string album = album_id(2);
    // Meets the first request only; the second play at the end of the test gets its tracks.
    server.fault(R"({"path": "/rest/getAlbum", "action": "status", "status": 500})");
    playback.play_album(album, 0, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library.album_load_pending(album); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Couldn't load album tracks");
    EXPECT_TRUE(std::holds_alternative<AlbumTracks::Failed>(library.album_tracks(album).value));
    EXPECT_TRUE(playback.queue().items.empty());
    // ensure_album_tracks leaves a failed album alone, as it may be called again and again while a
    // page is shown. Playing the album is a request by the user and tries again.
    library.ensure_album_tracks(album);
    EXPECT_FALSE(library.album_load_pending(album)) << "no load on every frame";
    playback.play_album(album, 0, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playback.queue().items.empty(); }, 10000));
    EXPECT_EQ(server.requests_to("/rest/getAlbum").size(), 2U);
}

TEST_F(SyncTest, ALoadOfTheServerLeftBehindIsDropped) {
    synced_without_tracks();
    const std::string album = album_id(0);
    server.fault(R"({"path": "/rest/getAlbum", "action": "stall", "seconds": 1})");
    playback.play_album(album, 0, false);
    session.switch_to(std::nullopt);
    library.clear();
    // Longer than the stall of one second, so the old answer has come in by the time the album is
    // looked up.
    QTest::qWait(1500);
    runner.wait_for_idle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(library.album_tracks(album).unknown());
    EXPECT_TRUE(playback.queue().items.empty());
}

TEST_F(SyncTest, AResyncThatFindsTheLibraryUnchangedKeepsTheOneShown) {
    synced();
    const std::shared_ptr<const LoadedLibrary> shown = library.full_library();
    const std::uint64_t revision = library.revision();
    QSignalSpy tracks_synced(&sync, &Sync::tracks_synced);
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracks_synced.count() == 1; }, 20000));
    QTest::qWait(300);
    // Compares the pointers, not the contents: the very object shown before must still be in
    // place, or views would refresh for nothing.
    EXPECT_EQ(library.full_library(), shown) << "no twin was built";
    EXPECT_EQ(library.revision(), revision);
}

TEST_F(SyncTest, AnAlbumOfAnotherLibraryThanTheChosenOneCanStillBeRated) {
    synced();
    std::vector<Album> albums = library.full_library()->library.albums;
    for (std::size_t i = 0; i < albums.size(); ++i) {
        albums[i].library_id = i % 2 == 0 ? 1 : 2;
        albums[i].library_name = i % 2 == 0 ? "Odd" : "Even";
    }
    library.install_albums(std::make_shared<const std::vector<Album>>(albums));
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.libraries().size() == 2; }, 10000));
    library.select_library(true, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.filtered(); }, 10000));
    // The first album is in library 1 while library 2 is chosen, so the shown part doesn't know it
    // and the rating has to find it in the whole library.
    const std::string other = albums[0].id;
    ASSERT_EQ(library.library()->library.album_by_id(other), nullptr);
    // Differs from the present rating, so the edit is a real change.
    const std::uint8_t rating = edits.album_rating(other) == 4 ? 3 : 4;
    edits.set_album_rating(QString::fromStdString(other), rating);
    EXPECT_EQ(edits.album_rating(other), rating);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests_to("/rest/setRating").empty(); }, 10000));
}

TEST_F(SyncTest, ChoosingALibraryShowsOnlyItsAlbumsAndTracksAndIsKeptForTheAccount) {
    synced();
    std::vector<Album> albums = library.full_library()->library.albums;
    for (std::size_t i = 0; i < albums.size(); ++i) {
        albums[i].library_id = i % 2 == 0 ? 1 : 2;
        albums[i].library_name = i % 2 == 0 ? "Odd" : "Even";
    }
    library.install_albums(std::make_shared<const std::vector<Album>>(albums));
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.libraries().size() == 2; }, 10000));
    const std::string account = session.config()->account_key();

    library.select_library(true, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.filtered(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Library: Even");
    EXPECT_EQ(preferences.prefs().selected_library(account), 2U);
    // The odd positions of n albums are n / 2 rounded down: of five albums, those at 1 and 3.
    EXPECT_EQ(library.library()->library.albums.size(), albums.size() / 2);
    for (const Album& album : library.library()->library.albums) EXPECT_EQ(album.library_id, 2U);
    for (const Track& track : library.library()->tracks.tracks) {
        // A track's own library counts first, and its album's library is asked where the track
        // names none.
        EXPECT_EQ(track.libraryId.value_or(
                      library.full_library()->library.album_by_id(*track.albumId)->library_id.value_or(0)),
                  2U);
    }
    EXPECT_EQ(library.full_library()->library.albums.size(), albums.size());

    notices.show_toast("before");
    const std::uint64_t revision = library.revision();
    // Choosing the shown library again must do nothing, so neither the revision nor the toast may
    // change.
    library.select_library(true, 2);
    QTest::qWait(100);
    EXPECT_EQ(library.revision(), revision);
    EXPECT_EQ(notices.toast_text(), "before") << "the library already shown";

    // No album belongs to library 99. An unknown choice falls back to showing all libraries and
    // removes the stored one.
    library.select_library(true, 99);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library.filtered(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Library: All libraries");
    EXPECT_EQ(preferences.prefs().selected_library(account), std::nullopt);
}

TEST_F(SyncTest, StarsPlaysAndRatingsShowInTheChosenLibraryAsInOneCutOutAgain) {
    second_of_two_libraries_chosen();
    // Finds a track and an album of one library. The track has to belong to it by its own data and
    // by its album, because the test moved the albums without touching the tracks. Empty ids stand
    // for "none found".
    const auto first_of = [&](std::uint32_t library_id) {
        const LoadedLibrary& full = *library.full_library();
        const auto track = std::ranges::find_if(full.tracks.tracks, [&](const Track& each) {
            const Album* album = full.library.album_by_id(each.albumId.value_or(""));
            return in_music_library(each, full.library, library_id) && album != nullptr &&
                   album->library_id == library_id;
        });
        const auto album = std::ranges::find(full.library.albums, library_id, &Album::library_id);
        return std::pair(track == full.tracks.tracks.end() ? std::string() : std::string(track->id),
                         album == full.library.albums.end() ? std::string() : album->id);
    };
    const auto [shown_track, shown_album] = first_of(2);
    const auto [other_track, other_album] = first_of(1);
    ASSERT_FALSE(shown_track.empty());
    ASSERT_FALSE(other_track.empty());
    ASSERT_FALSE(shown_album.empty());
    ASSERT_NE(library.library()->tracks.track_by_id(shown_track), nullptr);

    // Changes inside and outside the shown library are mixed, and each builds on the ones before
    // it. An empty optional leaves the star or the rating out of the change. The last entry takes
    // back the first one's star.
    const std::function<void()> changes[] = {
        [&] { library.mark_track(shown_track, true, std::nullopt); },
        [&] { library.count_play(shown_track, 1000); },
        [&] { library.mark_track(shown_track, std::nullopt, 3); },
        [&] { library.mark_album(shown_album, true, 4); },
        [&] { library.mark_track(other_track, true, 5); },
        [&] { library.count_play(other_track, 2000); },
        [&] { library.mark_album(other_album, std::nullopt, 2); },
        [&] { library.mark_track(shown_track, false, std::nullopt); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Read before the change, so the wait can't miss a build that ends quickly.
        const std::uint64_t revision = library.revision();
        const std::shared_ptr<const LoadedLibrary> before = library.library();
        changes[i]();
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.revision() != revision; }, 20000));
        const LoadedLibrary& shown = *library.library();
        // Changed where it lies, not cut out and indexed again.
        EXPECT_EQ(shown.shelves, before->shelves);
        // The reference: the chosen library cut afresh from the whole one. The part changed in
        // place must not differ from it in tracks, albums or stars.
        const LoadedLibrary cut = library_part(*library.full_library(), 2);
        EXPECT_TRUE(shown.tracks.tracks == cut.tracks.tracks);
        EXPECT_TRUE(shown.library.albums == cut.library.albums);
        EXPECT_EQ(shown.starred_tracks, cut.starred_tracks);
        // The starred set isn't narrowed to the chosen library, so it equals that of the whole.
        EXPECT_EQ(shown.starred_tracks, library.full_library()->starred_tracks);
    }
    EXPECT_EQ(library.library()->tracks.track_by_id(shown_track)->playCount,
              library.full_library()->tracks.track_by_id(shown_track)->playCount);
    EXPECT_EQ(library.library()->library.album_by_id(shown_album)->rating, 4);
    // A quit gives up the cut, which then shows nothing cut in part.
    const CancelFlag quit;
    quit.cancel();
    EXPECT_FALSE(library_part(*library.full_library(), 2, quit));
}

TEST_F(SyncTest, TracksThatNameSomeoneNewLendTheLibraryTheirArtist) {
    synced();
    QSignalSpy changed(&library, &LibraryStore::library_changed);
    Track known = library.full_library()->tracks.tracks.front();
    // This track is already known as it is. The merge must bring no change signal, which the short
    // wait below checks.
    library.merge_tracks({known});
    QTest::qWait(200);
    EXPECT_EQ(changed.count(), 0) << "nothing new, nothing rebuilt";
    // A remixer nobody else names gives the library an artist it did not have.
    known.set_remixer("Somebody Entirely New");
    library.merge_tracks({known});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 10000));
    EXPECT_TRUE(library.library()->library.artist_name(fold_key("Somebody Entirely New")));

    // A merge that adds nothing hides no build asked for before it.
    std::vector<Album> albums = library.full_library()->library.albums;
    albums.front().name = "Renamed";
    library.install_albums(std::make_shared<const std::vector<Album>>(albums));
    // Asked for while the build with the renamed album is under way. It has nothing to add and
    // must not make that build look outdated.
    library.merge_tracks({library.full_library()->tracks.tracks.front()});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return library.library()->library.albums.front().name == "Renamed"; }, 10000));
}

TEST_F(SyncTest, TracksThatNameSomeoneNewShowInTheChosenLibraryAsInOneCutOutAgain) {
    second_of_two_libraries_chosen();
    // Takes the tracks of the first album of a library; both libraries have one, as the helper
    // before shared the albums out.
    const auto tracks_of = [&](std::uint32_t library_id) {
        const LoadedLibrary& full = *library.full_library();
        const auto album = std::ranges::find(full.library.albums, library_id, &Album::library_id);
        std::vector<Track> tracks;
        for (const TrackPos position : full.tracks.tracks_of_album(album->id)) {
            tracks.push_back(full.tracks.tracks[position]);
        }
        return tracks;
    };
    std::vector<Track> shown = tracks_of(2);
    std::vector<Track> other = tracks_of(1);
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(other.empty());
    shown.front().set_remixer("Somebody Shown");
    other.front().set_remixer("Somebody Elsewhere");

    // Learnt in the part shown, or the part cut out again where the whole library learns more.
    for (const std::vector<Track>* merged : {&shown, &other}) {
        SCOPED_TRACE(*merged->front().remixer());
        const std::uint64_t revision = library.revision();
        const std::shared_ptr<const LoadedLibrary> before = library.library();
        library.merge_tracks(*merged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return library.revision() != revision; }, 20000));
        const LoadedLibrary& part = *library.library();
        // The texts are built from the tracks alone: kept where the part learns in place.
        EXPECT_EQ(part.tracks.search_texts == before->tracks.search_texts, merged == &shown);
        const LoadedLibrary cut = library_part(*library.full_library(), 2);
        EXPECT_TRUE(part.library.albums == cut.library.albums);
        // Artists, their indexes and the shelves are compared by content with a fresh cut, since
        // the two are built separately and never share objects for what was learnt.
        EXPECT_EQ(*part.library.artists, *cut.library.artists);
        EXPECT_EQ(*part.library.by_artist, *cut.library.by_artist);
        EXPECT_EQ(*part.library.search_texts, *cut.library.search_texts);
        EXPECT_EQ(part.library.revision, cut.library.revision);
        EXPECT_EQ(*part.tracks.by_artist, *cut.tracks.by_artist);
        EXPECT_TRUE(*part.shelves == *cut.shelves);
        EXPECT_TRUE(part.library.artist_name(fold_key(*merged->front().remixer())));
    }
}

TEST_F(SyncTest, ARandomAlbumIsOpenedFromAnywhereInTheLibrary) {
    playback.surprise_album(false);
    EXPECT_EQ(notices.toast_text(), "Library is empty");
    synced();
    std::set<std::string> opened;
    QObject::connect(&playback, &Playback::navigate_wanted,
                     [&](const NavTarget& target) { opened.insert(std::get<AlbumPage>(target).album_id); });
    for (int i = 0; i < 20; ++i) {
        // The clock stands still unless moved, so each call is given a time of its own.
        clock.advance(1us);
        playback.surprise_album(false);
    }
    // Twenty tries must reach at least four different albums, which a choice stuck in one place
    // would not.
    EXPECT_GE(opened.size(), 4U);
    const Album* last = library.library()->library.album_by_id(*opened.begin());
    ASSERT_NE(last, nullptr);
    EXPECT_THAT(*notices.toast_text(), testing::HasSubstr(" — "));
}

TEST_F(SyncTest, PlaylistsThatCouldNotBeFetchedKeepThePreviousList) {
    synced();
    ASSERT_TRUE(playlists);
    const std::size_t before = playlists->size();
    server.fault(R"({"path": "/rest/getPlaylists", "action": "status", "status": 500})");
    QSignalSpy albums(&sync, &Sync::albums_synced);
    sync.resync_library();
    // The album stage still finishes when the playlists fail, so its signal shows that the sync
    // came this far.
    ASSERT_TRUE(QTest::qWaitFor([&] { return albums.count() == 1; }, 20000));
    ASSERT_TRUE(playlists);
    EXPECT_EQ(playlists->size(), before);
}

TEST_F(SyncTest, ACoverIsFetchedOnceAndAFailureWaitsTenMinutes) {
    synced();
    Covers covers{clock, session, home.path()};
    const std::string cover = album_id(0);
    cover_image();
    EXPECT_EQ(covers.cover_art(cover, 300), std::nullopt);
    // The cover is not there yet, so the answer is empty again, but the request on its way is not
    // repeated: the log shows one.
    EXPECT_EQ(covers.cover_art(cover, 300), std::nullopt);
    QSignalSpy ready(&covers, &Covers::cover_ready);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 10000));
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), 1U);
    const auto path = covers.cover_art(cover, 300);
    ASSERT_TRUE(path);
    EXPECT_TRUE(std::filesystem::is_regular_file(*path));

    // On disk, it needs no sign-in.
    Covers signed_out{clock, session, home.path()};
    const auto client = session.subsonic_client();
    session.set_subsonic_client(std::nullopt);
    EXPECT_EQ(signed_out.cover_art(cover, 300), path);
    session.set_subsonic_client(client);

    server.fault(R"({"path": "/rest/getCoverArt", "action": "status", "status": 500})");
    const std::string failing = album_id(1);
    EXPECT_EQ(covers.cover_art(failing, 300), std::nullopt);
    // The worker has to end first and its result be handled next, or the failure would not be
    // noted at the clock's present time.
    covers.wait_for_idle();
    QCoreApplication::processEvents();
    // The wait is 600 seconds: after 599 the log stays at two requests, and one second more lets
    // the third through.
    clock.advance(std::chrono::seconds(599));
    EXPECT_EQ(covers.cover_art(failing, 300), std::nullopt);
    covers.wait_for_idle();
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), 2U);
    clock.advance(std::chrono::seconds(1));
    cover_image();
    EXPECT_EQ(covers.cover_art(failing, 300), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, 10000));
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), 3U);
}

// The views ask once for a cover they lack and wait for word of it, so what they asked for before the
// sign-in must come when the client does.
TEST_F(SyncTest, ACoverAskedForBeforeTheSignInComesWithTheClient) {
    synced();
    const auto client = session.subsonic_client();
    session.set_subsonic_client(std::nullopt);
    Covers covers{clock, session, home.path()};
    const std::string cover = album_id(0);
    EXPECT_EQ(covers.cover_art(cover, 300), std::nullopt);
    // Asked for twice while signed out; when the client comes, the two make one request.
    EXPECT_EQ(covers.cover_art(cover, 300), std::nullopt);
    covers.wait_for_idle();
    EXPECT_TRUE(server.requests_to("/rest/getCoverArt").empty());

    QSignalSpy ready(&covers, &Covers::cover_ready);
    cover_image();
    session.set_subsonic_client(client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 10000));
    // The signal names the album and the size, so a view can tell which of its covers came.
    EXPECT_EQ(ready.at(0).at(0).toString().toStdString(), cover);
    EXPECT_EQ(ready.at(0).at(1).toInt(), 300);
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), 1U);
    EXPECT_TRUE(covers.cover_art(cover, 300).has_value());
    session.set_subsonic_client(client);  // asked for already: nothing more
    covers.wait_for_idle();
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), 1U);
}

TEST_F(SyncTest, ASwitchLeavesNoCoverOfTheOldServer) {
    synced();
    Covers covers{clock, session, home.path()};
    const std::string fetched = album_id(1);
    cover_image();
    EXPECT_EQ(covers.cover_art(fetched, 120), std::nullopt);
    // Here the polling is the check itself: cover_art stays empty until the file is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return covers.cover_art(fetched, 120).has_value(); }, 10000));
    const Path file = *covers.cover_art(fetched, 120);
    const std::string cover = album_id(0);
    // Leaves a second cover on its way, so the switch meets one cover on disk and one still
    // loading.
    server.fault(R"({"path": "/rest/getCoverArt", "action": "stall", "seconds": 1})");
    EXPECT_EQ(covers.cover_art(cover, 120), std::nullopt);
    QSignalSpy ready(&covers, &Covers::cover_ready);
    session.switch_to(std::nullopt);
    covers.wait_for_idle();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(std::filesystem::exists(file)) << "gone from the disk too";
    // A fetch still under way at the switch may land its file afterwards.
    std::filesystem::remove_all(covers.cache().folder());
    // The old server's cover is neither found nor remembered as ready.
    EXPECT_EQ(covers.cover_art(cover, 120), std::nullopt);
}

// The keychain holds a password that the server refuses, for the failures of a sign-in.
class WrongPassword : public SyncTest {
  protected:
    WrongPassword() : SyncTest("not the password") {}
};

TEST_F(WrongPassword, StoresNothingWhenTheFormHoldsIt) {
    sync.submit_server_connect(Config{server.url(), "demo"}, "wrong");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.connecting(); }, 10000));
    EXPECT_EQ(notices.toast_text(), "Sign-in failed. Check your username and password.");
    // The typed password was refused, so the stored one is untouched and no config was written.
    EXPECT_EQ(passwords.password("demo").value(), "not the password");
    EXPECT_FALSE(std::filesystem::exists(config_path()));
}

TEST_F(WrongPassword, LeavesTheReasonInTheStatusLineAndStartsNoTrackStage) {
    sync.resync_library();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.server_status_text().has_value(); }, 10000));
    EXPECT_THAT(*notices.server_status_text(), testing::HasSubstr("Sign-in"));
    EXPECT_FALSE(sync.tracks_syncing());
    // The refused sign-in ends the sync before its second stage, so no songs were asked for.
    EXPECT_TRUE(server.requests_to("/api/song").empty());
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

/// Covers of albums put in or replaced on the server, each release as its source behaves: the oldest
/// supported, the first with HTTP dates, the first whose dates follow the images, the newest, and the
/// code after it, whose records carry the images' hashes.
class CoverReleases : public SyncTest, public testing::WithParamInterface<const char*> {
  protected:
    CoverReleases() : SyncTest("demo", {"--reference", "6:12:3", "--server-version", GetParam()}) {
        // As the window wires them.
        QObject::connect(&sync, &Sync::resync_started, &covers, &Covers::forget_all);
        QObject::connect(&sync, &Sync::art_synced, &covers, &Covers::art_synced);
    }

    bool hashes() const { return std::string_view(GetParam()) == "next"; }

    /// Both stages of one more sync done.
    void resynced() {
        // The library is already filled from the sync before, so the wait used by synced() could
        // pass at once; the spy waits for this very sync.
        QSignalSpy albums(&sync, &Sync::albums_synced);
        sync.resync_library();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !albums.empty() && !sync.tracks_syncing(); }, 20000));
    }

    /// The file of a cover, once it has come.
    std::optional<Path> shown(const std::string& album) {
        std::optional<Path> path;
        // The lambda stores each answer in path as it polls, so the one that ends the wait is also
        // the one returned.
        if (!QTest::qWaitFor([&] { return (path = covers.cover_art(album, 300)).has_value(); }, 10000))
            return std::nullopt;
        return path;
    }

    /// Cover requests since `from` in the log, by method.
    std::map<std::string, std::size_t> cover_requests(std::size_t from) const {
        std::map<std::string, std::size_t> methods;
        const auto log = server.requests_to("/rest/getCoverArt");
        // The log keeps growing, hence the start position. Methods that did not occur have no
        // entry, so no requests at all make an empty map.
        for (std::size_t i = from; i < log.size(); ++i) ++methods[log[i].method];
        return methods;
    }

    /// What asking about `kept` covers costs, `changed` of them new: the released servers' own images,
    /// or their heads where the date tells; only the new images where the records tell.
    std::map<std::string, std::size_t> cost_of_asking(std::size_t kept, std::size_t changed) const {
        // With three covers kept and two changed: "next" costs 2 GET, "0.55" and "0.61" cost 3
        // GET, the others 3 HEAD and 2 GET. Don't pass zero for changed: an entry of 0 would not
        // equal a map that lacks it.
        if (hashes()) return {{"GET", changed}};
        const std::string version = GetParam();
        if (version == "0.55" || version == "0.61") return {{"GET", kept}};
        return {{"HEAD", kept}, {"GET", changed}};
    }

    /// A folder image put in now has a later date than any before it, as a scan tells them apart.
    static void next_second() {
        const auto now = std::chrono::system_clock::now();
        // Sleeps to the next full second and 10 ms beyond it: from 12.3 to 13.01. Dates that count
        // whole seconds then differ.
        std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) + 10ms);
    }

    Covers covers{clock, session, home.path()};
};

TEST_P(CoverReleases, ACoverPutInOrReplacedOnTheServerShowsAfterTheNextSync) {
    synced();
    const std::string replaced = album_id(0);
    const std::string put_in = album_id(1);
    const std::string kept = album_id(2);
    // The album in put_in gets no image yet; it is the one whose cover first appears with the
    // later sync.
    server.put_covers({{replaced, "red"}, {kept, "blue"}});
    resynced();
    const auto replaced_path = shown(replaced);
    const auto kept_path = shown(kept);
    ASSERT_TRUE(replaced_path && kept_path);
    // Released servers send the placeholder as if it were the album's art; the newer not to be kept.
    covers.cover_art(put_in, 300);
    // Lets the fetch end and its result be handled before the next line asks whether the answer
    // was kept.
    covers.wait_for_idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(covers.cover_art(put_in, 300).has_value(), !hashes());
    const std::string red = test::file_bytes(*replaced_path);
    const std::string blue = test::file_bytes(*kept_path);

    next_second();
    server.put_covers({{replaced, "green"}, {put_in, "yellow"}});
    QSignalSpy changed(&covers, &Covers::cover_changed);
    // The requests up to here are the first fetches; the cost is counted from this point.
    const std::size_t before = server.requests_to("/rest/getCoverArt").size();
    resynced();
    // Asked for again, a kept cover answers at once with the file it has.
    for (const std::string& album : {replaced, put_in, kept}) covers.cover_art(album, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(put_in) && changed.size() >= 2; }, 10000));
    // The wait above ends with the second signal. Draining the rest lets a wrong signal for the
    // unchanged cover still be caught.
    covers.wait_for_idle();
    QCoreApplication::processEvents();

    // The new image is written over the old file, so the path taken earlier shows the new bytes.
    EXPECT_NE(test::file_bytes(*replaced_path), red);
    EXPECT_EQ(test::file_bytes(*kept_path), blue);
    // FF D8 are the bytes each JPEG begins with.
    EXPECT_TRUE(test::file_bytes(*shown(put_in)).starts_with("\xff\xd8")) << "a JPEG, no placeholder";
    std::set<std::string> told;
    // A set, because a cover may be announced more than once; what counts is that the unchanged
    // one is missing.
    for (const auto& signal : changed) told.insert(signal.at(0).toString().toStdString());
    EXPECT_EQ(told, (std::set<std::string>{replaced, put_in}));

    // What the three covers cost: the released servers' own images, or their heads where the date
    // tells; nothing for the one unchanged where the record tells.
    EXPECT_EQ(cover_requests(before), cost_of_asking(3, 2));

    // Asked about once after a sync, and no more until the next.
    const std::size_t checked = server.requests_to("/rest/getCoverArt").size();
    for (const std::string& album : {replaced, put_in, kept}) covers.cover_art(album, 300);
    covers.wait_for_idle();
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), checked);
}

// The covers checked are remembered with their files: another start whose sync finds no scan since
// asks about none of them, and a scan that may have found a new image has them asked about again.
TEST_P(CoverReleases, AStartAsksAboutNoCoverCheckedSinceTheServersLastScan) {
    synced();
    const std::string replaced = album_id(0);
    const std::string kept = album_id(1);
    server.put_covers({{replaced, "red"}, {kept, "blue"}});
    resynced();
    const auto replaced_path = shown(replaced);
    ASSERT_TRUE(replaced_path && shown(kept));
    const std::string red = test::file_bytes(*replaced_path);

    // Another start: a player that knows nothing of the covers but what their folder holds.
    QObject::disconnect(&sync, nullptr, &covers, nullptr);
    Covers restarted{clock, session, home.path()};
    QObject::connect(&sync, &Sync::art_synced, &restarted, &Covers::art_synced);
    // Asks for both covers and lets the work settle. Handling the first results may start further
    // requests, so it waits a second time.
    const auto show_both = [&] {
        for (const std::string& album : {replaced, kept}) restarted.cover_art(album, 300);
        restarted.wait_for_idle();
        QCoreApplication::processEvents();
        restarted.wait_for_idle();
    };
    show_both();
    std::size_t before = server.requests_to("/rest/getCoverArt").size();
    resynced();
    show_both();
    // An empty map: the sync found no scan since the covers were checked, so not even their heads
    // were asked for.
    EXPECT_EQ(cover_requests(before), (std::map<std::string, std::size_t>{}));

    next_second();
    server.put_covers({{replaced, "green"}});
    before = server.requests_to("/rest/getCoverArt").size();
    resynced();
    show_both();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::file_bytes(*replaced_path) != red; }, 10000));
    // Shown once more, but the cost below still counts each cover once for this sync.
    show_both();
    EXPECT_EQ(cover_requests(before), cost_of_asking(2, 1));
}

INSTANTIATE_TEST_SUITE_P(Releases, CoverReleases, testing::Values("0.55", "0.61", "0.62", "0.63.2", "next"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // gtest allows only letters, digits and underscores in these names,
                             // so "0.63.2" becomes "0_63_2".
                             std::ranges::replace(name, '.', '_');
                             return name;
                         });

}  // namespace
}  // namespace vantor
