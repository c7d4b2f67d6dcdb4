/*
 * Runs the playback controller with a real engine on a fake sound device. A test gives Playback a
 * command, the SoundCard thread pulls sound so that the engine moves on, and tick_until ticks the
 * controller until the engine's events have had their effect on the queue, reports, toasts and
 * clock. Two times run side by side: the engine works in real time on its threads, while saves and
 * the sleep timer follow a manual clock that moves only when a test or tick_until advances it.
 * Anything saved is written by the runner, so tests wait for it to be idle before they read a
 * file.
 */
#include "app/playback.hpp"

#include "app/queue_entry.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/background_wait.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <set>
#include <thread>

namespace vantor {
namespace {

using namespace std::chrono_literals;

/// Pulls the fake device on a thread of its own, faster than real time, as a sound card would.
class SoundCard {
  public:
    explicit SoundCard(test::FakeAudio& device)
        : thread_([this, &device] {
              while (!stop_.load()) {
                  device.render(256);
                  std::this_thread::sleep_for(500us);
              }
          }) {}
    // The flag must be set before the join, or the loop would never end and the join would wait
    // for good. The thread uses the device until then, so the device has to outlive this object.
    ~SoundCard() {
        stop_ = true;
        thread_.join();
    }
    // The running thread holds this object's address, so the object has to stay where it was
    // built.
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

  private:
    // Declared before the thread because members are initialised in this order and the loop reads
    // the flag as soon as it starts.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Members are built from top to bottom and destroyed in reverse, so their order matters: playback
// is given the objects above it and goes before them, and the card's thread is joined before the
// engine and the device are released.
class PlaybackTest : public testing::Test {
  protected:
    PlaybackTest() {
        // Sorts the reports into two lists by their flag, which tells a submission from a notice
        // that a track is now playing. Tests compare the lists whole, so a report sent twice shows
        // up.
        QObject::connect(&playback, &Playback::scrobble_wanted, [this](const QString& id, bool submission) {
            (submission ? submissions : now_playing).push_back(id.toStdString());
        });
    }

    /// Tracks of `seconds` each that are kept on disk, or a text file posing as one.
    std::vector<QueueItem> tracks(int count, double seconds, bool broken = false) {
        return tracks(std::string(static_cast<std::size_t>(count), broken ? 'x' : 'o'), seconds);
    }

    /// One track for each letter: "o" plays for `seconds`, "x" is a text file posing as audio, "c" is
    /// cut off in its sound, as a download that stopped leaves it.
    std::vector<QueueItem> tracks(std::string_view pattern, double seconds) {
        std::vector<QueueItem> items;
        std::unordered_map<std::string, Path> kept;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            // Ids and file names begin at t0 in each call, so a second call within a test writes
            // over the files of the first.
            const std::string id = fmt::format("t{}", i);
            const Path path = home / fmt::format("{}.flac", id);
            if (pattern[i] == 'x') {
                test::put_file(path, "not audio at all");
            } else {
                // Also runs for "c", whose file is encoded whole here and shortened below. The
                // pitch rises with the index, 300 for t0 and 400 for t1, so no two tracks of a
                // call sound alike.
                test::encode(test::sine(300 + 100 * static_cast<int>(i), seconds), path);
            }
            if (pattern[i] == 'c') {
                // Keeps the first 60 percent of the bytes. The header at the start survives, so
                // the file opens and plays, and the damage shows only when the sound runs out
                // early.
                const std::string bytes = test::file_bytes(path);
                test::put_file(path, bytes.substr(0, bytes.size() * 6 / 10));
            }
            kept.emplace(id, path);
            items.push_back(QueueItem{.track_id = id, .title = fmt::format("Track {}", i)});
        }
        playback.set_kept_files(std::move(kept));
        return items;
    }

    /// The items with their files' length: a preview starts inside what is heard, where one of a
    /// track thought longer than its file would land in its last moment and be over at once.
    static std::vector<QueueItem> with_durations(std::vector<QueueItem> items, std::uint32_t secs) {
        for (QueueItem& item : items) item.duration_secs = secs;
        return items;
    }

    /// Ticks `ticked` as the window would, until `done` or ten seconds of real time. Only one
    /// controller may tick: each tick takes the engine's events, which the other would then miss.
    void tick_until(const std::function<bool()>& done, Playback* ticked = nullptr) {
        // Measured on the real clock, because the engine's threads take real time and the manual
        // clock runs ahead of it here.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            // A failed ASSERT returns from this helper only. The calling test carries on with its
            // next line, so further failures after this message may just follow from it.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "the player never got there; heard " << testing::PrintToString(heard_ids())
                << ", reported playing " << testing::PrintToString(now_playing);
            // Each round moves the controller's time by 33 ms but sleeps only 2 ms, so its timers
            // can run out much sooner than the sound played would suggest.
            clock.advance(33ms);
            (ticked != nullptr ? *ticked : playback).tick(++runs);
            std::this_thread::sleep_for(2ms);
        }
    }

