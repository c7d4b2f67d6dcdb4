/*
 * Runs the stages of the playback signal path one at a time on small buffers and compares or
 * measures what comes out. Gain choice, soft clipping and the cells for the controls are checked
 * value by value, while the equaliser and the resampler are also judged on sine waves. The
 * equaliser's memory, the frames a resampler holds back and the scope's correlation carry over
 * from call to call, so the order of calls within a test matters. Each test builds its own
 * objects.
 */
#include "player/dsp/equalizer.hpp"
#include "player/dsp/replay_gain.hpp"
#include "player/dsp/resampler.hpp"
#include "player/dsp/scope.hpp"
#include "player/dsp/soft_clip.hpp"
#include "support/player/audio_files.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

// Turns decibels into a linear factor, not the other way round: -6 gives about 0.501.
float db(float value) {
    return std::pow(10.0F, value / 20.0F);
}

TEST(ReplayGain, ChoosesGainPeakAndFallbackByMode) {
    const ReplayGain album_only{.albumGain = -4, .albumPeak = 0.5F};
    const ReplayGain track_only{.trackGain = 2, .trackPeak = 0.3F};
    const ReplayGain loud{.trackGain = 10, .trackPeak = 0.9F};
    struct Case {
        std::uint8_t mode;
        float preamp;
        float fallback;
        ReplayGain tags;
        float factor;
        // Empty where no gain is applied, which differs from a gain that happens to be small.
        std::optional<float> applied;
    };
    // Mode 0 ignores the tags, and the unknown mode 7 acts like 1. Album mode falls back to track
    // tags: 10 dB plus a preamp of 6 is held at 12, a factor of 3.98, but the peak of 0.9 allows
    // only 0.977 / 0.9 = 1.086. Without a peak the 12 dB stand. A fallback of -0.04 is too small
    // to count.
    const Case cases[] = {
        {0, 0, -3, loud, 1, std::nullopt},
        {2, 0, 0, album_only, db(-4), -4},
        {1, 0, 0, track_only, db(2), 2},
        {7, 0, 0, track_only, db(2), 2},
        {1, 0, -0.04F, {}, 1, std::nullopt},
        {1, 0, -3, {}, db(-3), -3},
        {1, 0, -30, {}, db(-12), -12},
        {2, 6, 0, loud, 0.977F / 0.9F, 20 * std::log10(0.977F / 0.9F)},
        {2, 6, 0, ReplayGain{.trackGain = 10}, db(12), 12},
        {1, NAN, NAN, track_only, db(2), 2},
    };
    for (const Case& c : cases) {
        const GainChoice got = replaygain_gain(c.mode, c.preamp, c.fallback, c.tags);
        EXPECT_NEAR(got.factor, c.factor, 1e-5) << int(c.mode) << " " << c.fallback;
        EXPECT_EQ(got.applied_db.has_value(), c.applied.has_value());
        if (got.applied_db && c.applied) {
            EXPECT_NEAR(*got.applied_db, *c.applied, 1e-3);
        }
    }
}

TEST(EngineCells, TheViewsWritesStayInRange) {
    EngineCells cells;
    // A volume that is not a number means full volume, not silence.
    store_volume(cells, NAN);
    EXPECT_EQ(cells.volume.load(), 1.0F);
    store_volume(cells, 1.5F);
    EXPECT_EQ(cells.volume.load(), 1.0F);
    store_volume(cells, -1);
    EXPECT_EQ(cells.volume.load(), 0.0F);
    store_speed(cells, 2);
    EXPECT_EQ(cells.speed.load(), 1.16F);
    // A large finite speed is held at the upper limit, but an infinite one counts as no speed at
    // all and gives the normal 1.0.
    store_speed(cells, INFINITY);
    EXPECT_EQ(cells.speed.load(), 1.0F);
    store_replay_gain(cells, 2, 9, NAN);
    EXPECT_EQ(cells.replay_gain_preamp_db.load(), 6.0F);
    EXPECT_EQ(cells.replay_gain_fallback_db.load(), 0.0F);
    store_replay_gain(cells, 1, -9, -20);
    EXPECT_EQ(cells.replay_gain_preamp_db.load(), -6.0F);
    EXPECT_EQ(cells.replay_gain_fallback_db.load(), -12.0F);
}

TEST(SoftClip, PassesTheBodyAndNeverExceedsFullScale) {
    const std::vector<float> in = {0.5F, 0.92F, 0.96F, 1.0F, 2.0F, -2.0F, -0.3F};
    std::vector<float> out;
    for (const float x : in) out.push_back(soft_clip(x));
    // Up to 0.92 a sample passes unchanged. Above that the values fit 0.92 + 0.08 × tanh((x -
    // 0.92) / 0.08): for 0.96 the tanh of 0.5 is 0.46212, which gives 0.95697. Negative samples
    // mirror this.
    EXPECT_THAT(out, Pointwise(FloatNear(1e-5F),
                               std::vector<float>{0.5F, 0.92F, 0.95697F, 0.98093F, 1.0F, -1.0F, -0.3F}));
}

