#include "app/playlists.hpp"

#include "app/queue_entry.hpp"
#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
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

#include <set>

namespace vantor {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::UnorderedElementsAre;

// QCoreApplication keeps a reference to argc and the argv pointer, so both stand at namespace
// scope, where they outlast the application built for each test.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

// Keeps order and duplicates, so comparing two results checks both.
std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
    std::vector<std::string> ids;
    for (const Track& track : tracks) ids.emplace_back(track.id);
    return ids;
}

// The title is built from track.id because id has been moved from by then: entry("A") is titled
// "Title A". Without an album_id the entry belongs to no album.
Track entry(std::string id, std::optional<std::string> album_id = std::nullopt) {
    Track track;
    track.id = std::move(id);
    track.title = "Title " + track.id;
    track.artist = "Artist";
    track.albumId = std::move(album_id);
    return track;
}

class PlaylistsTest : public testing::Test {
  protected:
    // The session gets its client directly, from a sign-in made here, and tests sign it out by
    // setting that client to nullopt. The ids in songs come from the server's own library, so
    // playlists made of them hold tracks it knows. EXPECT stands here because googletest's ASSERT
    // macros return from the function, which a constructor doesn't allow.
    explicit PlaylistsTest(std::vector<std::string> server_arguments = {"--reference", "20:300:7"})
        : server(std::move(server_arguments)) {
        const auto signed_in = navidrome_login(server.url(), "demo", "demo");
        EXPECT_TRUE(signed_in);
        client = signed_in->subsonic_client();
        auto nd = *signed_in;
        songs = ids_of(fetch_library_tracks(nd, CancelFlag{}).value().value());
        session.set_subsonic_client(client);
    }

    // Declaration order is construction order, and later members are built from earlier ones:
    // saver takes clock and runner, session takes runner, and playlists takes six of the members
    // above it. Destruction runs the other way, so playlists is gone before those it was given,
    // and the server goes last. Keep a new member below what it depends on.
    test::StandIn server;
    test::BackgroundThreadsWait background_wait;
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    TaskRunner runner{4};
    Saver saver{clock, runner, SavePaths::standard()};
    Notices notices{clock};
    Preferences preferences{Prefs{}, saver, notices};
    EngineHandle engine{std::make_shared<test::FakeAudio>(), 300ms};
    PlaybackClock playback_clock{[](std::string_view) { return std::nullopt; }};
    test::Keychain passwords{"demo"};
    Session session{Config{server.url(), "demo"}, passwords, runner};
    LibraryStore library{session, preferences, notices};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, PlayQueue{}};
    Edits edits{session, saver, library, notices};
    Covers covers{clock, session, home.path()};
    Playlists playlists{session, library, edits, covers, playback, notices};
    // Reads and changes the server without passing through Playlists, as another client would. It
    // is a member of its own, so signing the session out leaves it usable.
    SubsonicClient client;
    std::vector<std::string> songs;

    // Members are built from their siblings, so a copy could end up tied to the parts of another
    // fixture.
    PlaylistsTest(const PlaylistsTest&) = delete;
    PlaylistsTest& operator=(const PlaylistsTest&) = delete;

    std::string make_playlist(const std::string& name, const std::vector<std::string>& ids) const {
        return client.create_playlist(name, ids).value().value().id;
    }
    // This sends a getPlaylist request of its own. It lands in the server's log and would meet a
    // fault set on that path, so the place of this call matters next to faults and request counts.
    std::vector<std::string> on_server(const std::string& playlist_id) const {
        return ids_of(client.get_playlist(playlist_id).value());
    }
    // An unloaded playlist and a loaded empty one both give an empty list. A test that must tell
    // them apart checks load() first.
    std::vector<std::string> on_screen(const std::string& playlist_id) const {
        const auto* entries = playlists.loaded_entries(playlist_id);
        return entries != nullptr ? ids_of(*entries) : std::vector<std::string>{};
    }
    void fetch_summaries() { playlists.install_summaries(client.get_playlists().value()); }
    // A failed load ends the wait too, since load() then holds the failure instead of entries. The
    // ASSERT leaves this helper alone; the calling test goes on after a timeout.
    void load(const std::string& playlist_id) {
        playlists.ensure_playlist_tracks(playlist_id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return playlists.load(playlist_id) != nullptr; }, 10000));
    }
    // Waiting for the runner covers the work on its threads, but the results still have to be
    // handled on this thread by the event loop. The second pass takes up events that were posted
    // while the first was handled.
    void settle() {
        runner.wait_for_idle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    bool toast_is(std::string_view text) const { return notices.toast_text() == text; }
    // A text that already shows ends the wait at once. Where the same toast is expected twice in a
    // row, an empty one has to be shown in between, or the second wait proves nothing.
    bool wait_for_toast(std::string_view text) {
        return QTest::qWaitFor([&] { return toast_is(text); }, 10000);
    }
    /// Requests from here on are counted; a path that ends in "/" counts all below it.
    void mark() { seen = server.log().size(); }
    // Counts log entries from index seen on; until mark() is called that is 0, so the fixture's
    // own requests count as well. An empty query is found in any string and so filters nothing.
    std::size_t requests(std::string_view path, std::string_view query = {}) const {
        // One snapshot serves both ends of the range, whatever the server logs meanwhile.
        const auto log = server.log();
        return static_cast<std::size_t>(std::count_if(
            log.begin() + static_cast<std::ptrdiff_t>(seen), log.end(), [&](const auto& request) {
                // Without a trailing slash the path must match whole: "/rest/getPlaylist" leaves
                // "/rest/getPlaylists" out, and "/api/playlist" leaves out the requests for a
                // playlist's tracks, which "/api/playlist/" counts.
                return (path.ends_with('/') ? request.path.starts_with(path) : request.path == path) &&
                       request.query.find(query) != std::string::npos;
            }));
    }
    std::size_t seen = 0;
};

TEST_F(PlaylistsTest, APageLoadStoresTheServersEntriesOnceAndAFailureStaysUntilNavigatedTo) {
    const std::string id = make_playlist("Mix", {songs[0], songs[1], songs[0]});
    QSignalSpy loaded(&playlists, &Playlists::entries_loaded);
    playlists.ensure_playlist_tracks(id);
    // Asked while the first load is still under way, this must join it: the single signal and
    // single request below would otherwise be two.
    playlists.ensure_playlist_tracks(id);
    EXPECT_TRUE(playlists.loading(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return playlists.load(id) != nullptr; }, 10000));
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[1], songs[0]));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(requests("/rest/getPlaylist"), 1U);

    // The fault hits one request, so the load after forget_failed_load succeeds without the fault
    // being lifted.
    server.fault(R"({"path": "/rest/getPlaylist", "action": "status", "status": 500})");
    playlists.forget_loaded_tracks();
    load(id);
    ASSERT_NE(playlists.playlist_tracks(id).failure(), nullptr);
    EXPECT_EQ(*playlists.playlist_tracks(id).failure(), "server returned HTTP 500");
    // Drawing the page again doesn't retry; coming back to it does.
    playlists.ensure_playlist_tracks(id);
    // A retry would show here as a load under way, before any answer had come.
    EXPECT_FALSE(playlists.loading(id));
    playlists.forget_failed_load(id);
    load(id);
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[1], songs[0]));
}