    std::vector<std::string> heard_ids() const {
        std::vector<std::string> ids;
        // The history holds the newest track first, so it is read backwards to give the order in
        // which tracks were heard.
        for (auto it = playback.queue().history.rbegin(); it != playback.queue().history.rend(); ++it) {
            ids.push_back(it->track_id);
        }
        return ids;
    }

    test::BackgroundThreadsWait background_wait;
    test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner{2};
    Saver saver{clock, runner, SavePaths::standard()};
    Notices notices{clock};
    Preferences preferences{Prefs{}, saver, notices};
    std::shared_ptr<test::FakeAudio> device = std::make_shared<test::FakeAudio>();
    EngineHandle engine{device, 300ms};
    SoundCard card{*device};
    PlaybackClock playback_clock{[](std::string_view) { return std::nullopt; }};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, PlayQueue{}};
    // Shared by tick_until and the direct calls to tick, so that the number passed keeps growing
    // through a test.
    std::uint64_t runs = 0;
    std::vector<std::string> now_playing;
    std::vector<std::string> submissions;
};

TEST_F(PlaybackTest, ThreeTracksPlayThroughWithPrefetchOnOrOffAndTheSavedQueueFollows) {
    for (const bool prefetch : {true, false}) {
        preferences.update_prefs([&](Prefs& prefs) { prefs.prefetch_enabled = prefetch; });
        playback.play_items(tracks(3, 0.4), 0, false);
        // Stopped alone would already be true before the first track starts, so the wait also asks
        // for three reports.
        tick_until(
            [&] { return now_playing.size() == 3 && playback.status().state == PlaybackState::Stopped; });
        // In the second round the history still holds the first round's tracks, yet the same three
        // ids are expected: a track heard again is not listed twice.
        EXPECT_THAT(heard_ids(), testing::ElementsAre("t0", "t1", "t2")) << prefetch;
        EXPECT_THAT(now_playing, testing::ElementsAre("t0", "t1", "t2")) << prefetch;
        runner.wait_for_idle();
        // After the last track has ended, the saved queue still points at it, index 2, and not
        // past the end.
        EXPECT_EQ(load_queue(queue_json_path(), 1).current, 2U) << prefetch;
        now_playing.clear();
        playback.stop_playback();
        saver.void_cache_saves();
    }
}

TEST_F(PlaybackTest, PlayNextChangesWhatIsHeardNext) {
    auto items = tracks(3, 1);
    const QueueItem last = items.back();
    // The call to tracks has already registered all three files, so t2 can be played although it
    // starts outside the queue. The queue goes from t0, t1 to t0, t2, t1.
    items.pop_back();
    playback.play_items(items, 0, false);
    playback.queue_next(last);
    EXPECT_EQ(notices.toast_text(), "Next: Track 2");
    tick_until([&] { return heard_ids().size() == 3 && playback.status().state == PlaybackState::Stopped; });
    EXPECT_THAT(heard_ids(), testing::ElementsAre("t0", "t2", "t1"));
}

TEST_F(PlaybackTest, FailingTracksAreSkippedTwiceThenPlaybackStopsWithItsMessage) {
    // Tracks t0 and t1 fail and are skipped; t2 is the third failure in a row and stops playback,
    // so current stays at 2. The toast still names Track 1, the last one skipped.
    playback.play_items(tracks(5, 0, true), 0, false);
    tick_until([&] { return notices.server_status_text().has_value(); });
    EXPECT_EQ(playback.queue().current, 2U);
    EXPECT_THAT(*notices.server_status_text(), testing::StartsWith("Playback error: "));
    EXPECT_THAT(*notices.toast_text(), testing::StartsWith("Skipped \"Track 1\": "));
}

TEST_F(PlaybackTest, ATrackCutOffInItsSoundIsHeardThenSkippedWithWhy) {
    std::vector<std::string> toasts;
    // Gathers each toast as it appears, since notices holds only the current text and a repeated
    // message would go unseen.
    QObject::connect(&notices, &Notices::toast_changed, [&] {
        if (const auto text = notices.toast_text()) toasts.push_back(*text);
    });
    for (const bool prefetch : {true, false}) {
        preferences.update_prefs([&](Prefs& prefs) { prefs.prefetch_enabled = prefetch; });
        toasts.clear();
        now_playing.clear();
        playback.play_items(tracks("oco", 1.5), 0, false);
        tick_until(
            [&] { return now_playing.size() == 3 && playback.status().state == PlaybackState::Stopped; });
        EXPECT_THAT(now_playing, testing::ElementsAre("t0", "t1", "t2")) << prefetch;
        // Exactly one toast is allowed. With the prefetch on, the cut-off file must not be
        // announced once when fetched and again when played.
        EXPECT_THAT(toasts,
                    testing::ElementsAre(testing::StartsWith("Skipped \"Track 1\": the file is cut off at ")))
            << prefetch;
        EXPECT_FALSE(notices.server_status_text()) << prefetch;
        EXPECT_EQ(playback.queue().current, 2U) << prefetch;
        playback.stop_playback();
        saver.void_cache_saves();
    }
}

