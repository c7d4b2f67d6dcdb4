/*
 * Runs the Settings page against a fake audio device that the tests drive themselves. The first
 * test switches output in mid-track and compares the playback position before and after, while a
 * second thread pulls sound so that the position moves. The second changes the number of devices
 * on offer between connections, and tells from the listed count whether they were read again.
 */
#include "settings_fixture.hpp"
#include "support/player/audio_files.hpp"
#include "support/server/standin.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Choosing another output device on the Settings page while music plays.

namespace vantor::test {
namespace {

TEST(OutputDevice, AnotherDeviceTakesTheSoundAtTheSamePlace) {
    SettingsFixture app;
    app.start();
    const Path file = app.home / "tone.flac";
    encode(sine(440, 30), file);
    app.view().playback().set_kept_files({{"tone", file}});
    QueueItem item;
    item.track_id = "tone";
    app.view().playback().play_items({item}, 0, false);

    // The fake device plays at about real time, as a sound card would.
    std::atomic<bool> stop = false;
    // The loop holds stop and app by reference, so it must be joined before either goes away. The
    // checks made while it runs are EXPECTs, which let the test reach the join: returning with the
    // thread still joinable would end the process.
    std::thread card([&] {
        while (!stop) {
            app.device->render(480);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto position = [&] { return app.view().playback().status().position_secs; };
    app.open_settings();
    // Past one second, a track begun again at 0 would lie well outside the 0.3 allowed below.
    EXPECT_TRUE(app.wait_for([&] {
        app.view().tick();
        return position() > 1.0 && app.find("dev-out-1") != nullptr;
    }));
    EXPECT_EQ(app.device->device_name(), "Fake Speakers");
    EXPECT_EQ(app.text_of("dev-out-1"), "Fake Headphones");

    app.view().tick();
    const double before = position();
    // Taken before the click, so the wait cannot end on the open that began playback.
    const int opens = app.device->opens();
    app.click("dev-out-1");
    EXPECT_TRUE(app.wait_for([&] { return app.device->opens() > opens; }));
    EXPECT_EQ(app.device->device_name(), "Fake Headphones");
    EXPECT_EQ(app.view().preferences().prefs().output_device, "Fake Headphones");
    EXPECT_EQ(app.view().notices().toast(), "Output: Fake Headphones");
    EXPECT_TRUE(app.find("dev-out-1")->property("current").toBool());
    app.view().tick();
    EXPECT_NEAR(position(), before, 0.3) << "the track goes on where it was";
    EXPECT_TRUE(app.wait_for([&] {
        app.view().tick();
        return position() > before + 0.5;
    })) << "and plays on the new device";

    app.click("dev-system-default");
    EXPECT_TRUE(app.wait_for([&] { return app.device->device_name() == "Fake Speakers"; }));
    EXPECT_EQ(app.view().notices().toast(), "Output: System Default");
    stop = true;
    card.join();
}

// Another server lists the devices again while the page is shown; the same account connected
// again, or another server chosen elsewhere, does not.
TEST(OutputDevice, TheListIsReadAgainWhenTheServerChangesUnderTheSettingsPage) {
    const StandIn first;
    const StandIn second;
    SettingsFixture app;
    app.start(first.url());
    app.open_settings();
    ASSERT_TRUE(app.wait_for([&] { return app.find("dev-out-1") != nullptr; }));
    Navigator& navigator = app.view().navigator();
    const auto connect = [&](const StandIn& server) {
        navigator.submit_server_setup(QString::fromStdString(server.url()), "demo", "demo");
        // Without this, a submit that began nothing would pass the wait below at once.
        ASSERT_TRUE(navigator.server_connecting());
        ASSERT_TRUE(app.wait_for([&] { return !navigator.server_connecting(); }));
    };
    const auto listed = [&] { return app.view().settings_tasks().output_devices().size(); };
    // offer(3) gives Fake Speakers, Device 1 and Device 2; a new count each time tells a fresh
    // reading from the old list.
    const auto offer = [&](int count) {
        std::vector<OutputDevice> devices{FakeAudio::device("Fake Speakers", true)};
        for (int i = 1; i < count; ++i)
            devices.push_back(FakeAudio::device(fmt::format("Device {}", i), false));
        app.device->set_devices(std::move(devices));
    };

    offer(3);
    connect(first);
    EXPECT_EQ(app.view().notices().toast(), "Connected — syncing library…");
    // Time for an unwanted reading to show itself, which would raise the count from 2 to 3.
    QTest::qWait(300);
    EXPECT_EQ(listed(), 2U);

    connect(second);
    EXPECT_EQ(app.view().notices().toast(), "Switched server — syncing library…");
    EXPECT_TRUE(app.wait_for([&] { return listed() == 3U; }));
    EXPECT_TRUE(std::holds_alternative<SettingsPage>(navigator.current()));

    // Leaves the Settings page, so the server changes while it is not shown and the count stays at
    // 3, not 4.
    navigator.toggle_settings();
    offer(4);
    connect(first);
    QTest::qWait(300);
    EXPECT_EQ(listed(), 3U);
}

}  // namespace
}  // namespace vantor::test
