// Keeping music on this machine through the player: the question, the download run, playing with
// no server, the plays that wait for it, and removing everything again.

#include "app/queue_entry.hpp"
#include "app/vantor_view.hpp"
#include "base/system_words.hpp"
#include "library/cache_files.hpp"
#include "library/fold_key.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// QCoreApplication keeps references to argc and argv for as long as it lives and needs at least
// one argument, so these are globals that outlive the fixtures rather than locals of one.
int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class OfflineKeeping : public testing::Test {
  protected:
    // One directory serves the whole suite. The servers are started on its "demo" folder, and one
    // test puts a changed copy of that library beside it.
    static void SetUpTestSuite() { demo = new test::TempDir; }
    static void TearDownTestSuite() { delete demo; }

    void SetUp() override {
        serve();
        ASSERT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
    }

    /// The stand-in on the port it had before, so that the account stays the same.
    void serve(const std::string& library = {}) {
        // An empty library means the suite's shared demo library. A caller passes another path to
        // bring the same address back with different contents.
        std::vector<std::string> arguments = {"--demo", library.empty() ? (*demo / "demo").string() : library,
                                              "--demo-albums", "12"};
        // The first call in a test has no port to ask for. Later calls repeat the one read from
        // the first address, so the configuration saved in SetUp still fits.
        if (port) arguments.insert(arguments.end(), {"--port", std::to_string(*port)});
        server = std::make_unique<test::StandIn>(arguments);
        // The port is what follows the last colon: an address ending in ":40123" gives 40123. The
        // colon after the scheme comes earlier, so rfind passes over it.
        port = std::stoi(server->url().substr(server->url().rfind(':') + 1));
    }

    // Waits for a track list but not for a sign-in, so it also works with the server away, as long
    // as an earlier start in the same home stored the library. An ASSERT that fails in a helper
    // like this one leaves the helper, while the test goes on.
    void start() {
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !view->library().full_library()->tracks.tracks.empty(); }, 30000));
    }

    /// Started and signed in, with the track sync over.
    void start_signed_in() {
        // Waiting for the sync and for an idle run gives each test a quiet beginning, so a
        // download seen later comes from what the test did.
        start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->session().subsonic_client() && !view->sync().tracks_syncing() && run_idle(); },
            30000));
    }

    // This is also true before a run has begun. Waits for finished downloads therefore ask for the
    // files as well, since idleness alone could pass too early.
    bool run_idle() const { return !view->offline().downloading(); }

    // The flush comes first because the view is what holds the state still to be written. The
    // server and the home are left alone, so a test decides separately whether the next start
    // finds a server.
    void stop() {
        view->flush_on_quit();
        view.reset();
    }

    // The reference points into the view's current library. A test that uses an album after stop()
    // or across a sync copies it first.
    const Album& album(std::size_t at) const { return view->library().full_library()->library.albums.at(at); }

    std::size_t tracks_of(const Album& shown) const {
        return view->library().full_library()->tracks.tracks_of_album(shown.id).size();
    }

    /// Keeps the album through the question and waits for its files.
    void keep(const Album& kept) {
        Offline& offline = view->offline();
        // The same call keeps and releases: for an album not yet kept it raises the question, and
        // for a kept one it lets the album go without asking. This helper therefore needs an album
        // that isn't kept.
        offline.keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
        ASSERT_TRUE(offline.confirm());
        offline.confirm_offline();
        // The answer reaches the plan through the event loop, not within confirm_offline(). Seeing
        // the target in the plan first separates a keep that was not recorded from a download that
        // did not finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return offline.plan().keeps({KeepKind::Album, kept.id}); }, 5000));
        // All three conditions are needed: the run may not have begun, the files may be partly
        // there, and the byte total has to have caught up for tests that compare it later.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return run_idle() && files_of(kept) == tracks_of(kept) && offline.plan().kept_bytes > 0; },
            60000));
    }

    /// Keeps the album with downloads slow enough to be caught in the middle, once they run.
    void start_slow_keep(const Album& kept) {
        // The throttle is set before the keep is confirmed, so that the first file is already slow
        // and the run can still be caught under way.
        server->fault(R"({"path": "/rest/stream", "times": -1, "action": "throttle", "rate": 20000})");
        Offline& offline = view->offline();
        offline.keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
        offline.confirm_offline();
        ASSERT_TRUE(QTest::qWaitFor([&] { return offline.downloading(); }, 10000));
    }

    std::size_t files_of(const Album& kept) const {
        // Counts the album's tracks that have a file in the plan, going by the full track list. It
        // can't see files whose tracks the list lacks, so the test that deletes the list counts
        // through the store instead.
        std::size_t count = 0;
        for (const TrackPos at : view->library().full_library()->tracks.tracks_of_album(kept.id)) {
            count +=
                view->offline().plan().files.contains(view->library().full_library()->tracks.tracks[at].id);
        }
        return count;
    }

    std::string toast() const { return view->notices().toast().toStdString(); }

    static inline test::TempDir* demo = nullptr;
    // The order of these members matters, as they are destroyed from the last to the first: the
    // view goes while the server, the keychain, the clock and the Qt application it uses still
    // exist, and the home goes last.
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    test::Keychain keychain{"demo"};
    // Empty until the first serve(), then kept while servers come and go within the test.
    std::optional<int> port;
    std::unique_ptr<test::StandIn> server;
    std::unique_ptr<VantorView> view;
};