// Without a sound server or a sound card, Play says why nothing is heard, each time it is pressed,
// and stays stopped at the entry it was asked for.
TEST_F(PlaybackTest, APlayWithNoOutputToOpenSaysSo) {
    struct Case {
        const char* what;
        std::vector<OutputDevice> devices;
        const char* toast;
    };
    // The entry that stands for the system's choice is listed even when there is no real device
    // behind it, so a list that is not empty does not mean there is an output.
    OutputDevice stand_in{.name = "System default", .is_default = true, .stands_for_system = true};
    const std::vector<Case> cases = {
        {"a device that is busy",
         {test::FakeAudio::device("Fake Speakers", true)},
         "Couldn't use output device: open audio stream (44100 Hz, 2 ch): busy"},
        {"no device listed at all", {stand_in}, "Couldn't use output device: no audio output device found"},
    };
    const auto items = tracks(2, 1);
    device->fail_opens("busy");
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        device->set_devices(one.devices);
        for (int press = 0; press < 2; ++press) {
            // Empties the toast so that the wait below ends on a message from this press and not
            // on the one left by the press before.
            notices.show_toast("");
            if (press == 0) {
                playback.play_items(items, 1, false);
            } else {
                // The second press finds the player stopped at entry 1 and has to try the output
                // again, with the same message as the first.
                playback.toggle_play_pause();
            }
            tick_until([&] { return notices.toast_text() && !notices.toast_text()->empty(); });
            EXPECT_EQ(*notices.toast_text(), one.toast) << "press " << press;
            EXPECT_EQ(playback.status().state, PlaybackState::Stopped);
            EXPECT_EQ(playback.queue().current, 1U) << "a failed output skips nothing";
        }
    }
}

// The sound server went away mid-track: what was left of the track was never heard, so the queue
// stays on it rather than going on to the next entry as at a track's end.
TEST_F(PlaybackTest, AnOutputLostMidTrackStopsThereAndSkipsNothing) {
    playback.play_items(tracks(2, 2), 0, false);
    tick_until([&] { return playback.status().position_secs > 0.3; });
    const double lost_at = playback.status().position_secs;
    notices.show_toast("");
    device->lose_device();
    tick_until([&] { return notices.toast_text() && !notices.toast_text()->empty(); });
    // Ten further ticks give the controller the chance to move on to the next entry, which it must
    // not do.
    for (int i = 0; i < 10; ++i) playback.tick(++runs);
    EXPECT_EQ(*notices.toast_text(),
              "Couldn't use output device: the audio device is no longer available; playback stopped");
    EXPECT_EQ(playback.queue().current, 0U);
    EXPECT_EQ(playback.status().state, PlaybackState::Stopped);
    EXPECT_THAT(heard_ids(), testing::ElementsAre("t0"));
    // Play goes on from where the sound stopped, not from the track's start.
    playback.toggle_play_pause();
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    // The position was read just before the device was lost, so the two may differ a little; 0.05
    // allows for that. A restart from the beginning would give a position near 0 and fail.
    EXPECT_GE(playback.status().position_secs, lost_at - 0.05);
    EXPECT_EQ(playback.queue().current, 0U);
}

TEST_F(PlaybackTest, ATrackHeardForASecondStartsTheCountOfFailuresInARowAfresh) {
    // Two failures, a track heard, then three more: only the third of those is one too many. Without
    // the prefetch, so that each broken track fails once, as it starts.
    preferences.update_prefs([](Prefs& prefs) { prefs.prefetch_enabled = false; });
    playback.play_items(tracks("xxoxxxo", 1.5), 0, false);
    tick_until([&] { return notices.server_status_text().has_value(); });
    // t0 and t1 fail, t2 is heard, then t3 and t4 are skipped and t5 stops playback. Had t2 not
    // reset the count, t3 would have been the third failure and current would be 3.
    EXPECT_EQ(playback.queue().current, 5U);
    EXPECT_THAT(heard_ids(), testing::Contains("t2"));
}

TEST_F(PlaybackTest, ABrokenTrackThatWasPrefetchedCountsAsOneFailure) {
    // Its prefetch fails, and so does playing it: still one track, so the third broken one stops.
    playback.play_items(tracks("oxxxo", 1.5), 0, false);
    tick_until([&] { return notices.server_status_text().has_value(); });
    // t1 and t2 are skipped and t3 stops playback. If a failed prefetch counted as well, t1 would
    // use up two failures and playback would stop at t2.
    EXPECT_EQ(playback.queue().current, 3U);
}

