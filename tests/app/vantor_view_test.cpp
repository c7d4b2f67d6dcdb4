#include "app/vantor_view.hpp"

#include "app/queue_entry.hpp"
#include "library/cache_files.hpp"
#include "player/queue/saved_queue.hpp"
#include "player/source/stream_file.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <thread>

namespace vantor {
namespace {

using test::put_file;

// QCoreApplication keeps a reference to argc, so neither this nor argv may be a local that ends
// before the application does.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

// Each test gets its own home, so no state file passes from one to the next. The view is a local
// of the test and therefore goes before the members here.
class StartTest : public testing::Test {
  protected:
    // Anything the start should find has to be on disk before this call. A second call in one test
    // is a second run on the same files.
    std::unique_ptr<VantorView> start() {
        return std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
    }

    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    /// It holds nothing: these starts have no server.
    test::Keychain keychain;
};

TEST_F(StartTest, APreferenceChangedJustBeforeQuitAndThePositionAreOnDisk) {
    PlayQueue saved;
    saved.items.push_back(QueueItem{.track_id = "t1", .title = "One", .duration_secs = 300});
    saved.current = 0;
    // Nothing is played in this test, so the position must come back as it was saved, and not as 0
    // from a player that never started.
    saved.position_secs = 95.5;
    ASSERT_TRUE(save_queue(queue_json_path(), saved));
    {
        // The block destroys the view before the files are read again, so the checks see what a
        // next run would see.
        auto view = start();
        view->preferences().set_density(static_cast<int>(Density::Spacious));
        view->playback().set_volume(0.3F);
        view->flush_on_quit();
    }
    EXPECT_EQ(load_prefs(prefs_path()).density, Density::Spacious);
    const PlayQueue after = load_queue(queue_json_path(), 1);
    EXPECT_EQ(after.position_secs, 95.5);
    // Compared exactly: the number written for 0.3F has to read back as the same float.
    EXPECT_EQ(after.volume, 0.3F);
}

// Earlier builds saved the names of the server's Subsonic replies, subtitle and album version
// included; a restored queue and its history show the library's.
TEST_F(StartTest, ARestoredQueueTakesTheLibrarysNames) {
    Album album;
    album.id = "a1";
    album.name = "Roads";
    Track named;
    named.id = "t1";
    named.title = "Night Drive";
    named.album = "Roads";
    named.albumId = "a1";
    Track elsewhere;
    elsewhere.id = "t2";
    elsewhere.title = "Dawn";
    elsewhere.album = "Seas";
    elsewhere.albumId = "a2";
    // Only a1 is in the album cache, while the track cache also has t2 of album a2. The album name
    // "Seas" can thus come from the track alone.
    ASSERT_TRUE(write_library_cache(library_cache_path(), {album}));
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {named, elsewhere}));
    const auto entry = [](std::string id, std::string title, std::string album_id, std::string album_name) {
        return QueueItem{.track_id = std::move(id),
                         .title = std::move(title),
                         .album_id = std::move(album_id),
                         .album_name = std::move(album_name)};
    };
    PlayQueue saved;
    // Four cases: t1 has its track and its album in the library, t2 only its track, t9 only its
    // album, and t8 neither. So t9 keeps its saved title but takes the name "Roads", and t8 keeps
    // both of its saved names.
    saved.items = {entry("t1", "Night Drive (Live)", "a1", "Roads (Deluxe)"),
                   entry("t2", "Dawn (Edit)", "a2", "Seas (Remaster)"),
                   entry("t9", "Gone (Demo)", "a1", "Roads (Deluxe)"),
                   entry("t8", "Unknown (Mix)", "a8", "Nowhere (Deluxe)")};
    saved.history = {entry("t1", "Night Drive (Live)", "a1", "Roads (Deluxe)")};
    saved.current = 0;
    ASSERT_TRUE(save_queue(queue_json_path(), saved));

    auto view = start();
    const PlayQueue& queue = view->playback().queue();
    // The queue is a reference, so the wait sees it change. It watches t2 because nothing but the
    // track cache can name it: once it reads "Dawn", the tracks have been taken in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.items[1].title == "Dawn"; }));
    const auto names = [](const std::vector<QueueItem>& items) {
        std::vector<std::pair<std::string, std::string>> found;
        for (const QueueItem& item : items) found.emplace_back(item.title, item.album_name);
        return found;
    };
    using Names = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(names(queue.items), (Names{{"Night Drive", "Roads"},
                                         {"Dawn", "Seas"},
                                         {"Gone (Demo)", "Roads"},
                                         {"Unknown (Mix)", "Nowhere (Deluxe)"}}));
    EXPECT_EQ(names(queue.history), (Names{{"Night Drive", "Roads"}}));
    view->flush_on_quit();
}

