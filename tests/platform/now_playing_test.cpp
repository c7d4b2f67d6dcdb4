/*
 * Feeds hand-built track records, or none at all, to the functions behind a status item and the
 * system's now-playing display, and compares the answers outright. The title, the times and the
 * rate are checked for what they do with long, empty or meaningless input, and the clicks and the
 * menu for the command they lead to. A small helper builds a track that plays, and a test then
 * alters the one field it is about. No state passes from one test to the next.
 */
#include "platform/now_playing.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor {
namespace {

// Times and rate stay at the struct's own defaults, so a test that depends on them sets them
// itself.
NowPlayingInfo playing(std::string title, std::string artist, bool favourite = false) {
    return NowPlayingInfo{
        .title = std::move(title), .artist = std::move(artist), .playing = true, .favourite = favourite};
}

TEST(StatusItemTitle, ReadsAsTheListenerExpects) {
    NowPlayingInfo paused = playing("Night Drive", "Kavinsky", true);
    paused.playing = false;
    // The title has 30 characters, the dash with its spaces 3 and the artist 1, which makes 34.
    // With "XY" it is 35 and the Y goes. With the 33-character title the cut falls just after the
    // space before the dash, so that space is dropped too. The play mark and the star aren't
    // counted.
    const std::string thirty_five = "Abcdefghij Abcdefghij Abcdefgh — X";  // 34 scalars once joined
    struct Case {
        std::optional<NowPlayingInfo> info;
        std::string title;
    } cases[] = {
        {std::nullopt, "♪ vantor"},
        {playing("Night Drive", "Kavinsky", true), "▶ Night Drive — Kavinsky ★"},
        {paused, "❚❚ Night Drive — Kavinsky ★"},
        {playing("", "Kavinsky"), "▶ Kavinsky"},
        {playing("Night Drive", ""), "▶ Night Drive"},
        // Exactly 34 characters stand whole; 35 are cut to 34, trailing spaces dropped.
        {playing("Abcdefghij Abcdefghij Abcdefgh", "X"), "▶ " + thirty_five},
        {playing("Abcdefghij Abcdefghij Abcdefgh", "XY", true), "▶ Abcdefghij Abcdefghij Abcdefgh — X… ★"},
        {playing("Abcdefghij Abcdefghij Abcdefghijk", "Z"), "▶ Abcdefghij Abcdefghij Abcdefghijk…"},
        // Characters, not bytes.
        {playing("ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüß", ""), "▶ ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöü…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(status_item_title(c.info), c.title) << (c.info ? c.info->title : "none");
    }
}

TEST(PublishedTimes, CleansWhatTheSystemWouldMisread) {
    // An elapsed time past a known duration is held at the duration, so 250 of 200 becomes 200. A
    // duration of 0 stands for unknown and sets no such limit. Values that are negative, infinite
    // or not a number become 0.
    const double nan = std::nan("");
    struct Case {
        double duration, elapsed, want_duration, want_elapsed;
    } cases[] = {
        {200, 50, 200, 50}, {200, 250, 200, 200},  {0, 50, 0, 50},    {-3, 50, 0, 50},
        {nan, nan, 0, 0},   {INFINITY, 10, 0, 10}, {200, -1, 200, 0},
    };
    for (const Case& c : cases) {
        const PublishedTimes times =
            published_times({.duration_secs = c.duration, .elapsed_secs = c.elapsed});
        EXPECT_EQ(times.duration_secs, c.want_duration) << c.duration << " " << c.elapsed;
        EXPECT_EQ(times.elapsed_secs, c.want_elapsed) << c.duration << " " << c.elapsed;
    }
    NowPlayingInfo info = playing("a", "b");
    info.rate = nan;
    EXPECT_EQ(published_rate(info), 1.0);
    info.rate = 1.05;
    EXPECT_EQ(published_rate(info), 1.05);
    // Pausing wins over the rate: 1.05 is still set, yet 0 is published.
    info.playing = false;
    EXPECT_EQ(published_rate(info), 0.0);
}

TEST(StatusItemClicks, ToggleSkipAndStar) {
    using Kind = RemoteCommand::Kind;
    EXPECT_EQ(status_click_command(StatusClick::Primary, false).kind, Kind::TogglePlayPause);
    // The flag matters here for the primary button: it turns the toggle into a skip.
    EXPECT_EQ(status_click_command(StatusClick::Primary, true).kind, Kind::NextTrack);
    EXPECT_EQ(status_click_command(StatusClick::Secondary, false).kind, Kind::NextTrack);
    EXPECT_EQ(status_click_command(StatusClick::Middle, false).kind, Kind::StarPlayingTrack);
    EXPECT_FALSE(icon_badge_wanted(std::nullopt));
    EXPECT_TRUE(icon_badge_wanted(playing("a", "b")));
}

// Where a desktop opens a menu on the secondary click, it names what the clicks do.
TEST(StatusItemClicks, TheMenuNamesWhatPlaysAndTheClicksCommands) {
    using Kind = RemoteCommand::Kind;
    const auto labels = [](const std::vector<StatusMenuEntry>& entries) {
        std::vector<std::string> shown;
        for (const StatusMenuEntry& entry : entries) shown.push_back(entry.label);
        return shown;
    };
    // With no track there is nothing to star, so the favourite entry is left out.
    EXPECT_THAT(labels(status_menu(std::nullopt)), testing::ElementsAre("♪ vantor", "Play", "Next Track"));
    const auto entries = status_menu(playing("Song", "Artist", true));
    EXPECT_THAT(labels(entries),
                testing::ElementsAre("▶ Song — Artist ★", "Pause", "Next Track", "Remove Favourite"));
    // The heading carries no command, so a caller has to check before using one. The labels follow
    // the state, but Pause still sends the toggle and Remove Favourite the same star command.
    EXPECT_FALSE(entries[0].command);
    EXPECT_EQ(entries[1].command->kind, Kind::TogglePlayPause);
    EXPECT_EQ(entries[2].command->kind, Kind::NextTrack);
    EXPECT_EQ(entries[3].command->kind, Kind::StarPlayingTrack);
}

}  // namespace
}  // namespace vantor