TEST_F(PlaybackTest, HalfATrackHeardSendsOneReportOfEachKind) {
    // Long enough that a busy machine, which ticks late, still sees half of it played.
    playback.play_items(tracks(1, 4), 0, false);
    // The player is also stopped before it has begun, so the wait asks for a first report too.
    tick_until([&] { return playback.status().state == PlaybackState::Stopped && !now_playing.empty(); });
    EXPECT_THAT(now_playing, testing::ElementsAre("t0"));
    EXPECT_THAT(submissions, testing::ElementsAre("t0"));
}

TEST_F(PlaybackTest, PlayingBeforeSignInKeepsTheSavedPosition) {
    PlayQueue saved;
    saved.items.push_back(QueueItem{.track_id = "remote", .title = "Remote"});
    saved.current = 0;
    saved.position_secs = 42;
    // This controller has neither a client nor a kept file for "remote", so no source can be
    // found. The request must end before anything reaches the engine, hence the id of 0, and the
    // 42 seconds must remain for a later attempt.
    Playback restored{clock, notices, saver, preferences, engine, playback_clock, saved};
    restored.toggle_play_pause();
    EXPECT_EQ(notices.server_status_text(), "Not signed in to Navidrome yet");
    EXPECT_EQ(restored.queue().position_secs, 42);
    EXPECT_EQ(restored.last_request_id(), 0U);
}

TEST_F(PlaybackTest, TheSleepTimerFadesFromTheVolumeAsItIsAndRestoresItOnlyOncePaused) {
    playback.set_volume(0.8F);
    playback.play_items(tracks(1, 30), 0, false);
    // Waits for the sound before the timer is set, since each tick moves the manual clock and
    // would use up part of the minute.
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    playback.set_sleep_timer(1, false);
    EXPECT_EQ(notices.toast_text(), "Sleep timer: 1 min");
    clock.advance(std::chrono::seconds(57) + 500ms);
    playback.tick(++runs);
    // After 57.5 of 60 seconds, 2.5 are left. The fade covers the last 5 seconds, so half of 0.8
    // remains, 0.4. The label rounds the 2.5 up to 3.
    EXPECT_FLOAT_EQ(engine.cells().volume.load(), 0.8F * 2.5F / 5);
    EXPECT_EQ(playback_clock.sleep().label, "3s");
    // Muted during the fade: silence, and silence after it.
    playback.set_volume(0);
    // The fade scales the volume as it now stands, so 0 stays 0. Had it kept the level from the
    // fade's start, this tick would bring the sound back.
    playback.tick(++runs);
    EXPECT_EQ(engine.cells().volume.load(), 0);
    tick_until([&] { return playback.status().state == PlaybackState::Paused; });
    playback.tick(++runs);
    EXPECT_EQ(notices.toast_text(), "Sleep timer paused playback");
    // The volume put back after the pause is the user's last choice, 0, and not the 0.8 from when
    // the timer was set.
    EXPECT_EQ(engine.cells().volume.load(), 0);
    EXPECT_EQ(playback.sleep_timer().mode, SleepMode::Off);
}

TEST_F(PlaybackTest, ATrackPlayingOnTellsTheSystemItsPositionAndTheWindowNothingNew) {
    playback.play_items(tracks(1, 30), 0, false);
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    // Both spies are attached once the track plays, so the signals of its start are not counted.
    QSignalSpy changed(&playback, &Playback::now_playing_changed);
    QSignalSpy position(&playback, &Playback::now_playing_position_due);
    for (int tick = 0; tick < 30; ++tick) {
        clock.advance(33ms);
        playback.tick(++runs);
    }
    EXPECT_EQ(changed.count(), 0);
    // Thirty ticks of 33 ms make 990 ms, in which the position falls due twice, while nothing
    // about the track itself has changed.
    EXPECT_EQ(position.count(), 2);
}

TEST_F(PlaybackTest, AStepOfThePitchKeysSaysTheNewSpeed) {
    playback.nudge_speed(0.005F);
    EXPECT_EQ(notices.toast_text(), "Speed: +0.5%");
    EXPECT_FLOAT_EQ(engine.cells().speed.load(), 1.005F);
    playback.nudge_speed(-0.005F);
    EXPECT_EQ(notices.toast_text(), "Speed: 1.0x");
    // With true as the first argument a speed this near to normal snaps to exactly 1.0; with
    // false, as below, the value is only held to the limits, and 2 becomes 1.16.
    playback.set_speed(true, 1.004F);
    EXPECT_EQ(playback_clock.speed(), 1.0F);
    playback.set_speed(false, 2);
    EXPECT_FLOAT_EQ(engine.cells().speed.load(), 1.16F);
}

