/*
 * Feeds fixed playback numbers to the helpers behind the transport views and compares the strings,
 * fractions and choices they give. The tests share no state, so they can run in any order. Many
 * inputs sit at the edge of a rule: just beside a threshold, below zero, not a number, or absent.
 * One test sweeps through time instead, to hold clock_seconds() in step with format_clock() and
 * format_total_time().
 */
#include "ui/transport/transport_texts.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor::ui {
namespace {

TEST(TransportTexts, ClockTextsHaveNoHourAndNeverGoNegative) {
    // Minutes run on past 59 and the fraction is cut: 3725.9 s is 62 × 60 + 5.9, so "62:05".
    EXPECT_EQ(format_clock(3725.9), "62:05");
    EXPECT_EQ(format_clock(0), "0:00");
    EXPECT_EQ(format_clock(-4), "0:00");
    EXPECT_EQ(format_clock(std::nan("")), "0:00");
    // Rounding would give "1:00" here, a second before it is reached.
    EXPECT_EQ(format_clock(59.99), "0:59");
}

// The views format their time texts again only when these seconds change, so the two must turn
// together: with a length that is no whole number the remaining time turns between two of the
// elapsed time's seconds, and past the end it stays at nought.
TEST(TransportTexts, TheClockSecondsTurnExactlyWhenTheTimeTextsDo) {
    const auto texts = [](double at, double duration, bool remaining) {
        return format_clock(at) + " " + format_total_time(at, duration, remaining);
    };
    // A broken length, a whole one, and two that give no usable length. The 400 steps of 0.03 s
    // run from -0.5 to 11.5 s, so both ends of the longer tracks are crossed.
    for (const double duration : {10.3, 10.0, 0.0, std::nan("")}) {
        for (const bool remaining : {false, true}) {
            for (int step = 0; step < 400; ++step) {
                const double from = -0.5 + step * 0.03;
                const double to = from + 0.03;
                // Checks both directions: seconds that stay equal while a text changes would leave
                // a stale text, and seconds that change alone would format for nothing.
                EXPECT_EQ(clock_seconds(from, duration, remaining) == clock_seconds(to, duration, remaining),
                          texts(from, duration, remaining) == texts(to, duration, remaining))
                    << "from " << from << " to " << to << " of " << duration
                    << (remaining ? ", remaining" : "");
            }
        }
    }
    EXPECT_NE(clock_seconds(3, 10, false), clock_seconds(3, 10, true))
        << "the other text, in the same second";
}

TEST(TransportTexts, ThePlayedSpanFallsBackToTheEntrysLength) {
    // The second argument is the engine's length, the third the entry's. Not a number counts as no
    // length, so 50 of 200 s gives 0.25.
    const PlayedSpan nan_clock = played_span(50, std::nan(""), 200);
    EXPECT_EQ(nan_clock.duration_secs, 200);
    EXPECT_FLOAT_EQ(nan_clock.played, 0.25F);
    EXPECT_EQ(played_span(50, 0, 200).duration_secs, 200);
    EXPECT_EQ(played_span(50, 100, 200).duration_secs, 100) << "the engine's length wins";
    EXPECT_EQ(played_span(-3, 100, {}).position_secs, 0);
    EXPECT_EQ(played_span(std::nan(""), 100, {}).position_secs, 0);
    EXPECT_EQ(played_span(10, 0, {}).played, 0) << "no length, nothing played";
    // 120 of 100 s gives 1.2, so a caller that needs a fraction up to 1 has to bound it.
    EXPECT_GT(played_span(120, 100, {}).played, 1) << "not bounded here";
}

TEST(TransportTexts, TheEqualiserCountsOnlyWhenOnAndAwayFromFlat) {
    EqSettings eq;
    eq.enabled = true;
    // Half the deviation that counts: 0.00005 dB everywhere is still flat, while 0.0001 dB in
    // either direction on a single band is not.
    eq.preamp_db = 0.00005F;
    eq.bands_db.fill(0.00005F);
    EXPECT_FALSE(eq_active(eq));
    eq.bands_db[9] = -0.0001F;
    EXPECT_TRUE(eq_active(eq));
    eq.enabled = false;
    EXPECT_FALSE(eq_active(eq));
}

TEST(TransportTexts, PillsAndTheVolumeReadAsTheyShould) {
    struct Speed {
        float speed;
        std::optional<std::string> pill;
        std::string readout;
    };
    // The pill and the readout have different thresholds: 1.0008 rounds to +0.1% in the readout
    // but shows no pill yet.
    for (const Speed& row : std::vector<Speed>{{1.0F, std::nullopt, "1.0x"},
                                               {1.0005F, std::nullopt, "1.0x"},
                                               {1.0008F, std::nullopt, "+0.1% ↺"},
                                               {0.84F, "-16.0%", "-16.0% ↺"},
                                               {1.16F, "+16.0%", "+16.0% ↺"},
                                               {1.04F, "+4.0%", "+4.0% ↺"},
                                               {1.025F, "+2.5%", "+2.5% ↺"}}) {
        EXPECT_EQ(speed_pill_text(row.speed), row.pill) << row.speed;
        EXPECT_EQ(speed_readout_text(row.speed), row.readout) << row.speed;
    }
    EXPECT_DOUBLE_EQ(speed_fader_fraction(1.0F), 0.5);
    // Speeds beyond the fader's ends, 0.84 and 1.16, stop at 0 and 1.
    EXPECT_DOUBLE_EQ(speed_fader_fraction(0.8F), 0);
    EXPECT_DOUBLE_EQ(speed_fader_fraction(1.2F), 1);
    EXPECT_FLOAT_EQ(fader_speed(0), 0.84F);
    EXPECT_FLOAT_EQ(fader_speed(1), 1.16F);

    struct Volume {
        float volume;
        VolumeLevel level;
        std::string text;
    };
    // Muted reaches a little above zero, and 0.45 itself is already High. The percentage rounds,
    // so 0.005 reads "1%".
    for (const Volume& row : std::vector<Volume>{{0.0005F, VolumeLevel::Muted, "0%"},
                                                 {0.44F, VolumeLevel::Low, "44%"},
                                                 {0.45F, VolumeLevel::High, "45%"},
                                                 {0.005F, VolumeLevel::Low, "1%"},
                                                 {-1, VolumeLevel::Muted, "0%"}}) {
        EXPECT_EQ(volume_level(row.volume), row.level) << row.volume;
        EXPECT_EQ(volume_percent_text(row.volume), row.text) << row.volume;
    }
    EXPECT_EQ(volume_percent_text(std::nanf("")), "0%");
}

TEST(TransportTexts, TheSignalPanelNamesFormatGainAndTempo) {
    EXPECT_EQ(signal_format_line("flac", 24, 96000, {}, 2), "FLAC · 24-bit · 96.0 kHz · Stereo");
    // The first rate wins over the second, which only fills in when the first is absent, as in the
    // next line. Absent parts leave no gap between the dots.
    EXPECT_EQ(signal_format_line("flac", {}, 44100, 48000, 1), "FLAC · 44.1 kHz · Mono");
    EXPECT_EQ(signal_format_line("mp3", {}, {}, 48000, 6), "MP3 · 48.0 kHz · 6 ch");
    EXPECT_EQ(signal_format_line({}, {}, {}, {}, {}), "AUDIO");

    EXPECT_EQ(replay_gain_text(ReplayGainMode::Off, -6.2F), "Off");
    EXPECT_EQ(replay_gain_text(ReplayGainMode::Album, -6.2F), "Album (-6.2 dB)");
    // A gain of zero is a value and is shown; only an absent one reads "no tag".
    EXPECT_EQ(replay_gain_text(ReplayGainMode::Album, 0.0F), "Album (+0.0 dB)");
    EXPECT_EQ(replay_gain_text(ReplayGainMode::Track, {}), "Track (no tag)");

    // 128 × 1.02 is 130.56, shown to one decimal. A tempo of 0 counts as absent.
    EXPECT_EQ(heard_bpm_text(128, 1.02F), "130.6 BPM");
    EXPECT_EQ(heard_bpm_text(120, 1.05F), "126.0 BPM");
    EXPECT_EQ(heard_bpm_text(0, 1.0F), std::nullopt);
    EXPECT_EQ(heard_bpm_text({}, 1.0F), std::nullopt);
}

TEST(TransportTexts, OneSleepChoiceShowsForTheRunningTimer) {
    EXPECT_EQ(selected_sleep_choice({}, {}), 0U);
    EXPECT_EQ(selected_sleep_choice("End", {}), 4U);
    // The label counts down, so the chosen length of 30 decides the index, not the 12 minutes
    // left.
    EXPECT_EQ(selected_sleep_choice("12m", 30), 2U) << "the countdown keeps its choice";
    EXPECT_EQ(selected_sleep_choice("40s", 30), 2U);
    EXPECT_EQ(selected_sleep_choice("60m", 60), 3U);
    // The size of the list, one past its last index, stands for no choice.
    EXPECT_EQ(selected_sleep_choice("45m", 45), std::size(sleep_choices)) << "no choice of that length";
}

}  // namespace
}  // namespace vantor::ui