// Goes through losing the server twice: once in the middle of a signed-in session and once at a
// new start, where the kept files have to be found again from disk.
TEST_F(OfflineKeeping, AKeptAlbumShowsAndPlaysFromItsFilesOnceTheServerIsGone) {
    start_signed_in();
    const Album kept = album(0);
    const std::size_t count = tracks_of(kept);
    ASSERT_GT(count, 1U);

    view->offline().keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
    // The question is looked at and left open; keep() then asks again and answers it. The pointer
    // leads into the open question, so it is used before anything can replace that.
    const auto* question = std::get_if<KeepQuestion>(&*view->offline().confirm());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->estimate.track_count, count);
    EXPECT_GT(question->estimate.bytes, 0U);
    keep(kept);
    EXPECT_EQ(toast(), fmt::format("Saved {} tracks for offline playback", count));
    EXPECT_TRUE(view->offline().album_kept(QString::fromStdString(kept.id)));

    // The network drops while signed in: the album's load fails, and its tracks still stand.
    server.reset();
    // Without forgetting, the album's tracks could come from an earlier load, and the failing
    // request this part is about would not be made.
    view->library().forget_loaded_albums();
    view->library().ensure_album_tracks(kept.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->library().album_load_pending(kept.id); }, 20000));
    const AlbumTracks shown = view->library().album_tracks(kept.id);
    ASSERT_NE(shown.loaded(), nullptr);
    EXPECT_EQ(shown.loaded()->size(), count);

    stop();
    start();
    // The track list can be there before the plan has its files, so the source is asked for after
    // the files are counted; asked earlier it might not be the local one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files_of(kept) == count; }, 10000));
    const auto items = view->library().album_queue_items(kept.id);
    ASSERT_TRUE(items);
    const auto source = view->playback().source_for_item(items->front());
    ASSERT_TRUE(source);
    EXPECT_THAT(source->url, StartsWith("file://"));
    view->playback().play_album(kept.id, 0, false);
    // Playback moves on in tick(), which nothing calls by itself here, so the wait has to call it
    // on every round.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->tick();
            return view->playback().status().state == PlaybackState::Playing;
        },
        10000));
}