TEST_F(PlaylistsTest, ALoadThatOutlivesAServerSwitchIsDroppedAndTheNextDrawLoadsAgain) {
    const std::string id = make_playlist("Mix", {songs[0]});
    fetch_summaries();
    // The answer is held for a second so that the switch falls between the request and its reply.
    server.fault(R"({"path": "/rest/getPlaylist", "action": "stall", "seconds": 1})");
    playlists.ensure_playlist_tracks(id);
    // The switch goes to the same server and user, so the old answer would fit by its playlist id.
    // It has to be dropped because the connection changed, not because the data looks foreign.
    session.switch_to(Config{server.url(), "demo"});
    session.set_subsonic_client(client);
    playlists.clear_for_switch();
    EXPECT_FALSE(playlists.loading(id));
    EXPECT_TRUE(playlists.summaries().empty());
    // Lets the held answer arrive. Without this wait load() would be null simply because nothing
    // had come yet, and the check below would prove nothing.
    settle();
    EXPECT_EQ(playlists.load(id), nullptr);
    load(id);
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0]));
}

TEST_F(PlaylistsTest, SignedOutTheKeptCopyStandsInForAFailedLoad) {
    const std::string id = make_playlist("Mix", {songs[0]});
    server.fault(R"({"path": "/rest/getPlaylist", "action": "status", "status": 500})");
    load(id);
    // The source is set after the load has failed and answers for this one id. While signed in,
    // the failure still shows although a copy is at hand; once signed out, the copy takes its
    // place. An id the source doesn't know is reported as missing, not as failed or empty.
    playlists.set_kept_copy_source([&](std::string_view wanted) -> std::optional<std::vector<Track>> {
        if (wanted != id) return std::nullopt;
        return std::vector{entry("kept")};
    });
    EXPECT_NE(playlists.playlist_tracks(id).failure(), nullptr);
    session.set_subsonic_client(std::nullopt);
    ASSERT_NE(playlists.playlist_tracks(id).entries(), nullptr);
    EXPECT_THAT(ids_of(*playlists.playlist_tracks(id).entries()), ElementsAre("kept"));
    EXPECT_TRUE(playlists.playlist_tracks("other").missing());
}

TEST_F(PlaylistsTest, PlayingLoadsFirstThenQueuesInTheOrderAskedWithItsToast) {
    const std::string id = make_playlist("Mix", {songs[2], songs[3], songs[2]});
    // Nothing is loaded yet, so the request has to be remembered until the entries arrive, and its
    // toast comes with them.
    playlists.play_playlist(id, false, PlaylistPlay::Queue);
    ASSERT_TRUE(wait_for_toast("Added 3 playlist tracks to queue"));
    std::vector<std::string> queued;
    for (const QueueItem& item : playback.queue().items) queued.push_back(item.track_id);
    EXPECT_THAT(queued, ElementsAre(songs[2], songs[3], songs[2]));
    // Now known, the next request acts at once.
    playlists.play_playlist(id, false, PlaylistPlay::Next);
    // Checked without waiting: with the entries loaded, the call queues them and shows its toast
    // before it returns. The queue then holds the first 3 and these 3.
    EXPECT_TRUE(toast_is("Playing 3 playlist tracks next"));
    EXPECT_EQ(playback.queue().items.size(), 6U);

    session.set_subsonic_client(std::nullopt);
    // This playlist has neither loaded entries nor a kept copy, so signed out there is nothing to
    // play and the reason is shown.
    playlists.play_playlist("unknown", false, PlaylistPlay::Play);
    EXPECT_TRUE(toast_is("Sign in to Navidrome to play playlists"));
}

TEST_F(PlaylistsTest, SavingA250TrackQueueKeepsItsOrderAndDuplicates) {
    // 240 tracks followed by the first 10 again make 250, more than the 100 that go in one
    // request. The copies at 0 to 9 and 240 to 249 therefore travel in different requests, and
    // both must arrive.
    std::vector<std::string> queue(songs.begin(), songs.begin() + 240);
    queue.insert(queue.end(), songs.begin(), songs.begin() + 10);
    playlists.create_playlist("Queue", queue);
    ASSERT_TRUE(wait_for_toast("Created \"Queue\" with 250 tracks"));
    ASSERT_EQ(playlists.summaries().size(), 1U);
    EXPECT_EQ(playlists.summaries()[0].name, "Queue");
    EXPECT_THAT(on_server(playlists.summaries()[0].id), ElementsAreArray(queue));
}

TEST_F(PlaylistsTest, AnEditTheServerTookIsASuccessEvenWhenTheListCouldNotBeReadAfter) {
    const std::string id = make_playlist("Mix", {songs[0]});
    fetch_summaries();
    // Three edits follow, hence three failures. The fault is set after fetch_summaries, whose own
    // read of the list must succeed.
    server.fault(R"({"path": "/rest/getPlaylists", "action": "status", "status": 500, "times": 3})");
    playlists.add_tracks_to_playlist(id, "Mix", {songs[1]});
    ASSERT_TRUE(wait_for_toast("Added track to \"Mix\""));
    playlists.rename_playlist(id, "Renamed");
    ASSERT_TRUE(wait_for_toast("Renamed playlist → \"Renamed\""));
    EXPECT_EQ(playlists.summaries()[0].name, "Renamed");
    playlists.create_playlist("Second", {});
    ASSERT_TRUE(wait_for_toast("Created playlist \"Second\""));
    // The one that was made is listed all the same.
    ASSERT_EQ(playlists.summaries().size(), 2U);
    // With the list unreadable, this entry can't come from a new listing; it has to come from the
    // creation itself.
    EXPECT_EQ(playlists.summaries()[1].name, "Second");
    EXPECT_THAT(on_server(id), ElementsAre(songs[0], songs[1]));
}

TEST_F(PlaylistsTest, AListThatArrivesLateNeverHidesAPlaylistMadeAfterItWasRead) {
    // The first creation's list is read at once, and its answer is held up mid-way, so that the
    // second creation's list, read after both, comes in first.
    server.fault(R"({"path": "/rest/getPlaylists", "action": "stall", "after": 20, "seconds": 1})");
    // Marked after the fault is set and before the first creation, so the wait below counts that
    // creation's list read alone.
    mark();
    playlists.create_playlist("First", {});
    // The second playlist may be made once the first list request has reached the server. Made
    // earlier, it could already be in that list, and the late answer would hide nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("/rest/getPlaylists") == 1; }, 10000));
    playlists.create_playlist("Second", {});
    // Both answers have to be in before the names are read, the held one last. They are compared
    // in any order, since the rule is that neither playlist is lost.
    settle();
    std::vector<std::string> names;
    for (const PlaylistSummary& summary : playlists.summaries()) names.push_back(summary.name);
    EXPECT_THAT(names, UnorderedElementsAre("First", "Second"));
}