TEST_F(PlaybackTest, AtTheLastEntryTheQueueGoesOnWithSimilarTracksOnce) {
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = {name, nullptr};
    // qWaitFor below runs the event loop, which needs an application object. Qt keeps references
    // to argc and argv, so both are locals that outlive it.
    QCoreApplication application(argc, argv);
    std::vector<Album> albums;
    std::vector<Track> catalogue;
    for (int a = 0; a < 2; ++a) {
        Album album;
        album.id = fmt::format("al{}", a);
        album.name = fmt::format("Album {}", a);
        album.artist = "Someone";
        // All the tracks share an artist and both albums share a label, so there are candidates to
        // be found as similar.
        album.labels = {"Label"};
        albums.push_back(album);
        for (int t = 0; t < 5; ++t) {
            Track track;
            track.id = fmt::format("tr{}{}", a, t);
            track.title = fmt::format("Song {}{}", a, t);
            track.artist = "Someone";
            track.albumId = album.id;
            track.album = album.name;
            track.duration = 200;
            catalogue.push_back(track);
        }
    }
    test::Keychain passwords;
    Session session{std::nullopt, passwords, runner};
    LibraryStore store{session, preferences, notices};
    store.install_albums(std::make_shared<const std::vector<Album>>(albums));
    store.install_tracks(std::make_shared<const std::vector<Track>>(catalogue));
    // The library is put together in the background after the two installs. Ten tracks, five from
    // each of two albums, show that it is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.library()->tracks.tracks.size() == 10; }, 10000));
    playback.use_library(store);
    // None of these tracks is kept on disk, so without a client the entry would have no source to
    // play from.
    playback.set_subsonic_client(SubsonicClient{"http://127.0.0.1:9", "u", "s", "t"});
    // In a queue of one the first entry is also the last, so the extension is due as soon as it is
    // played.
    playback.play_items({queue_item_from_entry(store.library()->library, catalogue[0])}, 0, false);
    const std::size_t extended = playback.queue().items.size();
    EXPECT_GT(extended, 1U);
    EXPECT_THAT(*notices.toast_text(), testing::MatchesRegex("Added [0-9]+ similar tracks"));
    playback.extend_queue_with_similar();
    EXPECT_EQ(playback.queue().items.size(), extended) << "one extension per entry";
}

TEST_F(PlaybackTest, AChangeOfVolumeIsSavedOnceWithTheQueue) {
    for (const float volume : {0.2F, 0.4F, 0.6F}) {
        playback.set_volume(volume);
        clock.advance(100ms);
        // Checked at 100, 200 and 300 ms, the save is not yet due although the volume has changed
        // three times.
        saver.fire_due_saves();
    }
    EXPECT_EQ(engine.cells().volume.load(), 0.6F);
    // Writing happens on the runner, so the empty file proves that nothing was saved only once the
    // runner has no work left.
    runner.wait_for_idle();
    EXPECT_EQ(test::file_bytes(queue_json_path()), "");
    clock.advance(500ms);
    saver.fire_due_saves();
    runner.wait_for_idle();
    // At 800 ms the save is due and holds only the last of the three levels.
    EXPECT_EQ(load_queue(queue_json_path(), 1).volume, 0.6F);
}

TEST_F(PlaybackTest, MutingRemembersTheLevelThatUnmutingBrings) {
    playback.slide_volume(0.6F);
    playback.toggle_mute();
    EXPECT_EQ(engine.cells().volume.load(), 0);
    playback.toggle_mute();
    EXPECT_EQ(playback.volume(), 0.6F);

    // 0.001 is already silence to toggle_mute, so the next press brings back the remembered 0.6
    // instead of muting.
    playback.set_volume(0.001F);
    playback.toggle_mute();
    EXPECT_EQ(playback.volume(), 0.6F) << "0.001 counts as muted already";

    playback.slide_volume(0.005F);
    playback.set_volume(0);
    playback.toggle_mute();
    EXPECT_EQ(playback.volume(), 0.6F) << "a slide to 0.005 is not remembered";

    // 0.005 is loud enough to be muted, so the first press mutes it. It is too quiet to return to,
    // so the second press gives full volume.
    playback.set_volume(0.005F);
    playback.toggle_mute();
    playback.toggle_mute();
    EXPECT_EQ(playback.volume(), 1.0F) << "0.005 is too quiet to bring back";

    playback.slide_volume(0.3F);
    // A value that is not a number ends up as full volume, and that also replaces the 0.3 as the
    // remembered level: muting and unmuting below gives 1.0.
    playback.slide_volume(std::nanf(""));
    EXPECT_EQ(playback.volume(), 1.0F);
    playback.toggle_mute();
    playback.toggle_mute();
    EXPECT_EQ(playback.volume(), 1.0F);
}

TEST_F(PlaybackTest, ResettingTheSpeedReachesTheEngineAndTheClock) {
    playback.set_speed(false, 1.1F);
    // The reset must reach both the engine's cell and the clock's own copy of the speed, or the
    // display and the sound would disagree.
    playback.reset_speed(true);
    EXPECT_EQ(engine.cells().speed.load(), 1.0F);
    EXPECT_EQ(playback_clock.speed(), 1.0F);
    EXPECT_EQ(notices.toast_text(), "Speed: 1.0x");
}