TEST_F(OfflineKeeping, PlaysWhileSignedOutSurviveARestartAndReachTheServerInOrderWithTheirTimes) {
    start_signed_in();
    stop();
    server.reset();
    // A plain start(), because the sign-in can't succeed now. The tracks come from what the first
    // start stored.
    start();
    ASSERT_FALSE(view->session().subsonic_client());
    const auto& tracks = view->library().full_library()->tracks.tracks;
    // The ids are copied into strings because they are compared after stop() has destroyed the
    // view and its track list.
    const std::string first(tracks[0].id);
    const std::string second(tracks[1].id);
    const std::int64_t first_ms = clock.unix_ms();
    // The signal is emitted by hand in place of a track played far enough. True marks a finished
    // play to submit, and false a now-playing notice.
    emit view->playback().scrobble_wanted(QString::fromStdString(first), true);
    // The manual clock puts exactly 240,000 ms between the plays: if the first is at 1,000,000,
    // the second must reach the server as 1,240,000, however late it is sent.
    clock.advance(std::chrono::minutes(4));
    emit view->playback().scrobble_wanted(QString::fromStdString(second), true);
    // A now-playing notice is never kept.
    emit view->playback().scrobble_wanted(QString::fromStdString(second), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 2; }, 5000));
    stop();

    // This start has no server either, so the count of two can only come from what was written
    // before the stop.
    start();
    EXPECT_EQ(view->offline().plan().unsent_plays, 2U);
    stop();

    serve();
    start_signed_in();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 0; }, 10000));
    std::vector<std::tuple<std::string, std::string, std::string>> sent;
    for (const test::LoggedRequest& request : server->requests_to("/rest/scrobble")) {
        sent.emplace_back(request.param("id"), request.param("time"), request.param("submission"));
    }
    // ElementsAre checks the order and the number as well as the values, so a play sent twice or
    // out of turn fails here too.
    EXPECT_THAT(sent, ElementsAre(std::tuple(first, std::to_string(first_ms), "true"),
                                  std::tuple(second, std::to_string(first_ms + 240'000), "true")));
    EXPECT_EQ(toast(), "Reported 2 offline plays to Navidrome");
}

TEST_F(OfflineKeeping, PlaysMadeWhileTheServerIsGoneReachItOnceItIsBackWithoutAResync) {
    start_signed_in();
    const auto& tracks = view->library().full_library()->tracks.tracks;
    const std::string first(tracks[0].id);
    const std::string second(tracks[1].id);
    const auto status = [&] { return view->notices().server_status().toStdString(); };

    server.reset();
    const std::int64_t first_ms = clock.unix_ms();
    // The player still believes it is signed in. Sending this play is how it finds the server
    // away, and the play then has to be held instead of lost.
    emit view->playback().scrobble_wanted(QString::fromStdString(first), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 1; }, 10000));
    EXPECT_EQ(status(), Offline::server_gone_status);
    clock.advance(std::chrono::minutes(4));
    emit view->playback().scrobble_wanted(QString::fromStdString(second), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 2; }, 10000));

    // No play is needed to notice the return: the tick asks the server now and then.
    serve();
    view->tick();
    // The clock is moved a whole probe interval between two ticks, so the question to the server
    // falls due without any real waiting.
    clock.advance(ServerReach::probe_interval);
    view->tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 0; }, 10000));
    EXPECT_EQ(status(), Offline::server_back_status);
    std::vector<std::pair<std::string, std::string>> sent;
    for (const test::LoggedRequest& request : server->requests_to("/rest/scrobble")) {
        sent.emplace_back(request.param("id"), request.param("time"));
    }
    EXPECT_THAT(sent, ElementsAre(std::pair(first, std::to_string(first_ms)),
                                  std::pair(second, std::to_string(first_ms + 240'000))));

    // The next play goes straight to the server, and the line of the return passes.
    emit view->playback().scrobble_wanted(QString::fromStdString(first), true);
    // Three is the two held plays plus this one. The check after it shows that nothing was left
    // waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests_to("/rest/scrobble").size() == 3; }, 10000));
    EXPECT_EQ(view->offline().plan().unsent_plays, 0U);
    // Twice the lifetime is well past the moment the line may go, and the tick is what takes it
    // down.
    clock.advance(Notices::toast_lifetime * 2);
    view->tick();
    EXPECT_EQ(status(), "");
}

// The end of a kept album with the server gone: the similar tracks that follow are kept ones, even
// when the mix was made before anything found the server away.
TEST_F(OfflineKeeping, WithTheServerGoneTheMixAfterAKeptAlbumIsOfKeptTracks) {
    start_signed_in();
    const Album kept = album(0);
    keep(kept);
    // The second kept album gives the mix kept tracks to choose from besides those of the album
    // being played.
    keep(album(1));
    server.reset();
    const auto items = view->library().album_queue_items(kept.id);
    ASSERT_TRUE(items);
    // Starting on the last track, index 9 of 10 for example, brings the end of the album at once,
    // so what follows has to come from the mix.
    view->playback().play_album(kept.id, items->size() - 1, false);
    // An empty remainder counts as failure, so the wait can't pass just because no mix has been
    // added yet. From there one track without a file is enough to refuse.
    const auto upcoming_kept = [&] {
        const PlayQueue& queue = view->playback().queue();
        if (!queue.current || *queue.current + 1 >= queue.items.size()) return false;
        for (std::size_t i = *queue.current + 1; i < queue.items.size(); ++i) {
            if (!view->playback().kept_files().contains(queue.items[i].track_id)) return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->tick();
            // Both must hold in the same round, since a queue filled before the server was found
            // away may still be replaced.
            return view->offline().server_gone() && upcoming_kept();
        },
        10000));
    // The next entry plays from its file.
    view->playback().next_track();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->tick();
            // Playing alone could still describe the track before. Comparing the player's track
            // with the queue's current item shows that the new one has really started.
            return view->playback().status().state == PlaybackState::Playing &&
                   view->playback().status().track_id == view->playback().playing_item()->track_id;
        },
        10000));
}