// An album added from its menu says so in one form, whether its tracks were at hand or had to be
// asked of the server first; only the latter asks.
TEST_F(PlaylistsTest, AnAlbumIsAddedWithTheAlbumToastWhetherItsTracksWereLoadedOrNot) {
    const std::string id = make_playlist("Mix", {});
    // A throwaway playlist of one song gives the id of an album the server really has, read from
    // its entry's albumId.
    const std::string album_id =
        client.get_playlist(make_playlist("Probe", {songs[0]})).value().at(0).albumId.value();
    const std::vector<Track> tracks = client.get_album(album_id).value();
    const std::string toast = fmt::format("Added {} album tracks to \"Mix\"", tracks.size());

    // Leaves the getAlbum request that this test made itself out of the count.
    mark();
    playlists.add_album_to_playlist(id, "Mix", album_id);
    ASSERT_TRUE(wait_for_toast(toast)) << notices.toast_text().value_or("");
    EXPECT_EQ(requests("/rest/getAlbum"), 1U);

    // The next toast has the same text, so the old one is cleared first; otherwise the wait would
    // end before the second add had finished.
    notices.show_toast("");
    // With the tracks now in the library, the second add has no reason to ask for the album.
    library.store_loaded_album(album_id, tracks);
    mark();
    playlists.add_album_to_playlist(id, "Mix", album_id);
    ASSERT_TRUE(wait_for_toast(toast)) << notices.toast_text().value_or("");
    EXPECT_EQ(requests("/rest/getAlbum"), 0U);
    const std::vector<std::string> once = ids_of(tracks);
    // Adding the same album twice keeps both runs of its tracks, one after the other.
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_THAT(on_server(id), ElementsAreArray(twice));

    // The refusal names the album too; a failed add of single tracks says "Couldn't add to
    // playlist" instead.
    server.fault(R"({"path": "/rest/updatePlaylist", "action": "status", "status": 500})");
    playlists.add_album_to_playlist(id, "Mix", album_id);
    EXPECT_TRUE(wait_for_toast("Couldn't add album to playlist: server returned HTTP 500"))
        << notices.toast_text().value_or("");
}

// The batches before the one that failed stay on the server: the toast counts them, and the page
// shows them.
TEST_F(PlaylistsTest, AnAddThatFailedPartWaySaysAndShowsWhatTheServerHolds) {
    const std::string id = make_playlist("Mix", {songs[0]});
    load(id);
    // 250 tracks go out as 100, 100 and 50. The first two requests pass and the third fails, which
    // gives the 200 in the toast and, with the track already there, 201 entries.
    server.fault(R"({"path": "/rest/updatePlaylist", "skip": 2, "action": "status", "status": 500})");
    std::vector<std::string> many(songs.begin(), songs.begin() + 250);
    playlists.add_tracks_to_playlist(id, "Mix", many);
    ASSERT_TRUE(wait_for_toast("Added only 200 of 250 tracks to \"Mix\": server returned HTTP 500"))
        << notices.toast_text().value_or("");
    // Three requests and no fourth: the failed batch isn't sent again, which could add its tracks
    // twice if the server had taken them after all.
    EXPECT_EQ(requests("/rest/updatePlaylist"), 3U);
    ASSERT_NE(playlists.load(id), nullptr);
    EXPECT_EQ(on_screen(id).size(), 201U);
    EXPECT_EQ(on_server(id).size(), 201U);

    // A failure before anything went in says only that.
    server.fault(R"({"path": "/rest/updatePlaylist", "action": "status", "status": 500})");
    // Here the first batch is the one refused, so nothing was added and the count stays at 201.
    playlists.add_tracks_to_playlist(id, "Mix", many);
    ASSERT_TRUE(wait_for_toast("Couldn't add to playlist: server returned HTTP 500"))
        << notices.toast_text().value_or("");
    EXPECT_EQ(on_server(id).size(), 201U);
}

TEST_F(PlaylistsTest, RenameAndDeleteShowAtOnceWithASlowServerAndARefusalPutsThemBack) {
    // The playlist edited stands between two others, so a refused delete must put it back at its
    // place and not merely back in the list.
    make_playlist("First", {});
    const std::string id = make_playlist("Second", {});
    make_playlist("Third", {});
    fetch_summaries();
    const auto names = [&] {
        std::vector<std::string> shown;
        for (const PlaylistSummary& summary : playlists.summaries()) shown.push_back(summary.name);
        return shown;
    };

    server.fault(R"({"path": "/rest/updatePlaylist", "action": "stall", "seconds": 1})");
    playlists.rename_playlist(id, "Renamed");
    // Read right after the call, while the server still holds its answer: the new name shows
    // before the server has agreed.
    EXPECT_THAT(names(), ElementsAre("First", "Renamed", "Third"));
    ASSERT_TRUE(wait_for_toast("Renamed playlist → \"Renamed\""));

    server.fault(R"({"path": "/rest/updatePlaylist", "action": "status", "status": 500})");
    playlists.rename_playlist(id, "Refused");
    EXPECT_THAT(names(), ElementsAre("First", "Refused", "Third"));
    ASSERT_TRUE(wait_for_toast("Couldn't rename playlist: server returned HTTP 500"));
    // The name goes back to "Renamed", the last one the server took, not to the "Second" it was
    // created with.
    EXPECT_THAT(names(), ElementsAre("First", "Renamed", "Third"));

    server.fault(R"({"path": "/rest/deletePlaylist", "action": "status", "status": 500})");
    // True means that the delete was started, not that the server agreed. The refusal comes later,
    // as a toast, and the playlist counts as being edited until then.
    EXPECT_TRUE(playlists.delete_playlist(id, "Renamed"));
    EXPECT_THAT(names(), ElementsAre("First", "Third"));
    EXPECT_TRUE(playlists.edit_pending(id));
    ASSERT_TRUE(wait_for_toast("Couldn't delete playlist: server returned HTTP 500"));
    EXPECT_THAT(names(), ElementsAre("First", "Renamed", "Third"));
    EXPECT_FALSE(playlists.edit_pending(id));

    // Attached after the refused delete, so the count covers the accepted one alone.
    QSignalSpy deleted(&playlists, &Playlists::playlist_deleted);
    EXPECT_TRUE(playlists.delete_playlist(id, "Renamed"));
    ASSERT_TRUE(wait_for_toast("Deleted playlist \"Renamed\""));
    EXPECT_THAT(names(), ElementsAre("First", "Third"));
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(PlaylistsTest, RemovingADuplicateAfterAnotherClientPutATrackInFrontRemovesTheIntendedOne) {
    // The copy to remove can't be found by index or by distance: on the server, index 3 now holds
    // track 2, and the copies of track 1 at 2 and 4 are equally far from it. That the user chose
    // the second of two copies settles it, so the one at 4 goes.
    const std::string id = make_playlist("Mix", {songs[0], songs[1], songs[2], songs[1]});
    load(id);
    // Another client puts a track in front: the copies of 1 now sit at 2 and 4 on the server.
    ASSERT_TRUE(client.call("createPlaylist", {{"playlistId", id},
                                               {"songId", songs[5]},
                                               {"songId", songs[0]},
                                               {"songId", songs[1]},
                                               {"songId", songs[2]},
                                               {"songId", songs[1]}}));
    // The window still shows 0 1 2 1, and the user removes the second copy of 1.
    playlists.remove_playlist_track(QString::fromStdString(id), 3, QString::fromStdString(songs[1]));
    // The window removes its own entry at once. After the toast it shows the server's list, with
    // the track that the other client put in front.
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[1], songs[2]));
    ASSERT_TRUE(wait_for_toast("Removed track from playlist"));
    EXPECT_THAT(on_server(id), ElementsAre(songs[5], songs[0], songs[1], songs[2]));
    EXPECT_THAT(on_screen(id), ElementsAre(songs[5], songs[0], songs[1], songs[2]));
}

