/*
 * Tests the clock that the seek bar and its neighbours read, without any engine behind it.
 * start_track sets what should be playing, refresh_from_status feeds in what the engine reports,
 * and the getters combine the two with a drag or hover in progress. The signal counts matter as
 * much as the values, since each signal stands for a redraw.
 */
#include "app/playback_clock.hpp"

#include <QSignalSpy>

#include <gmock/gmock.h>

#include <map>

namespace vantor {
namespace {

// The lookup knows only track "a" and counts its calls. The cache and the counter are declared
// before the clock because its callback reads both.
class ClockTest : public testing::Test {
  protected:
    std::map<std::string, PeaksRecord, std::less<>> cache{{"a", PeaksRecord{{1, 2}, {}, {}, {}}}};
    int lookups = 0;
    PlaybackClock clock{[this](std::string_view id) -> std::optional<PeaksRecord> {
        ++lookups;
        const auto found = cache.find(id);
        return found == cache.end() ? std::nullopt : std::optional(found->second);
    }};
};

// A quarter of 200 seconds is 50, which stays shown although the engine reports 3. The fraction
// 1.5 is held to the end of the track, giving 200. Finishing takes the target away, so a second
// finish yields nothing and the engine's 3 shows again.
TEST_F(ClockTest, ADragShowsItsPositionThroughRefreshesAndEndsInOneSeek) {
    clock.start_track(PlaybackState::Playing, "a", 0, 200);
    clock.begin_seek_drag(SeekSurface::Scrubber, 200, 0.25F);
    PlaybackStatus status;
    status.state = PlaybackState::Playing;
    status.track_id = "a";
    status.position_secs = 3;
    status.duration_secs = 200;
    clock.refresh_from_status(status, {});
    EXPECT_EQ(clock.shown_position(), 50);
    clock.drag_seek_to(200, 1.5F);
    EXPECT_TRUE(clock.drag_on_scrubber());
    EXPECT_EQ(clock.finish_seek_drag(), 200);
    EXPECT_EQ(clock.finish_seek_drag(), std::nullopt);
    EXPECT_EQ(clock.shown_position(), 3);

    // With a length of 0 a fraction gives no position to seek to, so finishing this drag yields
    // nothing.
    clock.begin_seek_drag(SeekSurface::Bar, 0, 0.5F);
    EXPECT_EQ(clock.finish_seek_drag(), std::nullopt);
    clock.set_position(-4);
    EXPECT_EQ(clock.shown_position(), 0);
}

TEST_F(ClockTest, TheTicksOfAPlayingTrackLeaveTheStateAndThePanelQuiet) {
    QSignalSpy changed(&clock, &PlaybackClock::changed);
    QSignalSpy state(&clock, &PlaybackClock::state_changed);
    QSignalSpy panel(&clock, &PlaybackClock::signal_open_changed);
    clock.start_track(PlaybackState::Playing, "a", 0, 100);
    PlaybackStatus status;
    status.state = PlaybackState::Playing;
    status.track_id = "a";
    for (const double position : {0.033, 0.066, 0.1}) {
        status.position_secs = position;
        clock.refresh_from_status(status, {});
    }
    // One signal from the start and one from each of the three refreshes. Only the start changed
    // the state, so that count stays at 1.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(state.count(), 1);
    status.state = PlaybackState::Paused;
    clock.refresh_from_status(status, {});
    EXPECT_EQ(state.count(), 2);

    clock.toggle_signal_panel();
    clock.close_signal_panel();
    clock.close_signal_panel();
    clock.dismiss_signal_panel();
    // The toggle opens the panel and the first close shuts it. The second close and the dismissal
    // find it shut and emit nothing.
    EXPECT_EQ(panel.count(), 2);
    EXPECT_EQ(state.count(), 2);
}

// A restart of the repeated track while the engine still reports the one a hand-over began: the
// bar keeps the repeated track's length and shows no other track's format.
TEST_F(ClockTest, WhatTheEngineSaysOfAnotherTrackIsNotShownForTheOneStarted) {
    PlaybackStatus other;
    other.state = PlaybackState::Playing;
    other.track_id = "b";
    other.position_secs = 0.2;
    other.duration_secs = 321;
    other.source_rate = 96000;
    other.source_bits = 24;
    other.speed = 1.04F;
    clock.refresh_from_status(other, {});
    ASSERT_EQ(clock.duration(), 321);
    clock.start_track(PlaybackState::Playing, "a", 0, 200);
    // The status names "b" while "a" was started, so its length of 321 and its format are ignored.
    // The speed is taken all the same, as it does not depend on the track.
    clock.refresh_from_status(other, {});
    EXPECT_EQ(clock.duration(), 200);
    EXPECT_EQ(clock.shown_rate_hz(), std::nullopt);
    EXPECT_EQ(clock.bits_per_sample(), std::nullopt);
    EXPECT_FLOAT_EQ(clock.speed(), 1.04F);

    PlaybackStatus started = other;
    started.track_id = "a";
    started.duration_secs = 200.5;
    started.source_rate = 44100;
    clock.refresh_from_status(started, {});
    // Once the engine names the started track, its measured length replaces the 200 given at the
    // start.
    EXPECT_EQ(clock.duration(), 200.5);
    EXPECT_EQ(clock.shown_rate_hz(), 44100U);
}

TEST_F(ClockTest, AHoverRedrawsOnlyOnAChangeAndEachSurfaceClearsOnlyItsOwn) {
    QSignalSpy changed(&clock, &PlaybackClock::changed);
    clock.set_hover(SeekSurface::Scrubber, 0.4F);
    clock.set_hover(SeekSurface::Scrubber, 0.4F);
    // The bar had no hover of its own, so clearing it must neither emit nor wipe the scrubber's
    // 0.4.
    clock.set_hover(SeekSurface::Bar, std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clock.hover_on(SeekSurface::Scrubber), 0.4F);
    clock.set_hover(SeekSurface::Scrubber, std::nullopt);
    EXPECT_EQ(clock.hover_on(SeekSurface::Scrubber), std::nullopt);
}

TEST_F(ClockTest, PeaksBelongToTheirTrackAndAreLookedUpOncePerTrack) {
    clock.start_track(PlaybackState::Playing, "a", 0, 100);
    clock.follow_track("a");
    EXPECT_EQ(lookups, 1);
    ASSERT_NE(clock.peaks_for("a"), nullptr);
    EXPECT_EQ(clock.peaks_for("b"), nullptr);

    // Peaks that arrive for a track other than the one followed are refused, so a late result
    // cannot appear under the wrong track.
    EXPECT_FALSE(clock.install_peaks("old", PeaksRecord{}));
    clock.start_track(PlaybackState::Paused, "b", 0, 100);
    EXPECT_EQ(clock.peaks_track_id(), std::nullopt);
    EXPECT_TRUE(clock.install_peaks("b", PeaksRecord{{9}, {}, {}, {}}));
    EXPECT_EQ(clock.peaks_for("b")->overall, std::vector<std::uint8_t>{9});

    clock.clear_peaks();
    clock.follow_track("b");
    // One lookup for "a", one for "b", and a third because clear_peaks also forgets that "b" had
    // been looked up. Following "a" again after its start cost none.
    EXPECT_EQ(lookups, 3);
}

}  // namespace
}  // namespace vantor