// A track that failed for a server that can't be reached: once it answers again, the error goes.
TEST_F(OfflineKeeping, ACantBeReachedPlaybackErrorClearsWhenTheServerAnswersAgain) {
    start_signed_in();
    // With the queue set to stop, no mix follows the failed track, so nothing else starts playing
    // and replaces the error being waited for.
    view->preferences().set_queue_end(static_cast<int>(QueueEnd::Stop));
    const auto& shown = *view->library().full_library();
    const auto status = [&] { return view->notices().server_status().toStdString(); };
    server.reset();
    view->playback().play_items({queue_item_from_entry(shown.library, shown.tracks.tracks[0])}, 0, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->tick();
            return status().starts_with("Playback error:");
        },
        20000));
    EXPECT_THAT(status(), HasSubstr("nothing answers at"));
    serve();
    view->tick();
    clock.advance(ServerReach::probe_interval);
    view->tick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->tick();
            return status() == Offline::server_back_status;
        },
        10000));
}

TEST_F(OfflineKeeping, AStartWithTheServerGoneSignsInOnceItAnswersAndSendsThePlaysThatWaited) {
    start_signed_in();
    stop();
    server.reset();
    start();
    const auto status = [&] { return view->notices().server_status().toStdString(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status().empty(); }, 10000));
    EXPECT_THAT(status(), StartsWith("Couldn't reach Navidrome"));
    const std::string track(view->library().full_library()->tracks.tracks[0].id);
    const std::int64_t played_ms = clock.unix_ms();
    emit view->playback().scrobble_wanted(QString::fromStdString(track), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 1; }, 5000));

    // Still gone at the first probe: the sign-in fails again and says so.
    view->tick();
    clock.advance(ServerReach::probe_interval);
    view->tick();
    // Waiting for the sign-in attempt to end lets the checks below see its outcome and not a
    // moment in the middle of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->sync().signing_in(); }, 10000));
    EXPECT_THAT(status(), StartsWith("Couldn't reach Navidrome"));
    EXPECT_FALSE(view->session().subsonic_client());

    serve();
    clock.advance(ServerReach::probe_interval);
    view->tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->session().subsonic_client().has_value(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().unsent_plays == 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->sync().tracks_syncing(); }, 10000));
    // The track stage's success leaves the line of the return to pass in its own time.
    EXPECT_EQ(status(), Offline::server_back_status);
    const auto sent = server->requests_to("/rest/scrobble");
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].param("id"), track);
    EXPECT_EQ(sent[0].param("time"), std::to_string(played_ms));
    EXPECT_EQ(server->requests_to("/auth/login").size(), 1U);
}

TEST_F(OfflineKeeping, ReleasingWithoutTheTrackListKeepsEveryOtherFile) {
    start_signed_in();
    const Album first = album(0);
    const Album second = album(1);
    keep(first);
    keep(second);
    stop();

    // The track list is gone and the server away: nothing proves the first album unwanted.
    std::filesystem::remove(tracks_cache_path());
    server.reset();
    // Built directly because start() waits for a track list that isn't empty, and here there is
    // neither a stored list nor a server to send one.
    view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
    ASSERT_FALSE(view->library().tracks_complete());
    const std::uint64_t bytes = view->offline().plan().kept_bytes;
    // Reads the files from the store's own index, which names the album of each file and so needs
    // no track list. The inner lambda returns the map by value, so each call gives a copy that can
    // be walked after the store is let go.
    const auto files = [&] {
        return view->offline().open_store()->with(
            [](const OfflineStore& store) { return store.index.files; });
    };
    std::size_t second_files = 0;
    for (const auto& [id, file] : files()) second_files += file.album_id == second.id;
    ASSERT_GT(second_files, 0U);

    // The album is already kept, so this call releases it. The fall in kept bytes then shows that
    // its files have left the plan.
    view->offline().keep_album(QString::fromStdString(second.id), QString::fromStdString(second.name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().kept_bytes < bytes; }, 5000));
    EXPECT_EQ(toast(), fmt::format("Removed \"{}\" from {}", second.name, system_words::this_computer));
    std::size_t first_files = 0;
    for (const auto& [id, file] : files()) {
        EXPECT_EQ(file.album_id, first.id);
        ++first_files;
        EXPECT_TRUE(std::filesystem::exists(view->offline().open_store()->with(
            [&](const OfflineStore& store) { return store.files_dir() / file.name; })));
    }
    EXPECT_GT(first_files, 0U);
}