TEST_F(PlaylistsTest, RemovingATrackThatIsGoneOnTheServerSendsNothingAndSaysSo) {
    const std::string id = make_playlist("Mix", {songs[0], songs[1]});
    load(id);
    ASSERT_TRUE(client.call("updatePlaylist", {{"playlistId", id}, {"songIndexToRemove", "1"}}));
    // Set after the test's own updatePlaylist call, which would otherwise be counted as one sent
    // by the removal.
    mark();
    playlists.remove_playlist_track(QString::fromStdString(id), 1, QString::fromStdString(songs[1]));
    // The removal looks the track up in the server's present list before it sends anything.
    // Sending the old index instead could remove whatever entry had moved there.
    ASSERT_TRUE(wait_for_toast("That track was already gone from the playlist"));
    EXPECT_EQ(requests("/rest/updatePlaylist"), 0U);
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0]));
}

TEST_F(PlaylistsTest, AfterADragDownADragUpAndMoveToTopTheServersOrderIsTheScreens) {
    const std::vector<std::string> start{songs[0], songs[1], songs[2], songs[3], songs[4]};
    const std::string id = make_playlist("Mix", start);
    load(id);
    const QString list = QString::fromStdString(id);
    const auto q = [&](std::size_t i) { return QString::fromStdString(songs[i]); };
    // The order is noted right after the move, before the event loop has run, so it is the
    // window's own. Once the edit ends, the server must hold that same order and the window must
    // still show it. The pending check shows that the move really started an edit.
    const auto step = [&](const std::function<void()>& move) {
        move();
        const auto shown = on_screen(id);
        EXPECT_TRUE(playlists.edit_pending(id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !playlists.edit_pending(id); }, 10000));
        EXPECT_EQ(on_server(id), shown);
        EXPECT_EQ(on_screen(id), shown);
    };
    // Down: A in front of D.
    step([&] { playlists.move_playlist_track_onto(list, q(0), 0, q(3), 3); });
    // Taking A from 0 leaves B C D E, where D stands at 2, so A goes in at 2. The index of an
    // entry further down shrinks by one when the moved entry leaves.
    EXPECT_THAT(on_screen(id), ElementsAre(songs[1], songs[2], songs[0], songs[3], songs[4]));
    // Up: E in front of C.
    step([&] { playlists.move_playlist_track_onto(list, q(4), 4, q(2), 1); });
    // Going up, the target keeps its index: E leaves 4 and takes C's place at 1.
    EXPECT_THAT(on_screen(id), ElementsAre(songs[1], songs[4], songs[2], songs[0], songs[3]));
    step([&] { playlists.move_playlist_track_to_top(list, q(3), 4); });
    EXPECT_THAT(on_screen(id), ElementsAre(songs[3], songs[1], songs[4], songs[2], songs[0]));

    // Onto the entry right below, and the top entry to the top: nothing moves, nothing is sent.
    const std::size_t reorders = requests("/api/playlist/");
    playlists.move_playlist_track_onto(list, q(3), 0, q(1), 1);
    playlists.move_playlist_track_to_top(list, q(3), 0);
    EXPECT_FALSE(playlists.edit_pending(id));
    EXPECT_EQ(requests("/api/playlist/"), reorders);
}

TEST_F(PlaylistsTest, ASecondEditWhileOneIsInFlightGivesItsToastAndSendsNothing) {
    const std::string id = make_playlist("Mix", {songs[0], songs[1], songs[2]});
    const std::string other = make_playlist("Other", {songs[0]});
    load(id);
    mark();
    // A removal reads the playlist before it changes it. Holding that read for a second keeps the
    // first edit in flight while the others are tried.
    server.fault(R"({"path": "/rest/getPlaylist", "action": "stall", "seconds": 1})");
    const QString list = QString::fromStdString(id);
    playlists.remove_playlist_track(list, 0, QString::fromStdString(songs[0]));
    playlists.remove_playlist_track(list, 0, QString::fromStdString(songs[1]));
    EXPECT_TRUE(toast_is("Still saving the previous change…"));
    playlists.move_playlist_track_to_top(list, QString::fromStdString(songs[2]), 1);
    EXPECT_TRUE(toast_is("Still saving the previous change…"));
    EXPECT_FALSE(playlists.delete_playlist(id, "Mix"));
    // The first removal shows; the refused ones left no trace in the window.
    EXPECT_THAT(on_screen(id), ElementsAre(songs[1], songs[2]));
    // Another playlist is free.
    playlists.remove_playlist_track(QString::fromStdString(other), 0, QString::fromStdString(songs[0]));
    EXPECT_TRUE(playlists.edit_pending(other));
    // Both edits end here, one for each playlist, which makes the 2 removals counted below. The
    // refused second removal would make a third.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playlists.edit_pending(id) && !playlists.edit_pending(other); },
                                10000));
    EXPECT_EQ(requests("/rest/updatePlaylist", "songIndexToRemove"), 2U);
    EXPECT_EQ(requests("/rest/deletePlaylist"), 0U);
    EXPECT_THAT(on_server(id), ElementsAre(songs[1], songs[2]));
}

TEST_F(PlaylistsTest, SignedOutEveryEditSaysWhyAndSendsNothing) {
    const std::string id = make_playlist("Mix", {songs[0]});
    load(id);
    mark();
    session.set_subsonic_client(std::nullopt);
    // The old toast is cleared first because neighbouring cases expect the same text; one that
    // said nothing would otherwise pass on the toast of the case before it. The text is read
    // without waiting, so the refusal has to come within the call.
    const auto refused = [&](const std::function<void()>& edit, std::string_view why) {
        notices.show_toast("");
        edit();
        EXPECT_TRUE(toast_is(why)) << why;
    };
    // Edits of a playlist's tracks speak of updating playlists, while creating, renaming and
    // deleting speak of managing them.
    refused([&] { playlists.add_tracks_to_playlist(id, "Mix", {songs[1]}); },
            "Sign in to Navidrome to update playlists");
    refused([&] { playlists.add_album_to_playlist(id, "Mix", "no-such-album"); },
            "Sign in to Navidrome to update playlists");
    refused([&] { playlists.create_playlist("New", {}); }, "Sign in to Navidrome to manage playlists");
    refused([&] { playlists.rename_playlist(id, "New"); }, "Sign in to Navidrome to manage playlists");
    refused([&] { playlists.delete_playlist(id, "Mix"); }, "Sign in to Navidrome to manage playlists");
    refused(
        [&] {
            playlists.remove_playlist_track(QString::fromStdString(id), 0, QString::fromStdString(songs[0]));
        },
        "Sign in to Navidrome to update playlists");
    refused(
        [&] {
            // The track is dropped onto itself, which would move nothing. The reason still shows,
            // so the sign-in is checked before the move is found to be idle.
            playlists.move_playlist_track_onto(QString::fromStdString(id), QString::fromStdString(songs[0]),
                                               0, QString::fromStdString(songs[0]), 0);
        },
        "Sign in to Navidrome to update playlists");
    EXPECT_FALSE(playlists.edit_pending(id));
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0]));
    // Gives requests started in the background the time to show up. The log's full length is
    // compared, so a request on any path would be noticed.
    settle();
    EXPECT_EQ(server.log().size(), seen);
}