TEST_F(PlaybackTest, SeekingPastTheHalfIsNoListening) {
    playback.play_items(tracks(1, 6), 0, false);
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    // Half of 6 seconds is 3. From 4.5 only 1.5 seconds remain, and with the moment played before
    // the seek that is still too little listening for a submission.
    playback.seek_to(4.5);
    tick_until([&] { return playback.status().state == PlaybackState::Stopped; });
    EXPECT_THAT(now_playing, testing::ElementsAre("t0"));
    EXPECT_THAT(submissions, testing::IsEmpty());
}

TEST_F(PlaybackTest, RemovingThePausedCurrentEntryForgetsItsPosition) {
    PlayQueue saved;
    saved.items = {QueueItem{.track_id = "a", .title = "A"}, QueueItem{.track_id = "b", .title = "B"}};
    saved.current = 0;
    saved.position_secs = 42;
    Playback restored{clock, notices, saver, preferences, engine, playback_clock, saved};
    // Takes the index together with the id. Once "a" is gone, index 0 stays current but now means
    // "b", so the 42 seconds have to go as well.
    restored.remove_queue_item(0, "a");
    EXPECT_EQ(restored.queue().current, 0U);
    EXPECT_EQ(restored.queue().items[0].track_id, "b");
    EXPECT_EQ(restored.queue().position_secs, std::nullopt) << "b must not resume at a's place";
}

TEST_F(PlaybackTest, ADroppedEntryLandsAboveTheOneItWasDroppedOnAndTheCurrentOneFollows) {
    struct Case {
        int from;
        int onto;
        std::string order;
    };
    // The entry is taken out and put back in front of the target. For 2 onto 5, 012345 becomes
    // 01345 and then 013425; for 5 onto 2 it becomes 015234. Dropping 2 onto 3 changes nothing, as
    // it is already directly above.
    const std::vector<Case> cases{
        {2, 3, "012345"}, {2, 2, "012345"}, {2, 5, "013425"}, {5, 2, "015234"}, {0, 5, "123405"}};
    for (const Case& c : cases) {
        PlayQueue saved;
        for (int i = 0; i < 6; ++i) saved.items.push_back(QueueItem{.track_id = fmt::format("{}", i)});
        saved.current = 3;
        Playback moved{clock, notices, saver, preferences, engine, playback_clock, saved};
        moved.move_queue_item(c.from, QString::number(c.from), c.onto, QString::number(c.onto));
        std::string order;
        for (const QueueItem& item : moved.queue().items) order += item.track_id;
        EXPECT_EQ(order, c.order) << c.from << " onto " << c.onto;
        // Entry 3 stays current while its index shifts: to 2 when an entry above it moves below,
        // to 4 when 5 moves above.
        EXPECT_EQ(moved.queue().items[*moved.queue().current].track_id, "3") << c.from << " onto " << c.onto;
    }
    PlayQueue saved;
    saved.items = {QueueItem{.track_id = "a"}, QueueItem{.track_id = "b"}};
    Playback moved{clock, notices, saver, preferences, engine, playback_clock, saved};
    // The id does not match the entry at index 0, as when the queue has changed during a drag. The
    // move is refused with a toast, so no other track is moved in its place.
    moved.move_queue_item(0, "gone", 1, "b");
    EXPECT_EQ(notices.toast_text(), "That track is no longer in the queue");
    moved.move_queue_item_to_top(1, "b");
    EXPECT_EQ(moved.queue().items[0].track_id, "b");
}

TEST_F(PlaybackTest, ClearingTheQueueStopsPlaybackAndKeepsTheHistory) {
    playback.play_items(tracks(2, 2.0), 0, false);
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    playback.clear_queue();
    EXPECT_TRUE(playback.queue().items.empty());
    EXPECT_EQ(playback.queue().current, std::nullopt);
    // The queue is empty at once, but the engine stops on its own thread, so the state follows
    // only after some ticks.
    tick_until([&] { return playback.status().state == PlaybackState::Stopped; });
    EXPECT_THAT(heard_ids(), testing::ElementsAre("t0"));
    runner.wait_for_idle();
    EXPECT_TRUE(load_queue(queue_json_path(), 1).items.empty());
    playback.clear_history();
    EXPECT_TRUE(playback.queue().history.empty());
}

TEST_F(PlaybackTest, AShuffledStartIsSpreadOverTheQueueOnAMicrosecondClock) {
    // Nothing to play them from: only the queue's choice is under test.
    std::vector<QueueItem> items;
    for (int i = 0; i < 10; ++i) items.push_back(QueueItem{.track_id = fmt::format("remote{}", i)});
    std::set<std::size_t> starts;
    for (int i = 0; i < 20; ++i) {
        // The twenty starts lie within 20 microseconds. If the choice depended on a coarser time,
        // such as whole milliseconds, nearly all of them would pick the same entry.
        clock.advance(1us);
        playback.play_items(items, 0, true);
        starts.insert(*playback.queue().current);
    }
    EXPECT_GE(starts.size(), 4U);
}