/// The gain of a designed equaliser at `hz`, measured on a sine once the filters have settled.
float measured_gain(const EqSettings& settings, double hz, std::uint32_t rate = 44100) {
    DesignedEq eq;
    eq.design(settings, rate);
    EqMemory memory{};
    const test::Pcm tone = test::sine(hz, 1.0, rate, 1, 0.25);
    float peak_in = 0;
    float peak_out = 0;
    for (std::size_t i = 0; i < tone.samples.size(); ++i) {
        const float y = eq.apply(tone.samples[i], memory);
        // The first half still has to go through the filters, as it is what settles their memory;
        // only its peaks are left out.
        if (i < tone.samples.size() / 2) continue;
        peak_in = std::max(peak_in, std::abs(tone.samples[i]));
        peak_out = std::max(peak_out, std::abs(y));
    }
    return 20 * std::log10(peak_out / peak_in);
}

TEST(Equalizer, EachBandLiftsItsOwnFrequency) {
    EqSettings settings{.enabled = true};
    // Band 5 sits at 1000 Hz. The other two tones lie four octaves below and above it, where its
    // skirt has all but died away.
    settings.bands_db[5] = 6;
    EXPECT_NEAR(measured_gain(settings, 1000), 6, 0.05);
    EXPECT_NEAR(measured_gain(settings, 62.5), 0, 0.1);
    EXPECT_NEAR(measured_gain(settings, 16000), 0, 0.1);

    settings.bands_db[5] = -12;
    settings.preamp_db = 3;
    // Band and preamp add up in decibels: -12 + 3 = -9.
    EXPECT_NEAR(measured_gain(settings, 1000), -9, 0.05);
    EXPECT_NEAR(measured_gain(EqSettings{.preamp_db = -6, .enabled = true}, 440), -6, 0.01);
}

TEST(Equalizer, DesignFollowsTheRulesForEdgesAndFlatness) {
    EqSettings settings{.enabled = true};
    EXPECT_FALSE(DesignedEq{}.engaged());
    DesignedEq flat;
    flat.design(settings, 44100);
    // Being enabled isn't enough: with all bands and the preamp at zero there is nothing to apply.
    EXPECT_FALSE(flat.engaged());

    settings.bands_db[9] = 3;
    DesignedEq at_32k;
    at_32k.design(settings, 32000);
    DesignedEq at_44k;
    at_44k.design(settings, 44100);
    // Half of 32000 is 16000 Hz, too low for the top band, which is switched off. At 44100 the
    // half is 22050 and the band runs.
    EXPECT_FALSE(at_32k.bands()[9].active);
    EXPECT_TRUE(at_44k.bands()[9].active);

    settings.bands_db[0] = 40;
    settings.bands_db[1] = NAN;
    const EqSettings clamped = settings.clamped();
    EXPECT_EQ(clamped.bands_db[0], 12);
    EXPECT_EQ(clamped.bands_db[1], 0);
}

// Returns only what this call lets out. Frames the resampler holds back stay inside it for a later
// call.
std::vector<float> convert(Resampler& resampler, const std::vector<float>& in) {
    std::vector<float> out;
    resampler.convert(in, out);
    return out;
}

TEST(Resampler, MapsChannels) {
    Resampler same(44100, 2, 44100, 2);
    // The fifth sample is half a stereo frame and doesn't come out.
    EXPECT_THAT(convert(same, {0.1F, 0.2F, 0.3F, 0.4F, 0.5F}), ElementsAre(0.1F, 0.2F, 0.3F, 0.4F));

    Resampler mono_up(44100, 1, 44100, 2);
    EXPECT_THAT(convert(mono_up, {0.5F, -0.25F}), ElementsAre(0.5F, 0.5F, -0.25F, -0.25F));

    Resampler to_six(48000, 2, 48000, 6);
    EXPECT_THAT(convert(to_six, {0.5F, -0.5F}), ElementsAre(0.5F, -0.5F, 0, 0, 0, 0));

    Resampler to_mono(48000, 2, 48000, 1);
    // Mono is the mean of both sides: (0.5 + 0.25) / 2.
    EXPECT_THAT(convert(to_mono, {0.5F, 0.25F}), ElementsAre(0.375F));

    // 5.1: the fourth channel (LFE) is dropped and the left weights sum to one.
    Resampler down(48000, 6, 48000, 2);
    const float s = 0.70710677F;
    // Front, centre and surround share the left side with weights 1, 0.707 and 0.707, a sum of
    // 2.414. A full front left channel thus gives 0.414, and the centre 0.293 on each side.
    const float sum = 1 + s + s;
    EXPECT_THAT(convert(down, {1, 0, 0, 1, 0, 0}),
                Pointwise(FloatNear(1e-6F), std::vector<float>{1 / sum, 0}));
    EXPECT_THAT(convert(down, {0, 0, 1, 0, 0, 0}),
                Pointwise(FloatNear(1e-6F), std::vector<float>{s / sum, s / sum}));
}