TEST_F(PlaylistsTest, AMoveThatFindsTheConnectionChangedAfterReadingThePasswordSignsInNowhere) {
    const std::string id = make_playlist("Mix", {songs[0], songs[1]});
    mark();
    // This flag stands for the connection the move was begun on. The task is called directly,
    // without Playlists, so the test can cancel it at an exact point.
    CancelFlag connection;
    const TrackMove move{
        .playlist_id = id, .track_id = songs[1], .from = 1, .anchor_id = std::nullopt, .to = 0};
    const NativeAccess native{.sessions = std::make_shared<NativeSessions>(),
                              .server_url = server.url(),
                              .username = "demo",
                              .password = [&](const std::string&) -> Result<std::string> {
                                  // Cancels while the password is being read, as when the user
                                  // switches servers at that moment. The task has to look at the
                                  // flag again before it signs in, or it would send this password
                                  // to the server it started with.
                                  connection.cancel();
                                  return std::string("the new server's password");
                              },
                              .connection = connection};
    const auto moved = move_playlist_track_task(client, move, native);
    EXPECT_FALSE(moved);
    EXPECT_EQ(requests("/auth/login"), 0U);
    EXPECT_THAT(on_server(id), ElementsAre(songs[0], songs[1]));
}

// Each move rotates the five entries by one place, so 20 moves are four full rounds and end in the
// starting order. A lost or doubled move would leave another order.
TEST_F(PlaylistsTest, TwentyQuickMovesSignInOnceAndAllGoThrough) {
    const std::string id = make_playlist("Mix", {songs[0], songs[1], songs[2], songs[3], songs[4]});
    load(id);
    // The fixture's own sign-in lies before this mark. The one login counted below is the app's,
    // used again by the moves that follow.
    mark();
    const QString list = QString::fromStdString(id);
    for (int i = 0; i < 20; ++i) {
        // The last entry to the top, over and over: every move is a real one.
        const auto shown = on_screen(id);
        playlists.move_playlist_track_to_top(list, QString::fromStdString(shown.back()), 4);
        // The next move has to wait for this one, since a second edit of the same playlist is
        // turned away while one is pending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !playlists.edit_pending(id); }, 10000)) << i;
        // A move that succeeds shows no toast, so any text here is a failure.
        ASSERT_EQ(notices.toast_text().value_or(""), "") << i;
    }
    EXPECT_EQ(requests("/auth/login"), 1U);
    EXPECT_EQ(requests("/api/playlist/"), 20U);
    EXPECT_EQ(on_server(id), on_screen(id));
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[1], songs[2], songs[3], songs[4]));
}

/// Each release the server's source differs in for playlists: the oldest supported, the last that
/// counts removals over the rows shown, the first that sends "readonly", the first that counts the
/// stored rows, the newest release and the code after it.
class PlaylistsOnEachRelease : public PlaylistsTest, public testing::WithParamInterface<const char*> {
  protected:
    // The server must be started with its version, so the parameter is needed while the base is
    // built. GetParam() works here because googletest sets the parameter before it constructs the
    // fixture.
    PlaylistsOnEachRelease() : PlaylistsTest({"--reference", "20:300:7", "--server-version", GetParam()}) {}
};

// Tests that compare GetParam() with a literal version rely on the spellings in this list; a
// release added here has to be placed in those comparisons too.
INSTANTIATE_TEST_SUITE_P(Releases, PlaylistsOnEachRelease,
                         testing::Values("0.55", "0.58", "0.60", "0.60.2", "0.61", "0.63.2", "next"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names may hold letters, digits and underscores but no dots:
                             // "0.60.2" becomes "0_60_2".
                             std::ranges::replace(name, '.', '_');
                             return name;
                         });

TEST_P(PlaylistsOnEachRelease, EditsNextToAnEntryWhoseFileIsMissingChangeTheEntryChosen) {
    // Five entries are stored and four will be shown, so from the second row on the shown index is
    // one behind the stored one.
    const std::string id = make_playlist("Mix", {songs[0], songs[1], songs[2], songs[3], songs[4]});
    // The server hides the entry whose file went missing, but keeps it at its place.
    server.steer_ids("missing", {songs[1]});
    load(id);
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[2], songs[3], songs[4]));
    const QString list = QString::fromStdString(id);
    // Shown index 1 is stored index 2, as the hidden entry sits at 1. Taken for a stored place,
    // the shown index would name the hidden entry.
    playlists.remove_playlist_track(list, 1, QString::fromStdString(songs[2]));
    ASSERT_TRUE(wait_for_toast("Removed track from playlist"));
    EXPECT_THAT(on_server(id), ElementsAre(songs[0], songs[3], songs[4]));
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[3], songs[4]));
    // The hidden entry is still stored, where it was: it shows again once its file is back.
    EXPECT_EQ(client.get_playlist_shown(id).value().song_count, 4U);

    // Shown as 0 3 4, the last entry goes in front of the middle one, which gives 0 4 3. The
    // hidden entry still takes up a stored place between them and the top.
    playlists.move_playlist_track_onto(list, QString::fromStdString(songs[4]), 2,
                                       QString::fromStdString(songs[3]), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playlists.edit_pending(id); }, 10000));
    EXPECT_THAT(on_server(id), ElementsAre(songs[0], songs[4], songs[3]));
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[4], songs[3]));
    playlists.move_playlist_track_to_top(list, QString::fromStdString(songs[3]), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playlists.edit_pending(id); }, 10000));
    EXPECT_THAT(on_server(id), ElementsAre(songs[3], songs[0], songs[4]));

    // Where the server doesn't say where the hidden entry is, nothing is changed, and the page
    // shows the server's list again.
    mark();
    // The listing of stored rows now comes back empty, while the playlist's count still tells of a
    // hidden entry. A place can't be worked out from that.
    server.answer("/api/playlist/" + id + "/tracks", "[]");
    playlists.remove_playlist_track(list, 0, QString::fromStdString(songs[3]));
    // The removal shows first, as in other edits. It is taken back when the places turn out to be
    // unknown.
    EXPECT_THAT(on_screen(id), ElementsAre(songs[0], songs[4]));
    ASSERT_TRUE(wait_for_toast(fmt::format("Couldn't remove track: {}", places_unknown)));
    EXPECT_EQ(requests("/rest/updatePlaylist"), 0U);
    EXPECT_THAT(on_screen(id), ElementsAre(songs[3], songs[0], songs[4]));
    EXPECT_THAT(on_server(id), ElementsAre(songs[3], songs[0], songs[4]));
}