// A kill in the middle of a save leaves its staged file; the next start clears it away.
TEST_F(StartTest, StagedFilesOfAKilledRunAreRemoved) {
    // The staged names carry the number of the process that wrote them. It has to be one that has
    // ended, since a file of a running process could belong to a save still under way.
    const int child = test::ended_process_id();
    // += adds to the file name itself, where / would begin a new path part. For process 4711 the
    // ending is ".4711-0.tmp".
    const Path stale_prefs = Path(prefs_path()) += fmt::format(".{}-0.tmp", child);
    const Path stale_tracks = Path(tracks_cache_path()) += fmt::format(".{}-4.tmp", child);
    put_file(stale_prefs, "{");
    put_file(stale_tracks, "[");
    auto view = start();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !std::filesystem::exists(stale_prefs) && !std::filesystem::exists(stale_tracks); }));
    view->flush_on_quit();
}

TEST_F(StartTest, EachStateFileMissingCutOrGarbageStillStarts) {
    // The first half of this text serves as the cut version of all five files: it breaks off in
    // the middle whichever file it stands in.
    const std::string whole_prefs = prefs_text(Prefs{});
    const std::vector<Path> files = {prefs_path(), queue_json_path(), config_path(), library_cache_path(),
                                     tracks_cache_path()};
    for (const Path& broken : files) {
        for (const std::string_view kind : {"missing", "cut", "garbage"}) {
            // Five files in three states make 15 starts, and each begins without state files. A
            // .bak left by the round before would otherwise pass for one of this round.
            std::filesystem::remove_all(home.path() / "Library");
            if (kind != "missing") {
                put_file(broken,
                         kind == "cut" ? whole_prefs.substr(0, whole_prefs.size() / 2) : "\x01\xff garbage");
            }
            {
                auto view = start();
                // Gives results read in the background time to arrive, so a bad file that does its
                // harm only then is caught too.
                QTest::qWait(50);
                view->tick();
                EXPECT_EQ(view->playback().queue().items.size(), 0U) << path_text(broken) << " " << kind;
                view->flush_on_quit();
            }
            // The files that the next save replaces are kept beside it first.
            const bool backup_due =
                (broken == prefs_path() || broken == queue_json_path()) && kind != "missing";
            // The config and the two caches get no copy, and a missing file leaves nothing to
            // keep.
            EXPECT_EQ(std::filesystem::exists(Path(broken) += ".bak"), backup_due)
                << path_text(broken) << " " << kind;
        }
    }
}