TEST_F(OfflineKeeping, ReleasingWhileOneLibraryIsChosenKeepsTheOtherLibrarysFiles) {
    start_signed_in();
    const auto& albums = view->library().full_library()->library.albums;
    const auto other =
        std::ranges::find_if(albums, [&](const Album& a) { return a.library_id != albums[0].library_id; });
    // Stops here if every album is in the same music library, since choosing one would then hide
    // nothing and the test would prove nothing.
    ASSERT_NE(other, albums.end()) << "the demo library has one music library";
    const Album first = albums[0];
    const Album second = *other;
    keep(first);
    keep(second);

    view->library().select_library(true, *second.library_id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->library().filtered(); }, 10000));
    // The first album must really be hidden by the choice. That is the case where a release going
    // by the shown albums would take its files for unwanted.
    ASSERT_FALSE(view->library().shows_album(first.id));
    view->offline().keep_album(QString::fromStdString(second.id), QString::fromStdString(second.name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return files_of(second) == 0 && run_idle(); }, 10000));
    // files_of() and tracks_of() read the full library and not the filtered one, so they still
    // count the hidden album.
    EXPECT_EQ(files_of(first), tracks_of(first));
    for (const TrackPos at : view->library().full_library()->tracks.tracks_of_album(first.id)) {
        const std::string id(view->library().full_library()->tracks.tracks[at].id);
        EXPECT_TRUE(std::filesystem::exists(view->offline().plan().files.at(id)));
    }
}

TEST_F(OfflineKeeping, ACancelStopsTheRunAndRemoveAllDeletesEverything) {
    start_signed_in();
    const Album kept = album(0);
    start_slow_keep(kept);
    Offline& offline = view->offline();
    EXPECT_EQ(offline.progress()->total, tracks_of(kept));
    offline.cancel_offline_sync();
    // Checked without running the event loop: the cancel has to show at once, even if work behind
    // it is still ending.
    EXPECT_FALSE(offline.downloading());
    EXPECT_EQ(toast(), "Offline downloads cancelled");
    const Path files =
        offline.open_store()->with([](const OfflineStore& store) { return store.files_dir(); });
    // Partial files may go a little later than the cancel. If the directory can't be opened, the
    // error code makes the loop empty, which counts as no partial files.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(files, error)) {
                if (entry.path().extension() == ".part") return false;
            }
            return true;
        },
        20000));

    server->reset();
    // The cancel stopped the downloads but left the album kept, so a new run can complete it
    // without asking again.
    offline.start_offline_sync(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run_idle() && files_of(kept) == tracks_of(kept); }, 60000));
    offline.ask_remove_all();
    const auto* question = std::get_if<RemoveAllQuestion>(&*offline.confirm());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->kept_targets, 1U);
    EXPECT_EQ(question->kept_files, tracks_of(kept));
    offline.confirm_offline();
    EXPECT_TRUE(offline.clearing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offline.clearing(); }, 10000));
    EXPECT_EQ(toast(), "Removed all offline audio");
    // Comparing with a default plan covers targets, files, bytes and waiting plays together, so
    // nothing may linger in any compared part of it.
    EXPECT_EQ(offline.plan(), OfflinePlan{});
    EXPECT_FALSE(std::filesystem::exists(files));
}

// Keeps and releases asked one after another, while a run downloads: what an earlier one comes back
// with never takes a later one off the screen.
TEST_F(OfflineKeeping, ChangesAskedInQuickSuccessionStayShownWhileTheirAnswersCome) {
    start_signed_in();
    const Album first = album(0);
    const Album second = album(1);
    const Album third = album(2);
    start_slow_keep(first);
    Offline& offline = view->offline();
    const auto kept = [&](const Album& shown) {
        return offline.album_kept(QString::fromStdString(shown.id));
    };
    // Lapses are collected at each plan change because a short one would be over before the last
    // wait ends, and checks at the end would miss it.
    std::vector<std::string> lapses;
    bool asked_all = false;
    const auto watch = QObject::connect(&offline, &Offline::plan_changed, [&] {
        if (!kept(first) || !kept(second)) lapses.push_back("a kept album left the plan");
        if (asked_all && kept(third)) lapses.push_back("the released album came back");
    });
    for (const Album& asked : {second, third}) {
        offline.keep_album(QString::fromStdString(asked.id), QString::fromStdString(asked.name));
        ASSERT_TRUE(offline.confirm());
        offline.confirm_offline();
    }
    // The third album was asked for a moment ago, so this releases it while its keep may still be
    // on the way. A late answer to that keep must not bring it back.
    offline.keep_album(QString::fromStdString(third.id), QString::fromStdString(third.name));
    // Set after the release, because until then the third album is rightly shown as kept.
    asked_all = true;
    server->reset();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return run_idle() && files_of(first) == tracks_of(first) && files_of(second) == tracks_of(second);
        },
        60000));
    // The connected lambda refers to locals of this test, while the view lives until the fixture
    // is destroyed. Left connected, a later plan change would reach variables that no longer
    // exist.
    QObject::disconnect(watch);
    EXPECT_THAT(lapses, testing::IsEmpty());
    EXPECT_FALSE(kept(third));
    EXPECT_EQ(files_of(third), 0U);
}