TEST_P(PlaylistsOnEachRelease, ASmartPlaylistOfOnesOwnIsOfferedForNoTrackEdits) {
    // Two playlists with one track each, so the submenu shows whether the smart one alone is left
    // out.
    const std::string smart = make_playlist("Most played", {songs[0]});
    make_playlist("Mix", {songs[1]});
    server.steer_ids("smart", {smart});
    // Before 0.60.2 only the native listing, which the sync reads, tells a smart playlist.
    auto signed_in = navidrome_login(server.url(), "demo", "demo");
    ASSERT_TRUE(signed_in);
    // The sync keeps its files in the test's temporary home.
    const SyncFiles files{home.path() / "library.json", home.path() / "tracks.json"};
    auto outcome = sync_library_albums(*std::move(signed_in), CancelFlag{}, files);
    ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Synced>(outcome.value));
    playlists.install_summaries_read(std::get<LibrarySyncOutcome::Synced>(outcome.value).playlists);
    // The submenu offers playlists that take tracks, each with its name and number of tracks; the
    // smart one isn't among them.
    EXPECT_THAT(playlists.submenu_labels(), ElementsAre(QStringLiteral("Mix  ·  1")));
    EXPECT_TRUE(playlists.summary(smart).value().readonly);

    // Every later read, after an edit, knows it still.
    mark();
    // Renaming is accepted although the playlist is read-only: the mark concerns its tracks. The
    // rename serves here to make the app read the list again.
    playlists.rename_playlist(smart, "Most played of all");
    // Seeing the request in the log doesn't mean that its answer has been taken in, hence the
    // settle() after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("/rest/getPlaylists") == 1; }, 10000));
    settle();
    EXPECT_EQ(playlists.summary(smart)->name, "Most played of all");
    EXPECT_TRUE(playlists.summary(smart)->readonly);
    EXPECT_THAT(playlists.submenu_labels(), ElementsAre(QStringLiteral("Mix  ·  1")));
}

// A scan between syncs may make a smart playlist, which before 0.60.2 only the native listing
// tells: the list that an edit reads again asks it too, so no edit of its tracks is offered.
TEST_P(PlaylistsOnEachRelease, ASmartPlaylistMadeSinceTheSyncIsReadOnlyFromTheFirstListThatShowsIt) {
    const std::string mix = make_playlist("Mix", {songs[0]});
    // This list is read before the smart playlist exists, so nothing learned here can mark that
    // one later.
    playlists.install_summaries_read(client.read_playlists());
    ASSERT_FALSE(playlists.summary(mix).value().readonly);
    const std::string smart = make_playlist("Most played", {songs[1]});
    server.steer_ids("smart", {smart});

    mark();
    // A different playlist is edited, so the smart one is met for the first time in the list that
    // follows.
    playlists.rename_playlist(mix, "Mix of all");
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("/rest/getPlaylists") == 1; }, 10000));
    settle();
    ASSERT_EQ(playlists.summary(mix)->name, "Mix of all");
    EXPECT_TRUE(playlists.summary(smart).value().readonly);
    EXPECT_FALSE(playlists.summary(mix)->readonly);
    EXPECT_THAT(playlists.submenu_labels(), ElementsAre(QStringLiteral("Mix of all  ·  1")));
    // Releases that mark it themselves are asked nothing more.
    const bool marked = !std::set<std::string_view>{"0.55", "0.58", "0.60"}.contains(GetParam());
    EXPECT_EQ(requests("/api/playlist"), marked ? 0U : 1U);
}

// Where no native listing told it, as when that listing failed, the server's refusal of an edit
// of its tracks does, until a listing tells it again.
TEST_P(PlaylistsOnEachRelease, ASmartPlaylistMadeSinceTheSyncTurnsReadOnlyAtTheFirstRefusedEdit) {
    // Two playlists because there are two ways to be refused: an add through the Subsonic
    // interface and a removal through the native one. Either refusal must mark its own playlist.
    const std::string added_to = make_playlist("Most played", {songs[0]});
    // A removal beside an entry the server hides goes through the native interface.
    const std::string removed_from = make_playlist("Recently added", {songs[1], songs[2], songs[3]});
    server.steer_ids("smart", {added_to, removed_from});
    // Hides one entry of the second playlist, which is what sends its removal the native way.
    server.steer_ids("missing", {songs[3]});
    // A read of the list alone, with no native listing beside it.
    playlists.install_summaries_read(client.read_playlists());
    // The releases of the table before 0.60.2 mark them in no way.
    const bool marked = !std::set<std::string_view>{"0.55", "0.58", "0.60"}.contains(GetParam());
    EXPECT_EQ(playlists.summary(added_to).value().readonly, marked);
    // On the other releases the list has already marked both, so there is no refusal to provoke.
    if (!marked) {
        playlists.add_tracks_to_playlist(added_to, "Most played", {songs[1]});
        ASSERT_TRUE(wait_for_toast("Couldn't add to playlist: this account isn't allowed to do that"));
        load(removed_from);
        playlists.remove_playlist_track(QString::fromStdString(removed_from), 0,
                                        QString::fromStdString(songs[1]));
        ASSERT_TRUE(wait_for_toast("Couldn't remove track: this account isn't allowed to do that"));
    }
    EXPECT_TRUE(playlists.summary(added_to)->readonly);
    EXPECT_TRUE(playlists.summary(removed_from)->readonly);
    EXPECT_TRUE(playlists.submenu_labels().isEmpty());
    // Every later read knows them, until a sync asks again.
    playlists.install_summaries_read(client.read_playlists());
    // On the older releases this list again says nothing about smart playlists. The marks stand
    // because the app remembers the refusals across reads.
    EXPECT_TRUE(playlists.summary(added_to)->readonly);
    EXPECT_TRUE(playlists.summary(removed_from)->readonly);
    EXPECT_THAT(on_server(added_to), ElementsAre(songs[0]));
    // The refused removal left the server's entries alone; the third is absent because its file is
    // marked missing.
    EXPECT_THAT(on_server(removed_from), ElementsAre(songs[1], songs[2]));
}

