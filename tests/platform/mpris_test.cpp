// The media remote's player as the desktop reads it, without a bus: what it answers is what the
// window shows.

#if defined(__linux__)

#include "platform/linux/mpris.hpp"

#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace vantor::linux_desktop {
namespace {

TEST(Mpris, ThePositionIsTheWindowsAndNeverRunsAheadOfIt) {
    RemoteCommands commands;
    QObject host;
    auto* player = new MprisPlayer(&host, commands);
    NowPlayingInfo info{.track_id = "t", .duration_secs = 200, .elapsed_secs = 6, .playing = true};
    player->publish(info);
    EXPECT_EQ(player->position(), 6'000'000);

    // A stream stalls: the window's position stands though it plays, and so does the one told,
    // however long the wait; then it moves on from there, never back.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    player->follow_position(6);
    EXPECT_EQ(player->position(), 6'000'000);
    player->follow_position(6.25);
    EXPECT_EQ(player->position(), 6'250'000);
    info.elapsed_secs = 6.5;
    player->publish(info);
    EXPECT_EQ(player->position(), 6'500'000);

    // A position past the known end is told as the end.
    player->follow_position(250);
    EXPECT_EQ(player->position(), 200'000'000);
}

}  // namespace
}  // namespace vantor::linux_desktop

#endif