// A run that ends with the player goes on at the next start once signed in, without waiting for
// the track sync (here held back) that would otherwise start it.
TEST_F(OfflineKeeping, DownloadsCutShortGoOnAtTheNextStart) {
    start_signed_in();
    const Album kept = album(0);
    start_slow_keep(kept);
    stop();

    server->reset();
    server->fault(R"({"path": "/api/song", "times": -1, "action": "stall", "seconds": 120})");
    // start_signed_in() would not do here: it waits up to 30 seconds for a track sync that is
    // stalled for 120.
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files_of(kept) == tracks_of(kept); }, 60000));
    // The sync is still held back after all files have come, which proves that the downloads did
    // not wait for it.
    EXPECT_TRUE(view->sync().tracks_syncing());
    server->reset();
    stop();
}

TEST_F(OfflineKeeping, ATrackOfAKeptAlbumAndAKeptPlaylistDownloadsOnceAndOutlivesTheAlbum) {
    start_signed_in();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playlists().summaries().empty(); }, 10000));
    const PlaylistSummary playlist = view->playlists().summaries().front();
    const auto entries = view->session().subsonic_client()->get_playlist(playlist.id);
    ASSERT_TRUE(entries && !entries->empty());
    const Track shared = entries->front();
    const Album* holder = view->library().full_library()->library.album_by_id(*shared.albumId);
    ASSERT_NE(holder, nullptr);
    keep(*holder);

    Offline& offline = view->offline();
    offline.keep_playlist(QString::fromStdString(playlist.id));
    // Unlike an album's question, this one is waited for, as a playlist's entries may have to be
    // fetched before it can be put.
    ASSERT_TRUE(QTest::qWaitFor([&] { return offline.confirm().has_value(); }, 10000));
    const auto* question = std::get_if<KeepQuestion>(&*offline.confirm());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->estimate.track_count, entries->size());
    offline.confirm_offline();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return run_idle() && offline.plan().playlists.contains(playlist.id) &&
                   std::ranges::all_of(*entries,
                                       [&](const Track& t) { return offline.plan().files.contains(t.id); });
        },
        60000));
    // Counts the stream requests for the shared track. The album's keep made one, so a second
    // would mean the playlist fetched a file that was already there.
    const auto fetched_once = [&] {
        std::size_t count = 0;
        for (const test::LoggedRequest& request : server->requests_to("/rest/stream"))
            count += request.param("id") == shared.id;
        return count;
    };
    EXPECT_EQ(fetched_once(), 1U);

    offline.keep_album(QString::fromStdString(holder->id), QString::fromStdString(holder->name));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !offline.album_kept(QString::fromStdString(holder->id)); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return toast() ==
                   fmt::format("Removed \"{}\" from {}", holder->name, system_words::this_computer);
        },
        10000));
    // The playlist still wants this track, so releasing the album may remove the others but has to
    // leave this one, both in the plan and on disk.
    EXPECT_TRUE(offline.plan().files.contains(shared.id));
    EXPECT_TRUE(std::filesystem::exists(offline.plan().files.at(std::string(shared.id))));
}

