/*
 * Plays a track from a local demo server, empties the stream folder while the download is in use,
 * and checks that playback carries on. A second thread stands in for the sound card and keeps
 * rendering, while the test thread ticks the view, clicks the page and reads the position.
 */
#include "app/queue_entry.hpp"
#include "player/source/stream_file.hpp"
#include "settings_fixture.hpp"
#include "support/server/standin.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The storage rows while music streams from the server.

namespace vantor::test {
namespace {

TEST(Storage, CleaningTheStreamFilesDuringAStreamDoesNotInterruptTheSound) {
    TempHome demo;
    StandIn server({"--demo", demo.path() / "demo", "--demo-albums", "3"});
    SettingsFixture app;
    app.start(server.url());
    VantorView& view = app.view();
    ASSERT_TRUE(app.wait_for([&] { return !view.library().library()->tracks.tracks.empty(); }));
    const Track& track = view.library().library()->tracks.tracks.front();
    view.playback().play_items({queue_item_from_entry(view.library().library()->library, track)}, 0, false);

    std::atomic<bool> stop = false;
    // Rendering on its own thread keeps the sound being drawn while the test thread is busy with
    // clicks and waits.
    std::thread card([&] {
        while (!stop) {
            app.device->render(480);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto position = [&] {
        // Ticks before reading, so that the status is up to date on every poll.
        view.tick();
        return view.playback().status().position_secs;
    };
    ASSERT_TRUE(app.wait_for([&] { return position() > 0.5; }));
    app.open_settings();
    // Makes sure there is a file to remove, or the click would prove nothing.
    ASSERT_TRUE(app.wait_for([&] { return view.settings_tasks().stream_stats().files > 0; }))
        << "the row counts the download under way";

    app.click("set-clear-stream");
    ASSERT_TRUE(app.wait_for([&] { return !view.settings_tasks().stream_clear_busy(); }));
    EXPECT_EQ(app.text_of("set-clear-stream"), "Clean");
    EXPECT_EQ(view.notices().toast().left(8), "Removed ");
    EXPECT_EQ(app.text_of("set-clear-stream-stats"), "0 files · 0 B");

    const double after = position();
    // A full second beyond the clearing is asked for, so that sound which stops soon after it
    // fails the test.
    EXPECT_TRUE(app.wait_for([&] { return position() > after + 1.0; })) << "the sound goes on";
    EXPECT_EQ(view.playback().status().state, PlaybackState::Playing);
    EXPECT_FALSE(view.playback().status().error.has_value());
    // Set before the join, which waits until the loop has seen it.
    stop = true;
    card.join();
}

}  // namespace
}  // namespace vantor::test
