#include "app/queue_entry.hpp"
#include "bar_fixture.hpp"
#include "support/player/audio_files.hpp"
#include "support/server/standin.hpp"
#include "ui/kit/seek_surface.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

#include <QTest>

#include <gmock/gmock.h>

// The bar while music plays: the demo library of the stand-in server, with files of our own
// making kept on disk where a test needs to know the format.

namespace vantor::test {
namespace {

/// Serves the demo library, made once per run in a folder of its own.
class Playing : public testing::Test {
  protected:
    // The server is started once for the suite and keeps its demo library inside `folder`, so the
    // folder is made first.
    static void SetUpTestSuite() {
        folder = new TempHome;
        server = new StandIn({"--demo", folder->path() / "demo", "--demo-albums", "3"});
    }
    static void TearDownTestSuite() {
        // The server goes before the folder it works in. Each test's own view is gone by now,
        // since it belongs to the test object.
        delete server;
        delete folder;
    }

    /// Signs in and waits for the library; the first track of each album, in album order.
    std::vector<Track> start() {
        VantorView& view = bar.start(server->url());
        // An ASSERT needs a function that returns nothing, so this is an EXPECT; callers check the
        // returned list themselves before they index it.
        EXPECT_TRUE(bar.wait_for([&] { return !view.library().library()->tracks.tracks.empty(); }));
        std::vector<Track> firsts;
        for (const Track& track : view.library().library()->tracks.tracks) {
            // A track is kept only if no earlier one has its album, so the list holds one track
            // per album, in library order.
            if (std::ranges::none_of(firsts, [&](const Track& t) { return t.albumId == track.albumId; })) {
                firsts.push_back(track);
            }
        }
        return firsts;
    }

    QueueItem item_of(const Track& track) {
        // Needs `start` first, as the entry is built from the loaded library.
        return queue_item_from_entry(bar.view->library().library()->library, track);
    }

    // Like `peaks`, this reads the model afresh on each call, which is what lets the waits poll
    // it. Both need a window, so `show` comes first.
    QString text(const char* property) { return bar.model(property).toString(); }
    ui::SharedPeaks peaks() { return bar.model("peaks").value<ui::SharedPeaks>(); }