TEST_F(PlaybackTest, AGainAppliedAnewWhilePausedIsShown) {
    auto items = tracks(1, 30);
    items[0].replay_gain.trackGain = -6;
    items[0].replay_gain.albumGain = -3;
    preferences.set_replay_gain_mode(static_cast<int>(ReplayGainMode::Track));
    playback.play_items(items, 0, false);
    // The gain is known only once the engine reports it, so the wait asks for it as well as for
    // the playing state.
    tick_until(
        [&] { return playback.status().state == PlaybackState::Playing && playback_clock.replay_gain_db(); });
    const auto playing_gain = playback_clock.replay_gain_db();
    playback.toggle_play_pause();
    tick_until([&] { return playback.status().state == PlaybackState::Paused; });
    preferences.set_replay_gain_mode(static_cast<int>(ReplayGainMode::Album));
    // Moving from the track's -6 to the album's -3 has to reach the clock although playback is
    // paused, and must not set it playing again.
    tick_until([&] { return playback_clock.replay_gain_db() != playing_gain; });
    EXPECT_EQ(playback.status().state, PlaybackState::Paused);
}

// A command reads the engine's status as it sends; an engine quick enough to be paused by then
// leaves the tick no change of its own to see, and the clock must still hear of it.
TEST_F(PlaybackTest, APauseTheEngineTookBeforeTheCommandReadItStillReachesTheClock) {
    playback.play_items(tracks(1, 30), 0, false);
    // Well into the track, so that its start has been told and the runs have nothing else to tell.
    tick_until([&] {
        return playback_clock.state() == static_cast<int>(PlaybackState::Playing) &&
               playback_clock.position() > 1;
    });
    // Goes straight to the engine, past the controller, so that the engine is paused before the
    // controller has asked for it.
    engine.send(command::Pause{});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits without ticking, because a tick would notice the change itself and the case under test
    // would not arise.
    while (engine.status().state != PlaybackState::Paused) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the engine never paused";
        std::this_thread::sleep_for(2ms);
    }
    // The status read while sending already says Paused. The next ticks then compare Paused with
    // Paused, and the clock must be told all the same.
    playback.pause();
    EXPECT_EQ(playback.status().state, PlaybackState::Paused);
    tick_until([&] { return playback_clock.state() == static_cast<int>(PlaybackState::Paused); });
}

TEST(PreviewStart, APreviewStartsInsideTheTrackAndNeverInItsLastSeconds) {
    struct Case {
        std::optional<std::uint32_t> duration_secs;
        std::uint8_t pct;
        double start_secs;
    };
    // 35 percent of 600 is 210. At 100 seconds, 5 percent is raised to 10 and 95 percent is
    // lowered to 85, which leaves 15 to hear. An unknown length gives 63, which is 35 percent of
    // 180. Very short tracks start near the beginning: 1 second into 5, and 0 into 2.
    for (const Case& c : {Case{600, 35, 210}, Case{5, 35, 1}, Case{std::nullopt, 35, 63}, Case{100, 5, 10},
                          Case{100, 95, 85}, Case{2, 35, 0}}) {
        EXPECT_DOUBLE_EQ(preview_start_secs(c.duration_secs, c.pct), c.start_secs)
            << c.duration_secs.value_or(0) << " s at " << int(c.pct) << " %";
    }
}

TEST_F(PlaybackTest, APreviewIsHeardWithoutReportsAndReturnsToWhereTheFirstOneBegan) {
    auto items = with_durations(tracks(3, 30), 30);
    const QueueItem first_preview = items[1];
    const QueueItem second_preview = items[2];
    // Only t0 stays in the queue. The two previewed tracks come from outside it, and the queue
    // must still hold one entry at the end.
    items.resize(1);
    playback.play_items(items, 0, false);
    tick_until([&] { return playback.status().state == PlaybackState::Playing && !now_playing.empty(); });
    playback.start_preview(first_preview);
    EXPECT_EQ(notices.toast_text(), "Previewing Track 1 (Esc to return)");
    const double return_to = playback.preview()->return_position_secs;
    // A preview started during another replaces the track but keeps the first one's return
    // position; otherwise the return would lead into the earlier preview.
    playback.start_preview(second_preview);
    EXPECT_EQ(playback.preview()->return_position_secs, return_to);
    EXPECT_EQ(playback.playing_item()->track_id, "t2");
    tick_until([&] { return playback.status().track_id == "t2" && playback.status().position_secs > 11; });
    EXPECT_THAT(now_playing, testing::ElementsAre("t0")) << "a preview is no play";

    playback.end_preview(false);
    EXPECT_EQ(notices.toast_text(), "Resumed previous track");
    tick_until([&] { return playback.status().track_id == "t0"; });
    // t0 may have played on for a while before the position is read, so 3 seconds of difference
    // are allowed.
    EXPECT_NEAR(playback.status().position_secs, return_to, 3.0);
    EXPECT_EQ(playback.queue().items.size(), 1U) << "the queue is not touched";
    EXPECT_THAT(heard_ids(), testing::ElementsAre("t0"));
}