TEST_F(OfflineKeeping, AKeptPlaylistStaysListedAndPlayableSignedOutAndGoesWhenTheServerDeletesIt) {
    start_signed_in();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playlists().summaries().empty(); }, 10000));
    const auto& summaries = view->playlists().summaries();
    // It has to be one the account may change, since the test deletes it on the server at the end.
    const auto own = std::ranges::find_if(summaries, [](const PlaylistSummary& p) { return !p.readonly; });
    ASSERT_NE(own, summaries.end());
    const PlaylistSummary playlist = *own;
    const QString id = QString::fromStdString(playlist.id);
    // The server's replies add a subtitle to a title, which the copy leaves out as the library does.
    const Track first = view->session().subsonic_client()->get_playlist(playlist.id).value().front();
    server->put_tags("subtitles", {{std::string(first.id), "Live"}});
    const std::string title(view->library().full_library()->tracks.track_by_id(first.id)->title);
    // The playlist page's button.
    view->playlists().request_keep_offline(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().confirm().has_value(); }, 10000));
    view->offline().confirm_offline();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->offline().plan().playlists.contains(playlist.id); }, 10000));
    EXPECT_TRUE(view->playlists().kept(playlist.id));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<Track>& copy = view->offline().plan().playlists.at(playlist.id).tracks;
            return run_idle() && !copy.empty() && std::ranges::all_of(copy, [&](const Track& t) {
                       return view->offline().plan().files.contains(t.id);
                   });
        },
        60000));
    // As the run that downloaded it refreshed it.
    const std::vector<Track> kept = view->offline().plan().playlists.at(playlist.id).tracks;
    EXPECT_EQ(kept.front().title, title);
    stop();

    server.reset();
    start();
    const auto listed = view->playlists().index_source();
    // With no server to list the rest, the kept playlist is the single one shown.
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed.front().name, playlist.name);
    const PlaylistTracks tracks = view->playlists().playlist_tracks(playlist.id);
    ASSERT_NE(tracks.entries(), nullptr);
    EXPECT_EQ(tracks.entries()->size(), kept.size());
    EXPECT_EQ(tracks.entries()->front().title, title);
    // An item with nothing but the track id is enough to find the file, so playing a kept track
    // doesn't depend on the other fields.
    const auto source = view->playback().source_for_item(QueueItem{.track_id = std::string(kept.front().id)});
    ASSERT_TRUE(source);
    EXPECT_THAT(source->url, StartsWith("file://"));
    stop();

    serve();
    start_signed_in();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playlists().summaries().empty(); }, 10000));
    ASSERT_TRUE(view->playlists().delete_playlist(playlist.id, playlist.name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->offline().playlist_kept(id); }, 10000));
    // Nothing else is kept in this test, so the bytes must fall to exactly zero once the playlist
    // is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->offline().plan().kept_bytes == 0; }, 10000));
    EXPECT_FALSE(view->offline().plan().playlists.contains(playlist.id));
}

TEST_F(OfflineKeeping, AnotherAccountSeesNoneOfTheFirstOnesKeepsAndTheFirstFindsThemAgain) {
    start_signed_in();
    const Album kept = album(0);
    keep(kept);
    const std::size_t count = files_of(kept);

    // The same library on another server is another account, with nothing kept.
    test::StandIn other({"--demo", *demo / "demo", "--demo-albums", "12"});
    // Returns whether the switch finished, so that the caller can assert it. Comparing the
    // configured address keeps the wait from passing on the session of the account before.
    const auto switch_to = [&](const std::string& url) {
        view->sync().submit_server_connect(Config{url, "demo"}, "demo");
        return QTest::qWaitFor(
            [&] {
                return !view->sync().connecting() && view->session().config() &&
                       view->session().config()->server_url == url && view->session().subsonic_client() &&
                       !view->library().full_library()->tracks.tracks.empty() &&
                       !view->sync().tracks_syncing() && view->offline().store_open() && run_idle();
            },
            30000);
    };
    ASSERT_TRUE(switch_to(other.url()));
    Offline& offline = view->offline();
    EXPECT_FALSE(offline.album_kept(QString::fromStdString(kept.id)));
    EXPECT_TRUE(offline.plan().kept.empty());
    EXPECT_TRUE(offline.plan().files.empty());
    const auto library = view->library().full_library();
    const auto positions = library->tracks.tracks_of_album(kept.id);
    ASSERT_FALSE(positions.empty()) << "the other server has the same album";
    const auto source = view->playback().source_for_item(
        queue_item_from_entry(library->library, library->tracks.tracks[positions.front()]));
    ASSERT_TRUE(source);
    EXPECT_THAT(source->url, testing::Not(StartsWith("file://"))) << "the first account's file is not ours";
    EXPECT_TRUE(other.requests_to("/rest/stream").empty()) << "and nothing was downloaded for it";

    // Taken before switching back, so that any file fetched again would raise the count above it.
    const std::size_t streamed = server->requests_to("/rest/stream").size();
    ASSERT_TRUE(switch_to(server->url()));
    EXPECT_TRUE(offline.album_kept(QString::fromStdString(kept.id)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run_idle() && files_of(kept) == count; }, 30000))
        << "the first account's files are still there";
    EXPECT_EQ(server->requests_to("/rest/stream").size(), streamed) << "and are not fetched again";
}

