/*
 * Drives the Saver with a clock moved by hand, two worker threads and a temporary home, and judges
 * it by the files it leaves. A change is armed, fire_due_saves finds it due and a signal asks for
 * the data, which the fixture hands back as a snapshot for a worker to write. Tests therefore wait
 * for the runner to be idle before they read such a file. Quitting takes another path, whose
 * writes are done when flush_on_quit returns.
 */
#include "app/saver.hpp"

#include "library/cache_files.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <latch>

namespace vantor {
namespace {

using namespace std::chrono_literals;
using test::file_bytes;

class SaverTest : public testing::Test {
  protected:
    SaverTest() {
        // The "due" signals go to the saves that run on the workers, the "quit" signals to the
        // direct writes.
        QObject::connect(&saver, &Saver::prefs_save_due, [this] { saver.save_prefs(prefs); });
        QObject::connect(&saver, &Saver::queue_save_due, [this] { saver.save_queue(queue); });
        QObject::connect(&saver, &Saver::quit_queue_wanted, [this] { saver.write_queue_now(queue); });
        QObject::connect(&saver, &Saver::quit_prefs_wanted, [this] { saver.write_prefs_now(prefs); });
    }

    /// Ticks every 200 ms for `span`, counting the writes of `prefs.json`.
    int ticks_writing_prefs(std::chrono::milliseconds span) {
        int writes = 0;
        for (auto passed = 0ms; passed < span; passed += 200ms) {
            clock.advance(200ms);
            // Writes are told by changed bytes, so writing the same text twice would go unnoticed.
            const std::string before = file_bytes(paths.prefs);
            saver.fire_due_saves();
            runner.wait_for_idle();
            writes += file_bytes(paths.prefs) != before ? 1 : 0;
        }
        return writes;
    }

    static Track track(std::string id, std::optional<std::string> starred) {
        Track made;
        made.id = std::move(id);
        made.set_starred(starred);
        return made;
    }

    // Members are built in this order: the temporary home stands before the standard paths are
    // taken, and the clock and runner exist before the saver that uses them.
    test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner{2};
    SavePaths paths = SavePaths::standard();
    Saver saver{clock, runner, paths};
    Prefs prefs;
    PlayQueue queue;
};

TEST_F(SaverTest, ABurstOfChangesIsWrittenOnceHalfASecondAfterTheLast) {
    for (const auto density : {Density::Compact, Density::Spacious, Density::Normal}) {
        prefs.density = density;
        // Gives each round a text of its own, which the counter needs to notice a write.
        prefs.seek_step_secs += 1;
        saver.arm(Debounced::Prefs);
        EXPECT_EQ(ticks_writing_prefs(200ms), 0);
    }
    // The last arming is at 400 ms, so the save is due at 900 ms. The third round ended at 600 ms;
    // the ticks here fall at 800 and 1000 ms, and the second one writes. Had the first arming
    // counted, the write would have come at 600 ms.
    EXPECT_EQ(ticks_writing_prefs(400ms), 1);
    EXPECT_EQ(load_prefs(paths.prefs), prefs);
    EXPECT_FALSE(saver.armed(Debounced::Prefs));
}

TEST_F(SaverTest, TheNewestSnapshotWinsEvenWhenAnOlderWriteIsStillWaiting) {
    std::latch release(1);
    // One blocker for each of the two workers, so both saves below are still waiting when the
    // newer one is asked for.
    runner.run([&] { release.wait(); });
    runner.run([&] { release.wait(); });
    queue.volume = 0.25F;
    saver.save_queue(queue);
    queue.volume = 0.75F;
    saver.save_queue(queue);
    release.count_down();
    runner.wait_for_idle();
    EXPECT_EQ(load_queue(paths.queue, 1).volume, 0.75F);
}

TEST_F(SaverTest, TheTracksCacheTakesItsFavouritesFromTheSetAndSkipsAnEmptyList) {
    saver.save_tracks({}, {}, CancelFlag());
    runner.wait_for_idle();
    // No file at all: an empty track list is not written.
    EXPECT_EQ(file_bytes(paths.tracks), "");

    saver.save_tracks({track("a", std::nullopt), track("b", "2024-01-01T00:00:00Z"), track("c", "x")},
                      {"a", "c"}, CancelFlag());
    runner.wait_for_idle();
    const auto tracks = load_tracks_cache(paths.tracks);
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 3U);
    // "a" is in the set without a time of its own and gets an empty one, "b" is not in the set and
    // loses its star, and "c" keeps its time.
    EXPECT_EQ((*tracks)[0].starred(), "");
    EXPECT_EQ((*tracks)[1].starred(), std::nullopt);
    EXPECT_EQ((*tracks)[2].starred(), "x");
}

TEST_F(SaverTest, ASwitchOrACancelledSyncVoidsTheCacheSavesAlreadyAsked) {
    std::latch release(1);
    runner.run([&] { release.wait(); });
    runner.run([&] { release.wait(); });
    CancelFlag sync;
    // This flag is never cancelled, so void_cache_saves alone has to stop the album save.
    saver.save_library({Album{}}, CancelFlag());
    saver.save_tracks({track("a", std::nullopt)}, {}, sync);
    saver.arm(Debounced::Tracks);
    saver.void_cache_saves();
    sync.cancel();
    release.count_down();
    runner.wait_for_idle();
    EXPECT_THAT(test::file_names(paths.library.parent_path()), testing::IsEmpty());
    EXPECT_FALSE(saver.armed(Debounced::Tracks));

    // Voiding reaches only what was asked before it. An empty album list is written, unlike an
    // empty track list.
    saver.save_library({}, CancelFlag());
    runner.wait_for_idle();
    EXPECT_EQ(load_library_cache(paths.library), std::vector<Album>{});
}

TEST_F(SaverTest, QuitWritesThePendingPreferencesAndTheQueueButNothingElse) {
    saver.flush_on_quit();
    // Nothing was armed, so the preferences are left out, while the queue is written regardless.
    EXPECT_EQ(file_bytes(paths.prefs), "");
    EXPECT_NE(file_bytes(paths.queue), "");

    prefs.scheme = ColorScheme::Dracula;
    queue.items.push_back(QueueItem{.track_id = "t1", .title = "One"});
    queue.current = 0;
    queue.position_secs = 61.5;
    saver.arm(Debounced::Prefs);
    saver.flush_on_quit();
    EXPECT_EQ(load_prefs(paths.prefs).scheme, ColorScheme::Dracula);
    EXPECT_EQ(load_queue(paths.queue, 1).position_secs, 61.5);

    std::filesystem::remove(paths.prefs);
    // An open mini player is reason enough to write the preferences, though nothing was armed
    // again.
    saver.set_mini_player_open(true);
    saver.flush_on_quit();
    EXPECT_NE(file_bytes(paths.prefs), "");
}

}  // namespace
}  // namespace vantor