    static inline TempHome* folder = nullptr;
    static inline StandIn* server = nullptr;
    BarFixture bar;
};

TEST_F(Playing, AtAGaplessChangeTitleCoverLengthFormatAndWaveformAllSwitch) {
    const std::vector<Track> tracks = start();
    ASSERT_GE(tracks.size(), 2U);
    VantorView& view = *bar.view;
    // A stereo track at 44.1 kHz, then a mono one at 48 kHz.
    const Path first = bar.home / "first.flac";
    const Path second = bar.home / "second.flac";
    // The lengths are no whole seconds, and the totals are cut, not rounded: 2.5 s reads 0:02 and
    // 3.2 s reads 0:03. That makes the two tracks differ in length as well as in format.
    encode(sine(330, 2.5), first);
    encode(sine(550, 3.2, 48000, 1), second);
    view.playback().set_kept_files({{std::string(tracks[0].id), first}, {std::string(tracks[1].id), second}});
    QmlView& window = bar.show();
    QQuickItem* canvas = bar.find("np-seek-canvas");
    EXPECT_FALSE(canvas->property("peaks").isValid()) << "a plain line before anything plays";

    view.playback().play_items({item_of(tracks[0]), item_of(tracks[1])}, 0, false);
    // Waveform, cover and format are waited for together because they need not arrive at the same
    // moment.
    ASSERT_TRUE(bar.wait_for([&] {
        return peaks() != nullptr && !text("cover_path").isEmpty() && text("format_line").contains("Stereo");
    }));
    window.settle();
    EXPECT_TRUE(canvas->property("peaks").isValid()) << "the line became the track's waveform";
    EXPECT_EQ(text("title").toStdString(), tracks[0].title);
    EXPECT_EQ(text("total_text"), "0:02");
    EXPECT_THAT(text("format_line").toStdString(), testing::HasSubstr("44.1 kHz"));
    // The first track's cover and waveform are kept so that the next wait can tell new values from
    // leftovers.
    const QString first_cover = text("cover_path");
    const ui::SharedPeaks first_peaks = peaks();
    window.save_screenshot("bar-playing-first");

    ASSERT_TRUE(bar.wait_for([&] { return text("title").toStdString() == tracks[1].title; }));
    // The title may switch before the rest. All the other parts must hold at once, so a cover or
    // waveform left from the first track keeps this waiting.
    ASSERT_TRUE(bar.wait_for([&] {
        return peaks() != nullptr && peaks() != first_peaks && text("cover_path") != first_cover &&
               !text("cover_path").isEmpty() && text("total_text") == "0:03";
    }));
    // Different peaks are not proof enough; this ties them to the second track.
    EXPECT_EQ(view.playback_clock().peaks_track_id(), tracks[1].id);
    EXPECT_THAT(text("format_line").toStdString(), testing::HasSubstr("48.0 kHz · Mono"));
    window.settle();
    EXPECT_EQ(bar.find("np-title")->property("text").toString().toStdString(), tracks[1].title);
}

TEST_F(Playing, PlayAndTheStarActOnWhatPlays) {
    const std::vector<Track> tracks = start();
    ASSERT_FALSE(tracks.empty());
    VantorView& view = *bar.view;
    // Longer than the demo's tracks, which a loaded machine can play to their end before the click.
    const Path file = bar.home / "long.flac";
    // Two minutes long, at a low rate and in mono to keep the file small.
    encode(sine(330, 120, 8000, 1), file);
    view.playback().set_kept_files({{std::string(tracks[0].id), file}});
    view.playback().play_items({item_of(tracks[0])}, 0, false);
    QmlView& window = bar.show();
    // Both the engine and the bar must say it plays before the click: the button toggles, so a
    // click sent too early could do the opposite.
    ASSERT_TRUE(bar.wait_for([&] {
        return bar.model("playing").toBool() && view.playback().status().state == PlaybackState::Playing;
    }));
    window.click("np-play");
    // The bar hears of the pause at the view's next tick, a moment after the engine.
    ASSERT_TRUE(bar.wait_for([&] {
        return view.playback().status().state == PlaybackState::Paused && !bar.model("playing").toBool();
    }));

    // Read first, not assumed, so the test holds whether or not the demo library has this track
    // starred.
    const bool starred = view.edits().track_starred(tracks[0].id);
    window.click("np-star");
    EXPECT_EQ(view.edits().track_starred(tracks[0].id), !starred);
    EXPECT_EQ(bar.model("starred").toBool(), !starred);
    EXPECT_EQ(bar.model("favourite_menu_text").toString(),
              starred ? "Favourite track (F)" : "Remove favourite");
    // A second click must undo the first, and it leaves the star as it was found.
    window.click("np-star");
    EXPECT_EQ(view.edits().track_starred(tracks[0].id), starred);
}

TEST_F(Playing, ScreenshotsInADarkAndALightScheme) {
    const std::vector<Track> tracks = start();
    ASSERT_FALSE(tracks.empty());
    VantorView& view = *bar.view;
    view.playback().play_items({item_of(tracks[0])}, 0, false);
    // Past one second, the played part of the line has some length to show in the pictures.
    ASSERT_TRUE(bar.wait_for([&] {
        return view.playback().status().state == PlaybackState::Playing &&
               view.playback_clock().position() > 1;
    }));
    // Paused, so the position stands still while the pictures are taken. The speed and the sleep
    // timer set next give the bar its two pills.
    view.playback().toggle_play_pause();
    view.playback().set_speed(false, 1.04F);
    view.playback().choose_sleep_timer(30, false);
    for (const ui::ColorScheme scheme : {*ui::scheme_from_index(0), *ui::scheme_from_index(6)}) {
        ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
        QmlView& window = bar.show(1280, 120);
        ASSERT_TRUE(bar.wait_for([&] {
            // Settling inside the condition lets the new window take in the cover between checks.
            window.settle();
            return peaks() != nullptr && bar.find("np-cover")->property("ready").toBool();
        }));
        window.hover("np-seek");
        const std::string name = std::string(ui::scheme_info(scheme).serialised);
        window.save_screenshot("bar-" + name);
        // Whether the panel is open is kept in the view's playback clock, not in the window, so
        // the taller window that follows comes up with it open.
        window.click("np-signal");
        // `show` builds the new window before its assignment drops the old one, so the old one is
        // dropped here first. `window` must not be used after this.
        bar.window_.reset();
        QmlView& tall = bar.show(1280, 520);
        ASSERT_TRUE(bar.wait_for([&] {
            tall.settle();
            return bar.find("np-cover")->property("ready").toBool();
        }));
        tall.save_screenshot("bar-signal-" + name);
        // Closed through the view, or the narrow window and the next scheme would start with the
        // panel open.
        view.playback_clock().close_signal_panel();
        bar.window_.reset();
        // One pixel below the width at which the label, volume and signal button come back.
        QmlView& narrow = bar.show(979, 120);
        ASSERT_TRUE(bar.wait_for([&] {
            narrow.settle();
            return bar.find("np-cover")->property("ready").toBool();
        }));
        narrow.save_screenshot("bar-narrow-" + name);
        bar.window_.reset();
    }
    // The theme is one instance for the whole process, so the first scheme is put back for
    // whatever runs next.
    ui::Theme::instance().apply(*ui::scheme_from_index(0), std::nullopt, std::nullopt);
}

}  // namespace
}  // namespace vantor::test