TEST_F(StartTest, TheCachedLibraryIsThereBeforeTheWindowAndDecidesTheConnectionDialog) {
    Album album;
    album.id = "a1";
    album.name = "Cached";
    album.labels = {"Warp"};
    struct Case {
        const char* name;
        // No value means that there is no cache file at all, and an empty list means a cache
        // without albums. Both open the dialog: what counts is whether there are albums to show,
        // even when the config is broken.
        std::optional<std::vector<Album>> cache;
        bool broken_config;
        bool dialog_open;
    };
    const Case cases[] = {
        {"first run", std::nullopt, false, true},
        {"a cache without albums", std::vector<Album>{}, false, true},
        {"a cache with albums", std::vector{album}, false, false},
        {"a broken config and a cache", std::vector{album}, true, false},
        {"a broken config and no cache", std::nullopt, true, true},
    };
    for (const Case& start_with : cases) {
        std::filesystem::remove_all(home.path() / "Library");
        if (start_with.cache) {
            ASSERT_TRUE(write_library_cache(library_cache_path(), *start_with.cache));
        }
        // Well-formed JSON with a server address and nothing else, so it is refused for its
        // content and not for its syntax.
        if (start_with.broken_config) put_file(config_path(), R"({"server_url": "http://x"})");
        auto view = start();
        // Before any event is handled, as the window's first frame sees it.
        const std::size_t albums = start_with.cache ? start_with.cache->size() : 0;
        // The one album has one label, so albums and label shelves are both 1 with a filled cache
        // and both 0 without. The shelves therefore have to be built by now, and not only the list
        // of albums.
        EXPECT_EQ(view->library().library()->library.albums.size(), albums) << start_with.name;
        EXPECT_EQ(view->library().library()->shelves->labels.size(), albums) << start_with.name;
        EXPECT_EQ(view->navigator().server_setup_open(), start_with.dialog_open) << start_with.name;
        const auto& status = view->notices().server_status_text();
        // A missing config is a first start, which is no error.
        EXPECT_EQ(status.has_value(), start_with.broken_config)
            << start_with.name << ": " << status.value_or("");
        EXPECT_EQ(status.has_value() && status->starts_with("bad config "), start_with.broken_config)
            << start_with.name;
        // Closing the dialog is not undone once the cache has been taken in.
        view->navigator().close_server_setup();
        QTest::qWait(50);
        EXPECT_FALSE(view->navigator().server_setup_open()) << start_with.name;
        view->flush_on_quit();
    }
}

TEST_F(StartTest, AQuitStopsTheReadOfTheTracksCache) {
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {Track{.id = "t1", .title = "One"}}));
    StartupData startup = read_startup_albums(StartupFiles::standard());
    // Copied before the startup data is moved into the view. Copies share one state, so this one
    // shows what the view does to its own.
    const CancelFlag stop = startup.stop_reading_tracks;
    auto view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain},
                                             std::move(startup));
    EXPECT_FALSE(stop.cancelled());
    view->flush_on_quit();
    EXPECT_TRUE(stop.cancelled());
}

TEST_F(StartTest, AQuitBeforeTheWindowGivesUpTheStartsReads) {
    Album album;
    album.id = "a1";
    album.name = "Roads";
    ASSERT_TRUE(write_library_cache(library_cache_path(), {album}));
    ASSERT_TRUE(
        write_tracks_cache(tracks_cache_path(), {Track{.id = "t1", .title = "One", .albumId = "a1"}}));
    // The same files give one album without a cancel, so the empty library below is due to the
    // cancel and not to a bad cache.
    EXPECT_EQ(read_startup_albums(StartupFiles::standard()).library.library.albums.size(), 1U);

    const CancelFlag quit;
    quit.cancel();
    StartupData startup = read_startup_albums(StartupFiles::standard(), quit);
    // Nothing built in part, and the read of the tracks told to end.
    EXPECT_TRUE(startup.library.library.albums.empty());
    EXPECT_TRUE(startup.stop_reading_tracks.cancelled());
    ASSERT_TRUE(startup.tracks_to_come.valid());
    // The future stays valid after a cancel and has to become ready, or this would hang. Waiting
    // also keeps the read from going on while the fixture's home is removed.
    startup.tracks_to_come.wait();
}

TEST_F(StartTest, DownloadsLeftByAnEarlierRunAreGone) {
    put_file(stream_cache_dir() / "t1-1.tmp", "half a track");
    auto view = start();
    // Checked before any event is handled, so the removal has to happen while the view is being
    // built.
    EXPECT_FALSE(std::filesystem::exists(stream_cache_dir() / "t1-1.tmp"));
    view->flush_on_quit();
}

TEST_F(StartTest, RemoteCommandsRunAsSoonAsTheEventLoopComesRound) {
    PlayQueue saved;
    for (const char* id : {"a", "b", "c"}) saved.items.push_back(QueueItem{.track_id = id, .title = id});
    saved.current = 0;
    // Repeat One is the hard case: "a" would play again at its end, but a command for the next
    // track has to go on to "b".
    saved.repeat = RepeatMode::One;
    ASSERT_TRUE(save_queue(queue_json_path(), saved));
    auto view = start();
    view->remote_commands().post({RemoteCommand::Kind::NextTrack});
    EXPECT_EQ(view->playback().queue().current, 0U) << "they run on the window's thread, not the poster's";
    // Long before the tick, which stands a fifth of a second away while stopped.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->playback().queue().current, 1U) << "repeat One doesn't hold the next track";
    view->remote_commands().post({RemoteCommand::Kind::StarPlayingTrack});
    QCoreApplication::processEvents();
    // Signed out, starring answers in the status bar and rating in a toast. There is a current
    // track here, so the answer is about signing in and not about nothing playing.
    EXPECT_EQ(view->notices().server_status_text(), "Sign in to Navidrome before updating favourites");
    view->rate_playing_track(5);
    EXPECT_EQ(view->notices().toast_text(), "Sign in to Navidrome before rating");
    view->flush_on_quit();
}

