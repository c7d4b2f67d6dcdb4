/*
 * Saves a picture of the listening page for each mix of four tabs, two colour schemes and two
 * window sizes, sixteen in all, while a track with synced lyrics plays. The test itself only waits
 * for the right state before each picture and compares no image.
 */
#include "listening_fixture.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

namespace vantor::test {
namespace {

class Screenshots : public ListeningTest {};

// Every tab, dark and light, in a small and a large window, for a person to look at.
TEST_F(Screenshots, EachTabInBothPolaritiesAndTwoSizes) {
    const auto& tracks = start();
    ASSERT_GE(tracks.size(), 3U);
    server->answer_subsonic(
        "/rest/getLyricsBySongId",
        R"({"status":"ok","lyricsList":{"structuredLyrics":[{"synced":true,"line":[)"
        R"({"start":0,"value":"Under the sodium lights"},{"start":1500,"value":"we drove until the morning"},)"
        R"({"start":3000,"value":"and the radio kept on"},{"start":4500,"value":"playing our song"}]}]}})");
    play({tracks[0], tracks[1], tracks[2]}, 30);
    // The second lyric line starts at 1500 ms, so at 1.6 s the lyrics pictures show a line past
    // the first.
    ASSERT_TRUE(wait_for([&] { return fixture.view->playback_clock().position() >= 1.6; }));
    for (const auto& [width, height, size] :
         {std::tuple(760, 640, "small"), std::tuple(1440, 960, "large")}) {
        show(width, height);
        for (const auto& [scheme, polarity] : {std::pair(0, "dark"), std::pair(6, "light")}) {
            ui::Theme::instance().apply(*ui::scheme_from_index(scheme), std::nullopt, std::nullopt);
            for (const auto& [tab, name] : {std::pair(0, "album"), std::pair(1, "upnext"),
                                            std::pair(2, "lyrics"), std::pair(3, "details")}) {
                fixture.view->navigator().set_listening_tab(tab);
                // Only the lyrics tab has something to wait for; the other three pass at once.
                ASSERT_TRUE(wait_for([&] { return tab != 2 || model("lyrics_state").toInt() == 2; }));
                window->settle();
                window->settle();
                window->save_screenshot(fmt::format("listening-{}-{}-{}", name, polarity, size));
            }
        }
    }
    // The theme is one shared instance, so scheme 0 is put back for later tests.
    ui::Theme::instance().apply(*ui::scheme_from_index(0), std::nullopt, std::nullopt);
}

}  // namespace
}  // namespace vantor::test