TEST_P(PlaylistsOnEachRelease, EntriesTakeTheLibrarysNamesAndLoudness) {
    auto nd = navidrome_login(server.url(), "demo", "demo").value();
    auto tracks = fetch_library_tracks(nd, CancelFlag{}).value().value();
    // Copied before the tags below are set, so it keeps the plain title and album name that the
    // checks compare against.
    const Track song = tracks.front();
    const std::string song_id(song.id);
    // The Subsonic replies add a subtitle to the title, and from 0.61 a version to the album's name;
    // after 0.63.2 one already in brackets keeps them.
    server.put_tags("subtitles", {{song_id, "[Live]"}});
    server.put_tags("album-versions", {{std::string(*song.albumId), "Deluxe Edition"}});
    // Before 0.57 they leave out a loudness tag of 0, as they do an untagged one.
    server.put_loudness(song_id,
                        {.track_gain = 0, .track_peak = 0.9, .album_gain = -3.5, .album_peak = 0.95});
    // Fetched again to take in the new loudness. The native listing reports 0 as a value, which
    // the Subsonic replies of older releases don't.
    tracks = fetch_library_tracks(nd, CancelFlag{}).value().value();
    ASSERT_EQ(tracks.front().replayGain.trackGain, 0.0F);
    library.install_albums(
        std::make_shared<const std::vector<Album>>(fetch_library_albums(nd, CancelFlag{}).value().value()));
    library.install_tracks(std::make_shared<const std::vector<Track>>(std::move(tracks)));
    // Installing doesn't make the library ready at once. Loading the playlist before the tracks
    // are in would leave its entries without the names to take over.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return library.library() && !library.library()->tracks.tracks.empty(); }, 10000));
    const bool brackets_kept = std::string_view(GetParam()) == "next";
    // Makes sure that the server's reply does carry the subtitle on this release. If it didn't,
    // the comparisons below would pass without the library's name having replaced anything.
    ASSERT_EQ(client.get_playlist(make_playlist("Mix", {song_id})).value().front().title,
              song.title + (brackets_kept ? " [Live]" : " ([Live])"));

    const std::string id = make_playlist("Tagged", {song_id, songs[1]});
    load(id);
    EXPECT_EQ(playlists.loaded_entries(id)->front().title, song.title);
    EXPECT_EQ(playlists.loaded_entries(id)->front().album, song.album);
    EXPECT_EQ(playlists.loaded_entries(id)->front().replayGain.trackGain, 0.0F);
    // And so does the list an edit reads again.
    playlists.remove_playlist_track(QString::fromStdString(id), 1, QString::fromStdString(songs[1]));
    ASSERT_TRUE(wait_for_toast("Removed track from playlist"));
    // The window now holds the list read back after the removal, so the names have to be replaced
    // on that path as well.
    ASSERT_THAT(on_screen(id), ElementsAre(song_id));
    EXPECT_EQ(playlists.loaded_entries(id)->front().title, song.title);
    EXPECT_EQ(playlists.loaded_entries(id)->front().album, song.album);

    // A kept copy, refreshed from the same replies, shows and plays so while signed out, and the
    // system's Now Playing, which follows the queue, says the same.
    const std::vector<Track> kept = client.get_playlist(id).value();
    playlists.set_kept_copy_source([&](std::string_view) { return std::optional(kept); });
    session.set_subsonic_client(std::nullopt);
    // Drops the loaded entries, whose names are already right, so that the kept copy is what gets
    // shown.
    playlists.clear_for_switch();
    ASSERT_NE(playlists.playlist_tracks(id).entries(), nullptr);
    EXPECT_EQ(playlists.playlist_tracks(id).entries()->front().title, song.title);
    EXPECT_EQ(playlists.playlist_tracks(id).entries()->front().album, song.album);
    // Signed out, this still plays because a kept copy is at hand; the copy's names must be
    // replaced before they reach the queue.
    playlists.play_playlist(id, false, PlaylistPlay::Queue);
    ASSERT_FALSE(playback.queue().items.empty());
    EXPECT_EQ(playback.queue().items.front().title, song.title);
    EXPECT_EQ(playback.queue().items.front().album_name, song.album);
}

// A playlist imported from an m3u file in the music folder follows its file. Up to 0.63.2 the server
// lets its tracks be edited like any other's; after it, it marks it read-only and refuses the edit.
TEST_P(PlaylistsOnEachRelease, APlaylistSyncedFromItsFileIsOfferedForEditsWhereTheServerTakesThem) {
    const std::string synced = make_playlist("Imported", {songs[0]});
    server.steer_ids("synced", {synced});
    fetch_summaries();
    const bool fixed = std::string_view(GetParam()) == "next";
    EXPECT_EQ(playlists.summary(synced).value().readonly, fixed);
    EXPECT_EQ(playlists.submenu_labels().size(), fixed ? 0 : 1);
    // Sent past the app, to check that the mark in the summary agrees with what the server really
    // does.
    const auto added = client.call("updatePlaylist", {{"playlistId", synced}, {"songIdToAdd", songs[1]}});
    EXPECT_EQ(added.has_value(), !fixed);
    if (!added) {
        EXPECT_EQ(added.error(), ServerError::not_allowed());
    }
}

// Up to 0.63.2 every playlist names a cover of its own; after it, one known to have no image names
// none, and its id would be answered with the placeholder.
TEST_P(PlaylistsOnEachRelease, APlaylistListedWithoutCoverArtIsAskedForNone) {
    const std::string empty = make_playlist("Empty", {});
    fetch_summaries();
    const bool named = std::string_view(GetParam()) != "next";
    // The rest depends on this difference between releases, so the test stops here if the server
    // doesn't show it.
    ASSERT_EQ(playlists.summary(empty).value().coverArt.has_value(), named);
    mark();
    // Nothing has been fetched yet, so no paths come back. On releases that name a cover, the call
    // starts a request for it in the background.
    EXPECT_TRUE(playlists.cover_paths(empty, playlists.summary(empty)->coverArt).empty());
    // A playlist not listed at all is still asked for by its id.
    static_cast<void>(playlists.cover_paths("unlisted", std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("/rest/getCoverArt", "id=unlisted") == 1; }, 10000));
    // Where the playlist names a cover, its request and the unlisted one make 2; otherwise the
    // unlisted one is alone. Both calls may pass no cover, so it is the listing that decides
    // whether the id is asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("/rest/getCoverArt") == (named ? 2U : 1U); }, 10000));
    // A request too many might come late, so the count is read again after a pause.
    QTest::qWait(300);
    EXPECT_EQ(requests("/rest/getCoverArt"), named ? 2U : 1U);
}

// Before its songs are synced, an album's page asks the server for them, whose reply names the
// album with its version from 0.61.
TEST_P(PlaylistsOnEachRelease, AnAlbumsSongsReadBeforeTheSongSyncNameTheAlbumAsTheLibraryDoes) {
    auto nd = navidrome_login(server.url(), "demo", "demo").value();
    // Read before the version tag is set, so album.name is the plain name. album refers into this
    // vector, which has to stay as it is until the end; the library gets a copy.
    const auto albums = fetch_library_albums(nd, CancelFlag{}).value().value();
    const Album& album = albums.front();
    server.put_tags("album-versions", {{album.id, "Deluxe Edition"}});
    // Albums are installed but no tracks, so the album's songs have to come from the server.
    library.install_albums(std::make_shared<const std::vector<Album>>(albums));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return library.full_library() && library.full_library()->library.album_by_id(album.id); },
        10000));
    library.ensure_album_tracks(album.id);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::holds_alternative<AlbumTracks::Loaded>(library.album_tracks(album.id).value); },
        10000));
    const auto loaded = std::get<AlbumTracks::Loaded>(library.album_tracks(album.id).value);
    // With no songs the loop below would check nothing and pass.
    ASSERT_FALSE(loaded.empty());
    for (const Track& track : loaded) EXPECT_EQ(*track.album, album.name);
}

