#include "app/mini_player.hpp"

#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace vantor {
namespace {

TEST(MiniWindowOrigin, StaysInsideTheVisibleArea) {
    const ScreenArea screen{0, 24, 1920, 1056};
    struct Case {
        ScreenArea area;
        std::optional<std::pair<int, int>> wanted;
        std::pair<int, int> origin;
    } cases[] = {
        // The default corner: 24 in from the right and bottom edges.
        {screen, std::nullopt, {1920 - 380 - 24, 24 + 1056 - 112 - 24}},
        {screen, std::pair(300, 400), {300, 400}},
        // Partly outside, after a change of resolution: pulled back in whole.
        {screen, std::pair(1800, 1000), {1920 - 380, 24 + 1056 - 112}},
        {screen, std::pair(-50, 0), {0, 24}},
        // A second display to the left, at negative coordinates.
        {{-1280, 0, 1280, 1024}, std::pair(-1300, 10), {-1280, 10}},
        // Narrower and lower than the window: its left and top edges.
        {{100, 50, 300, 90}, std::nullopt, {100, 50}},
        {{100, 50, 300, 90}, std::pair(500, 500), {100, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mini_window_origin(c.area, c.wanted), c.origin)
            << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height;
    }
}

// A main window that fills the display has its volume, its queue count and its toasts in that
// corner: the mini window opens above them, and a place the user chose stays where it was.
TEST(MiniWindowOrigin, TheDefaultCornerLeavesTheMainWindowsFootClear) {
    const ScreenArea screen{0, 24, 1920, 1056};
    const ScreenArea foot = main_window_foot(screen);
    EXPECT_EQ(foot.y, 24 + 1056 - 150) << "the transport bar and the toast above it";
    EXPECT_EQ(foot.height, 150);
    EXPECT_EQ(mini_window_origin(screen, std::nullopt, foot), std::pair(1920 - 380 - 24, foot.y - 24 - 112));
    EXPECT_EQ(mini_window_origin(screen, std::pair(1500, 950), foot), std::pair(1500, 950));
    // A main window on the left half leaves the corner free.
    EXPECT_EQ(mini_window_origin(screen, std::nullopt, main_window_foot({0, 24, 900, 1056})),
              std::pair(1920 - 380 - 24, 24 + 1056 - 112 - 24));
    // A window shorter than the band keeps all of itself clear.
    EXPECT_EQ(main_window_foot({10, 20, 500, 100}).height, 100);
}

TEST(DisplayKey, IsOneStableUuidPerDisplay) {
    const auto key = display_key("HDMI-1", "Dell Inc.", "U2720Q", "ABC123");
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, display_key("HDMI-1", "Dell Inc.", "U2720Q", "ABC123"));
    EXPECT_EQ(key->size(), 36U);
    EXPECT_EQ(key->at(8), '-');
    EXPECT_EQ(key->at(14), '5');
    EXPECT_EQ(*key, QString::fromStdString(*key).toLower().toStdString());
    // Another serial is another display; parts do not run into each other.
    EXPECT_NE(*key, display_key("HDMI-1", "Dell Inc.", "U2720Q", "ABC124"));
    EXPECT_NE(display_key("ab", "c", "", ""), display_key("a", "bc", "", ""));
    EXPECT_FALSE(display_key("", "", "", ""));
}

TEST(MiniVolumeStep, StaysWithinSilenceAndFullLevel) {
    struct Case {
        float volume;
        bool up;
        float after;
    } cases[] = {{0.5F, true, 0.55F},         {1.0F, true, 1.0F},  {0.98F, true, 1.0F},
                 {0.04F, false, 0.0F},        {0.0F, false, 0.0F}, {std::nanf(""), true, 1.0F},
                 {std::nanf(""), false, 0.0F}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(mini_volume_step(c.volume, c.up), c.after) << c.volume;
}

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class MiniPlayerTest : public testing::Test {
  protected:
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    test::Keychain keychain;
    VantorView view{Platform{clock, std::make_shared<test::FakeAudio>(), keychain}};
    MiniPlayer& mini = view.mini_player();
};

TEST_F(MiniPlayerTest, TwoTogglesBeforeTheOpeningRunsOpenNothing) {
    QSignalSpy opening(&mini, &MiniPlayer::open_wanted);
    mini.toggle();
    mini.toggle();
    QTest::qWait(20);
    EXPECT_EQ(opening.count(), 0);
    EXPECT_EQ(mini.state(), MiniWindowState::Closed);
}

TEST_F(MiniPlayerTest, ClosingWritesItsPlaceAtOnce) {
    QSignalSpy opening(&mini, &MiniPlayer::open_wanted);
    QSignalSpy closing(&mini, &MiniPlayer::close_wanted);
    mini.toggle();
    ASSERT_TRUE(opening.wait(1000));
    mini.opened();
    mini.set_place({"0c5d3a1e-0000-5000-8000-000000000001", 640, 480});
    // Moving alone writes nothing.
    EXPECT_FALSE(load_prefs(prefs_path()).mini_place);
    mini.toggle();
    EXPECT_EQ(load_prefs(prefs_path()).mini_place,
              (MiniPlace{"0c5d3a1e-0000-5000-8000-000000000001", 640, 480}));
    EXPECT_TRUE(closing.wait(1000));
    EXPECT_EQ(mini.state(), MiniWindowState::Closed);

    // Closed by the window manager: the same write.
    mini.toggle();
    ASSERT_TRUE(opening.wait(1000));
    mini.opened();
    mini.set_place({"other", -10, 5});
    mini.closed_elsewhere();
    EXPECT_EQ(load_prefs(prefs_path()).mini_place, (MiniPlace{"other", -10, 5}));
}

TEST_F(MiniPlayerTest, VolumeKeysRememberOnlyAnAudibleLevel) {
    Playback& playback = view.playback();
    playback.set_volume(0.04F);
    playback.slide_volume(0.6F);
    playback.set_volume(0.04F);
    mini.step_volume(false);
    EXPECT_EQ(playback.volume(), 0.0F);
    // Un-muting brings back the level from before the step, not silence.
    playback.toggle_mute();
    EXPECT_FLOAT_EQ(playback.volume(), 0.6F);
}

}  // namespace
}  // namespace vantor