TEST_F(StartTest, RatingWithNothingPlayingSaysSo) {
    auto view = start();
    // The queue is empty and the view is signed out as well: the missing track is reported first.
    view->rate_playing_track(3);
    EXPECT_EQ(view->notices().toast_text(), "Nothing playing to rate");
    // The status bar already says why the player is signed out; starring adds nothing to it.
    const auto status = view->notices().server_status_text();
    view->star_playing_track();
    EXPECT_EQ(view->notices().server_status_text(), status);
    view->flush_on_quit();
}

/// The demo account's password.
TEST_F(StartTest, HearingHalfATrackSendsOneNoticeAndOnePlayAndCountsItHere) {
    const test::StandIn server;
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    test::Keychain demo{"demo"};
    // Shared by the view and the thread below, which plays the part of the sound card. The thread
    // is declared after it and the view lives in an inner block, so the view ends first, then the
    // thread stops and is joined, and the device goes last.
    auto device = std::make_shared<test::FakeAudio>();
    // About real time, so that the ticks see the track being heard.
    std::jthread card([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            // 256 every 5 ms comes to about 51,200 a second, near the usual sample rates. A device
            // that ran much faster could finish the track of 1.2 s between two ticks.
            device->render(256);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    {
        VantorView view(Platform{clock, device, demo});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.library().library()->tracks.tracks.empty(); }, 20000));
        // The similar tracks that follow the kept one fail, so playback stops after it.
        server.fault(R"({"path": "/rest/stream", "action": "status", "status": 500, "times": -1})");
        // A copy, so its play count stays at the value before the play and can be compared later.
        const Track track = view.library().library()->tracks.tracks.front();
        const Path file = home / "kept.flac";
        test::encode(test::sine(440, 1.2), file);
        // The kept file is played from disk, so the failing streams don't touch it.
        view.playback().set_kept_files({{std::string(track.id), file}});
        view.playback().play_items(
            {QueueItem{
                .track_id = std::string(track.id), .title = std::string(track.title), .duration_secs = 1}},
            0, false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both are awaited: the reports may come before the track has ended, and playback
                // must also have stopped by itself after the failures that follow.
                return server.requests_to("/rest/scrobble").size() == 2 &&
                       view.playback().status().state == PlaybackState::Stopped;
            },
            20000));
        // The lists show the play at once, as the server will count it.
        const auto counted = [&]() -> const Track* {
            // Looked up anew on each try, because the count shows in a newer state of the library
            // and not in the track copied above.
            const Track* now = view.library().library()->tracks.track_by_id(track.id);
            return now != nullptr && now->playCount == track.playCount + 1 ? now : nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return counted() != nullptr; }, 10000));
        // Nobody advances the manual clock in this test, so the time of the play equals its
        // reading exactly.
        EXPECT_EQ(counted()->lastPlayed, clock.unix_secs());
        ASSERT_TRUE(track.albumId);
        const Album* album = view.library().library()->library.album_by_id(*track.albumId);
        ASSERT_NE(album, nullptr);
        EXPECT_EQ(album->last_played, clock.unix_secs());
        view.flush_on_quit();
    }
    // Counted again after the view has quit, so a further report sent during the quit would be
    // noticed.
    const auto reports = server.requests_to("/rest/scrobble");
    ASSERT_EQ(reports.size(), 2U);
    // In the Subsonic protocol false only announces what is playing, and true counts the play. The
    // announcement has to come first.
    EXPECT_EQ(reports[0].param("submission"), "false");
    EXPECT_EQ(reports[1].param("submission"), "true");
}