// stored_positions takes the entries shown, the number the server counts and, if known, its stored
// rows. It gives the stored index of each shown entry, or nullopt when that can't be told.
TEST(PlaylistMoves, HiddenEntriesKeepTheirStoredPlaces) {
    const std::vector<Track> shown{entry("A"), entry("B"), entry("C")};
    const auto row = [](std::uint64_t position, std::string id, bool missing = false) {
        return PlaylistRow{position, std::move(id), missing};
    };
    const std::vector<PlaylistRow> rows{row(1, "A"), row(2, "X", true), row(3, "B"), row(4, "C"),
                                        row(5, "Y", true)};
    // When the count equals the entries shown, or isn't known, nothing is taken to be hidden and
    // the indexes stay as they are, even without rows.
    EXPECT_THAT(stored_positions(shown, 3, nullptr).value(), ElementsAre(0, 1, 2));
    EXPECT_THAT(stored_positions(shown, std::nullopt, nullptr).value(), ElementsAre(0, 1, 2));
    // Rows are numbered from 1 and results from 0. The missing rows 2 and 5 are passed over, so A
    // at 1, B at 3 and C at 4 become 0, 2 and 3.
    EXPECT_THAT(stored_positions(shown, 5, &rows).value(), ElementsAre(0, 2, 3));
    // Counted as hidden but not listed, or listed otherwise than shown: unknown.
    EXPECT_EQ(stored_positions(shown, 5, nullptr), std::nullopt);
    // The same ids as shown, but with B and C the other way round.
    const std::vector<PlaylistRow> other{row(1, "A"), row(2, "C"), row(3, "B")};
    EXPECT_EQ(stored_positions(shown, 5, &other), std::nullopt);
    const std::vector<PlaylistRow> none;
    EXPECT_EQ(stored_positions(shown, 5, &none), std::nullopt);

    // Over the stored rows A X B C Y: each shown move lands where the shown list asks.
    struct Case {
        MovePlan shown;
        std::pair<std::size_t, std::size_t> stored;
    };
    for (const auto& [plan, stored] :
         {Case{{0, 2}, {0, 3}}, Case{{2, 0}, {3, 0}}, Case{{1, 0}, {2, 0}}, Case{{0, 1}, {0, 2}}}) {
        // The destination counts the rows left once the source is taken out. Moving shown 0 to 2
        // takes A out, leaves X B C Y and puts it in at 3, right after C. Moving shown 0 to 1 puts
        // it in at 2, between B and C.
        const MovePlan made = stored_move({0, 2, 3}, plan);
        EXPECT_EQ(std::pair(made.source, made.destination), stored) << plan.source << "→" << plan.destination;
    }
}

// plan_move finds a move's source and destination in the server's present list, which may differ
// from the one the user saw. It gives nullopt when the track isn't there.
TEST(PlaylistMoves, TheServerSideOfAMoveFindsItsPlaceAgain) {
    struct Case {
        std::vector<std::string> server;
        TrackMove move;
        std::optional<std::pair<std::size_t, std::size_t>> plan;
    };
    // Without a copy the track is looked up by distance from the old index. EntryCopy{1, 2} is the
    // second of two copies, counted from 0.
    const auto move = [](std::string track, std::size_t from, std::optional<std::string> anchor,
                         std::size_t to, std::optional<EntryCopy> copy = std::nullopt) {
        return TrackMove{.track_id = std::move(track),
                         .from = from,
                         .copy = copy,
                         .anchor_id = std::move(anchor),
                         .to = to};
    };
    // Two rows in full: in X A B A the second of two copies is at 3, although distance from 2
    // would tie and pick 1. In X A B A A there are three copies, so the copy number no longer
    // fits; distance decides again, between 1 and 3, and the earlier wins. In the row without the
    // anchor X, target 9 is cut to 2, the last place of three entries.
    const std::vector<Case> cases{
        // Down: A in front of C, up: D in front of B.
        {{"A", "B", "C", "D"}, move("A", 0, "C", 1), std::pair(0, 1)},
        {{"A", "B", "C", "D"}, move("D", 3, "B", 1), std::pair(3, 1)},
        // To the top, and an anchor that is gone: the target index, at most the last place.
        {{"A", "B", "C", "D"}, move("C", 2, std::nullopt, 0), std::pair(2, 0)},
        {{"A", "B", "C"}, move("A", 0, "X", 9), std::pair(0, 2)},
        // The copy nearest the index moves; at equal distance the earlier one.
        {{"A", "B", "A", "C", "A"}, move("A", 3, std::nullopt, 0), std::pair(2, 0)},
        {{"A", "B", "C", "A"}, move("A", 1, std::nullopt, 3), std::pair(0, 3)},
        // The same copy when the server holds as many, wherever others' edits put it.
        {{"X", "A", "B", "A"}, move("A", 2, std::nullopt, 0, EntryCopy{1, 2}), std::pair(3, 0)},
        {{"X", "A", "B", "A", "A"}, move("A", 2, std::nullopt, 0, EntryCopy{1, 2}), std::pair(1, 0)},
        {{}, move("A", 0, std::nullopt, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto plan = plan_move(c.server, c.move);
        // Asserted before the comparison, as c.plan is dereferenced once plan_move has given a
        // plan.
        ASSERT_EQ(plan.has_value(), c.plan.has_value()) << c.move.track_id;
        if (plan) {
            EXPECT_EQ(std::pair(plan->source, plan->destination), *c.plan) << c.move.track_id;
        }
    }
}

TEST(PlaylistMoves, TheLocalMoveClampsToTheEndAndIgnoresAnEntryOutside) {
    std::vector<Track> list{entry("A"), entry("B"), entry("C"), entry("D")};
    // A leaves 0, then goes in at 2 of the remaining B C D. The destination is an index in the
    // list without the moved entry.
    move_playlist_entry(list, 0, 2);
    EXPECT_THAT(ids_of(list), ElementsAre("B", "C", "A", "D"));
    // Index 99 lies past the end, so B becomes the last entry.
    move_playlist_entry(list, 0, 99);
    EXPECT_THAT(ids_of(list), ElementsAre("C", "A", "D", "B"));
    // There is no entry 7 among four, so the list stays as it was.
    move_playlist_entry(list, 7, 0);
    EXPECT_THAT(ids_of(list), ElementsAre("C", "A", "D", "B"));
}

TEST_F(PlaylistsTest, ATileShowsTheFirstFourAlbumsAndAnEntryOfNoAlbumQueuesOnItsOwn) {
    const std::string id = "tile";
    // Stored directly, without the server. Albums are taken in order of first appearance: A counts
    // once for two entries, the entry without an album is skipped, and E comes fifth and is left
    // out.
    playlists.store_loaded(id, {entry("1", "A"), entry("2", "A"), entry("3", "B"), entry("4"),
                                entry("5", "C"), entry("6", "D"), entry("7", "E")});
    EXPECT_THAT(playlists.cover_album_ids(id), ElementsAre("A", "B", "C", "D"));

    Track lone = entry("lone");
    lone.album = "Somewhere";
    // A bpm of 0 stands for an unknown one and leaves the queue item without a value.
    lone.bpm = 0;
    // The library is empty and the entry names no album id, so everything has to come from the
    // entry itself. Its artist stands in as the album's artist, its album name is kept, and the
    // album id stays empty.
    const QueueItem item = queue_item_from_entry(Library{}, lone);
    EXPECT_EQ(item.album_id, "");
    EXPECT_EQ(item.album_name, "Somewhere");
    EXPECT_EQ(item.album_artist, "Artist");
    EXPECT_EQ(item.bpm, std::nullopt);
}

}  // namespace
}  // namespace vantor