TEST_F(PlaybackTest, APreviewThatRunsOutWaitsAndReturningToNothingStops) {
    const auto items = with_durations(tracks(1, 4), 4);
    playback.start_preview(items[0]);
    // Stopped before it starts, too: first see it play.
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    tick_until([&] { return playback.status().state == PlaybackState::Stopped; });
    playback.tick(++runs);
    // Running out does not end a preview. It waits for end_preview, and no next track is started.
    EXPECT_TRUE(playback.previewing());
    EXPECT_THAT(now_playing, testing::IsEmpty());
    EXPECT_THAT(submissions, testing::IsEmpty());
    notices.show_toast("before");
    // No queue entry was playing before the preview, so there is nothing to resume: the player
    // stays stopped and the earlier toast remains.
    playback.end_preview(false);
    EXPECT_FALSE(playback.previewing());
    EXPECT_EQ(notices.toast_text(), "before") << "no toast";
    EXPECT_EQ(playback.status().state, PlaybackState::Stopped);
}

TEST_F(PlaybackTest, AKeptPreviewBecomesTheCurrentEntryAndIsReported) {
    auto items = with_durations(tracks(2, 30), 30);
    // A queue whose last track ended: entries, and nothing current.
    PlayQueue finished;
    finished.items = {items[0]};
    Playback kept{clock, notices, saver, preferences, engine, playback_clock, finished};
    // The fixture listens only to its own controller, so this one needs a connection of its own to
    // fill the same lists.
    QObject::connect(&kept, &Playback::scrobble_wanted, [this](const QString& id, bool submission) {
        (submission ? submissions : now_playing).push_back(id.toStdString());
    });
    // The files were written by the call to tracks above, but only the fixture's controller was
    // told of them.
    kept.set_kept_files({{"t1", home / "t1.flac"}});
    kept.start_preview(items[1]);
    // Names the controller to tick, so that the engine's events reach this one and not the
    // fixture's.
    tick_until([&] { return kept.status().state == PlaybackState::Playing; }, &kept);
    kept.end_preview(true);
    EXPECT_EQ(notices.toast_text(), "Playing Track 1");
    ASSERT_TRUE(kept.queue().current);
    EXPECT_EQ(kept.queue().items[*kept.queue().current].track_id, "t1");
    // The report goes out only when the preview is kept, and names the kept track alone.
    EXPECT_THAT(now_playing, testing::ElementsAre("t1"));

    // With an empty queue the kept track is the whole queue.
    PlayQueue empty;
    Playback alone{clock, notices, saver, preferences, engine, playback_clock, empty};
    alone.set_kept_files({{"t0", home / "t0.flac"}});
    alone.start_preview(items[0]);
    // No tick is needed: end_preview itself puts the track into the queue and makes it current.
    alone.end_preview(true);
    ASSERT_EQ(alone.queue().items.size(), 1U);
    EXPECT_EQ(alone.queue().current, 0U);
}

TEST_F(PlaybackTest, ReleasingTheSeekButtonSeeksOnceAndAVolumeDragIsSaved) {
    playback.play_items(tracks(1, 8), 0, false);
    tick_until([&] { return playback.status().state == PlaybackState::Playing; });
    playback.mark_seek_drag();
    // The drag goes from 2 to 6 seconds of 8 on the clock alone, and the engine hears nothing of
    // it yet.
    playback_clock.begin_seek_drag(SeekSurface::Bar, 8, 0.25F);
    playback_clock.drag_seek_to(8, 0.75F);
    EXPECT_LT(playback.status().position_secs, 6) << "the drag itself seeks nothing";
    // Ends the drag and sends its seek. The status shows 6 at once, before the engine has got
    // there.
    playback.apply_clock_requests();
    EXPECT_DOUBLE_EQ(playback.status().position_secs, 6);
    tick_until([&] { return playback.status().position_secs >= 6; });
    // A second call finds no drag to finish, so the seek is not sent again and nothing is left
    // pending.
    playback.apply_clock_requests();
    EXPECT_EQ(playback_clock.pending_seek(), std::nullopt);

    playback.mark_volume_drag();
    playback.set_volume(0.25F);
    // The end of a volume drag saves at once: the manual clock is not advanced here, whereas a
    // plain change of volume has to wait for its delay.
    playback.apply_clock_requests();
    runner.wait_for_idle();
    EXPECT_EQ(load_queue(queue_json_path(), 1).volume, 0.25F);
}

}  // namespace
}  // namespace vantor