TEST(Resampler, KeepsThePitchAcrossRates) {
    Resampler resampler(48000, 2, 44100, 2);
    // Two frames are too few to let anything out. They are held back, and without the clear they
    // would sound at the start of the tone.
    EXPECT_TRUE(convert(resampler, {0.1F, 0.1F, 0.2F, 0.2F}).empty());
    resampler.clear();

    const test::Pcm tone = test::sine(1000, 1.0, 48000, 2);
    const std::vector<float> out = convert(resampler, tone.samples);
    EXPECT_NEAR(static_cast<double>(out.size()) / 2, 44100, 3);
    EXPECT_NEAR(test::dominant_hz(out, 2, 44100, 1000), 1000, 0.5);
}

TEST(Resampler, LetsOutEveryFrameOfATrackByItsEnd) {
    // Each output frame within the track's length, and none beyond: position j × source rate /
    // output rate below the frames given. The last is the track's last frame, held.
    struct Case {
        std::uint32_t source_rate, output_rate, channels;
        std::size_t frames, heard;
    };
    // The count is frames × output rate / source rate, rounded up: 1000 × 44100 / 48000 = 918.75,
    // so positions 0 to 918 are heard, which makes 919.
    const Case cases[] = {
        {48000, 44100, 2, 1000, 919},  {44100, 48000, 2, 1000, 1089}, {96000, 44100, 2, 1001, 460},
        {22050, 44100, 1, 1000, 2000}, {48000, 44100, 2, 2, 2},       {22050, 44100, 2, 1, 2},
    };
    for (const Case& each : cases) {
        Resampler resampler(each.source_rate, each.channels, each.output_rate, 2);
        std::vector<float> ramp;
        for (std::size_t f = 0; f < each.frames; ++f) {
            // The ramp climbs to exactly 1 at the last frame, so the last output shows whether the
            // end of the track was reached. The tolerance below is two and a half of its steps.
            ramp.insert(ramp.end(), each.channels, static_cast<float>(f + 1) / each.frames);
        }
        std::vector<float> out = convert(resampler, ramp);
        resampler.drain(out);
        EXPECT_EQ(out.size() / 2, each.heard)
            << each.source_rate << " -> " << each.output_rate << ", " << each.frames << " frames";
        EXPECT_NEAR(out.back(), 1.0F, 2.5F / each.frames) << each.frames;
        // Drained, it starts afresh: nothing is let out twice.
        const std::size_t drained = out.size();
        resampler.drain(out);
        EXPECT_EQ(out.size(), drained);
    }
}

TEST(Scope, TracksCorrelation) {
    ScopeShared scope;
    const std::vector<float> silence(64, 0.0F);
    update_scope(scope, silence, 2);
    EXPECT_EQ(scope.correlation.load(), 1.0F);
    // Every second frame becomes a point: 64 samples are 32 frames and so 16 points. Silence
    // leaves the correlation at 1.
    EXPECT_EQ(scope.written.load(), 16U);

    std::vector<float> opposite;
    for (int i = 0; i < 32; ++i) opposite.insert(opposite.end(), {0.5F, -0.5F});
    update_scope(scope, opposite, 2);
    // An update keeps 0.72 of the old value and adds 0.28 of the new: 0.72 × 1 + 0.28 × -1 = 0.44.
    EXPECT_NEAR(scope.correlation.load(), 0.72F - 0.28F, 1e-6);
    // Left fills the upper 16 bits and right the lower, as signed numbers: 0.5 × 32767 is cut to
    // 16383.
    EXPECT_EQ(scope.points[16].load(), (std::uint32_t{16383} << 16) | std::uint16_t(-16383));

    update_scope(scope, std::vector<float>(32, 0.5F), 1);
    EXPECT_GT(scope.correlation.load(), 0.44F);

    // A point that is not a number draws at the centre and leaves the correlation alone.
    const float before = scope.correlation.load();
    update_scope(scope, std::vector<float>{NAN, 0.5F}, 2);
    // The written count runs on while the points are reused in a ring, so the latest is found by
    // the remainder. Left is centred at 0, while right keeps its 16383.
    EXPECT_EQ(scope.points[(scope.written.load() - 1) % ScopeShared::point_count].load(), 16383U);
    EXPECT_EQ(scope.correlation.load(), before);
}

}  // namespace
}  // namespace vantor