TEST_F(StartTest, StreamsThatFailAreSkippedTwiceThenPlaybackStopsWithItsMessage) {
    const test::StandIn server;
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    test::Keychain demo{"demo"};
    VantorView view(Platform{clock, std::make_shared<test::FakeAudio>(), demo});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.library().library()->tracks.tracks.empty(); }, 20000));
    server.fault(R"({"path": "/rest/stream", "action": "status", "status": 500, "times": -1})");
    std::vector<QueueItem> items;
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& shown = *view.library().library();
        items.push_back(queue_item_from_entry(shown.library, shown.tracks.tracks[i]));
    }
    view.playback().play_items(items, 0, false);
    // The status text is empty while signed in without trouble, so any text here is the playback
    // error that ends the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.notices().server_status_text().has_value(); }, 20000));
    EXPECT_THAT(*view.notices().server_status_text(), testing::StartsWith("Playback error: "));
    // Traced: track 0 fails and is skipped, track 1 fails and is skipped, track 2 fails and
    // playback stops there. This gives index 2, three stream requests, and a last toast about the
    // second track, although two more were waiting.
    EXPECT_EQ(view.playback().queue().current, 2U);
    EXPECT_THAT(*view.notices().toast_text(),
                testing::StartsWith(fmt::format("Skipped \"{}\": ", items[1].title)));
    EXPECT_EQ(server.requests_to("/rest/stream").size(), 3U);
    view.flush_on_quit();
}

TEST_F(StartTest, GoingToAnAlbumWhoseLoadFailedTriesItAgainEvenWhenItIsShown) {
    const test::StandIn server;
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    test::Keychain demo{"demo"};
    VantorView view(Platform{clock, std::make_shared<test::FakeAudio>(), demo});
    // The sync's end forgets the loads before it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !view.library().library()->tracks.tracks.empty() && !view.sync().tracks_syncing(); },
        20000));
    const std::string album = view.library().library()->library.albums.front().id;
    // The fault covers two requests: the first two loads fail and the third succeeds.
    server.fault(R"({"path": "/rest/getAlbum", "action": "status", "status": 500, "times": 2})");
    const auto failed = [&] {
        return QTest::qWaitFor(
            [&] {
                // The load has to be over as well as failed. Otherwise the failure of the load
                // before could be taken for the result of a retry still under way.
                return !view.library().album_load_pending(album) &&
                       std::holds_alternative<AlbumTracks::Failed>(view.library().album_tracks(album).value);
            },
            10000);
    };
    view.library().ensure_album_tracks(album);
    ASSERT_TRUE(failed());
    // Opening the page is the second try, and it uses up the last failure.
    view.navigator().open_album(QString::fromStdString(album));
    ASSERT_TRUE(failed());
    EXPECT_EQ(server.requests_to("/rest/getAlbum").size(), 2U);
    // The page shown already, asked for again.
    view.navigator().open_album(QString::fromStdString(album));
    // The page is not entered in the history a second time: the start page and the album make two
    // entries. The repeated call must still ask the server again.
    EXPECT_EQ(view.navigator().history().size(), 2U);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& loads = view.library().loaded_albums();
            // The entry may hold a failure too, so finding the album is not enough: it must hold a
            // list of tracks.
            return loads.contains(album) &&
                   std::holds_alternative<std::vector<Track>>(loads.find(album)->second);
        },
        10000));
    EXPECT_EQ(server.requests_to("/rest/getAlbum").size(), 3U);
    view.flush_on_quit();
}

TEST_F(StartTest, AnAlbumOpenedInPlaceStaysOpenWhileTheLibraryStillHoldsIt) {
    const test::StandIn server;
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    test::Keychain demo{"demo"};
    VantorView view(Platform{clock, std::make_shared<test::FakeAudio>(), demo});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.library().library()->tracks.tracks.empty(); }, 20000));
    // Lets changes from the sync settle, so that the spy below counts only what this test causes.
    QTest::qWait(200);
    const std::vector<Album> albums = view.library().full_library()->library.albums;
    const QString opened = QString::fromStdString(albums.front().id);
    view.navigator().set_expanded_album(opened);

    QSignalSpy changed(&view.library(), &LibraryStore::library_changed);
    Track guest = view.library().full_library()->tracks.tracks.front();
    // A known track with a new remixer: the merge has something to change, while no album goes
    // away.
    guest.set_remixer("Somebody Entirely New");
    view.library().merge_tracks({guest});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 10000));
    EXPECT_EQ(view.navigator().expanded_album(), opened) << "a merge keeps the album that was just opened";

    // All albums but the first, which is the one opened above.
    view.library().install_albums(
        std::make_shared<const std::vector<Album>>(std::next(albums.begin()), albums.end()));
    // Exactly two, one for the merge and one for the new list. The opened album is looked at only
    // after the second has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, 10000));
    EXPECT_TRUE(view.navigator().expanded_album().isEmpty()) << "an album that is gone is closed";
    view.flush_on_quit();
}

}  // namespace
}  // namespace vantor