TEST_F(OfflineKeeping, AReleaseThatJoinsAKeptLabelDownloadsAfterTheNextSync) {
    start_signed_in();
    const Album late = album(0);
    ASSERT_FALSE(late.labels.empty());
    const std::string label = late.labels.front();
    const auto on_label = [&] {
        return std::ranges::count_if(view->library().full_library()->library.albums,
                                     [&](const Album& shown) { return shown.labels == late.labels; });
    };
    // The count includes the late release itself, so more than one means at least one other album
    // is on the label.
    ASSERT_GT(on_label(), 1) << "the label has other releases to keep first";
    stop();

    // The server as it was before the release came out: the same library without it.
    const std::string before = (*demo / "before").string();
    // Links every file of the demo library into the new directory except the manifest, which is
    // written anew without the album and its songs. The shared library itself stays unchanged for
    // the other tests.
    const std::string script = fmt::format(
        "import json, os, sys\n"
        "src, dst, gone = sys.argv[1:]\n"
        "os.makedirs(dst, exist_ok=True)\n"
        "for name in os.listdir(src):\n"
        "    if name != 'manifest.json' and not os.path.exists(os.path.join(dst, name)):\n"
        "        os.symlink(os.path.join(src, name), os.path.join(dst, name))\n"
        "m = json.load(open(os.path.join(src, 'manifest.json')))\n"
        "m['albums'] = [a for a in m['albums'] if a['id'] != gone]\n"
        "m['songs'] = [s for s in m['songs'] if s['album_id'] != gone]\n"
        "json.dump(m, open(os.path.join(dst, 'manifest.json'), 'w'))\n");
    // QProcess::execute gives the exit code, or a negative number if the program can't start or
    // crashes, so comparing with zero catches a missing python3 as well as a failing script.
    ASSERT_EQ(QProcess::execute("python3", {"-c", QString::fromStdString(script),
                                            QString::fromStdString((*demo / "demo").string()),
                                            QString::fromStdString(before), QString::fromStdString(late.id)}),
              0);
    server.reset();
    serve(before);
    start_signed_in();
    // The cached library still has it until the sync with this server is in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view->library().full_library()->library.album_by_id(late.id) == nullptr &&
                   !view->sync().tracks_syncing() && view->library().tracks_complete();
        },
        30000));
    Offline& offline = view->offline();
    // A label is kept under its folded key, and the name as written goes along with it. Later
    // questions about the label have to use the same key.
    offline.keep_label(QString::fromStdString(fold_key(label)), QString::fromStdString(label));
    ASSERT_TRUE(offline.confirm());
    offline.confirm_offline();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return offline.label_kept(QString::fromStdString(fold_key(label))) && run_idle(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offline.plan().files.empty() && run_idle(); }, 60000));

    // The release comes out; the next sync finds it on the kept label and fetches it.
    server.reset();
    serve();
    view->sync().resync_library();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->library().full_library()->library.album_by_id(late.id) != nullptr; }, 30000));
    // The album can be in the library before its tracks are. Without the check for more than zero,
    // 0 files of 0 tracks would pass as complete.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run_idle() && tracks_of(late) > 0 && files_of(late) == tracks_of(late); }, 60000))
        << files_of(late) << " of " << tracks_of(late);
}

TEST_F(OfflineKeeping, WithoutASignInTheQuestionsStillComeAndNoDownloadStarts) {
    start_signed_in();
    stop();
    server.reset();
    start();
    const Album kept = album(0);
    Offline& offline = view->offline();
    // The tracks are known from the library, so no fetch is needed for the question.
    offline.keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
    ASSERT_TRUE(offline.confirm());
    // The first close finds a question and reports true, and the second finds none and reports
    // false. Closing is no consent, so the album has to be asked for again below.
    EXPECT_TRUE(offline.close_offline_confirm());
    EXPECT_FALSE(offline.close_offline_confirm());

    offline.keep_album(QString::fromStdString(kept.id), QString::fromStdString(kept.name));
    offline.confirm_offline();
    // A message that the album is being kept may come first, so the wait passes over it and over
    // an empty one until the final message stands.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return toast() != fmt::format("Keeping \"{}\" on {}", kept.name, system_words::this_computer) &&
                   !toast().empty();
        },
        5000));
    EXPECT_EQ(toast(), "Kept — will download once connected to Navidrome");
    EXPECT_TRUE(offline.album_kept(QString::fromStdString(kept.id)));
    EXPECT_FALSE(offline.downloading());

    offline.keep_playlist("no-such-playlist");
    EXPECT_EQ(toast(), "Playlist not found");
}

}  // namespace
}  // namespace vantor
