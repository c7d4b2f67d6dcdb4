/*
 * Checks the preset table against the filters that DesignedEq really designs, then the names given
 * to settings. The first test computes each preset's frequency response from the filter
 * coefficients; the second probes how far a setting may stray and keep its name.
 */
#include "app/eq_presets.hpp"

#include "player/dsp/equalizer.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vantor {
namespace {

EqSettings enabled(std::array<float, eq_band_count> bands, float preamp_db = 0) {
    return {preamp_db, bands, true};
}

/// The loudest the curve of `eq` makes any frequency, in dB, at 48 kHz and 96 kHz.
float peak_gain_db(const EqSettings& eq) {
    float peak = -100;
    for (const std::uint32_t rate : {48000U, 96000U}) {
        DesignedEq designed;
        designed.design(eq, rate);
        const float preamp = std::pow(10.0F, eq.preamp_db / 20.0F);
        // Steps of half a percent space the points evenly by pitch. The sweep stops just short of
        // half the sample rate, the highest frequency the filters can represent.
        for (double hz = 15; hz < 0.49 * rate; hz *= 1.005) {
            const double w = 2 * std::numbers::pi * hz / rate;
            // This z is already the inverse power, e^(-jw), so the coefficients below multiply z
            // and z * z directly.
            const std::complex<double> z = std::polar(1.0, -w);
            std::complex<double> response = preamp;
            for (const EqBand& band : designed.bands()) {
                if (!band.active) continue;
                const double b0 = band.b0, b1 = band.b1, b2 = band.b2, a1 = band.a1, a2 = band.a2;
                // The bands run in series, so their responses multiply. The leading 1.0 means the
                // coefficients are already divided by a0.
                response *= (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
            }
            peak = std::max(peak, static_cast<float>(20 * std::log10(std::abs(response))));
        }
    }
    return peak;
}

// Each preset keeps its shape and lowers the pre-amplification with it: no frequency comes out
// louder than it went in, so a master at full scale never reaches the soft clipper.
TEST(EqPresets, NoPresetLiftsAnyFrequencyAboveFullScale) {
    for (const EqPreset& preset : eq_presets) {
        const EqSettings eq = enabled(preset.bands_db, preset.preamp_db);
        // A quarter of a decibel is allowed over full scale. The lower bound catches a preset
        // whose pre-amplification cuts more than its shape needs.
        EXPECT_LE(peak_gain_db(eq), 0.25F) << preset.name;
        EXPECT_GE(peak_gain_db(eq), -1.0F) << preset.name << " is no quieter than it must be";
        EXPECT_EQ(eq_summary(eq), preset.name);
    }
    EXPECT_EQ(eq_summary(enabled(eq_presets[3].bands_db)), "Custom") << "Bass Boost without its headroom";
}

TEST(EqPresets, TheSummaryNamesThePresetWithinAHundredthOfAStep) {
    auto bass = eq_presets[3].bands_db;
    auto bass_near = bass;
    bass_near[2] += 0.049F;
    auto bass_off = bass;
    bass_off[2] += 0.05F;
    // Differences below 0.05 dB are ignored, for bands and pre-amplification alike: 0.04 is still
    // Flat and 0.05 is Custom. Being switched off comes before any match.
    const std::pair<EqSettings, std::string_view> cases[] = {
        {{0, bass, false}, "Off"},
        {enabled({}), "Flat"},
        {enabled({}, 0.04F), "Flat"},
        {enabled({}, 0.05F), "Custom"},
        {enabled(bass_near, eq_presets[3].preamp_db + 0.04F), "Bass Boost"},
        {enabled(bass_off, eq_presets[3].preamp_db), "Custom"},
        {enabled(eq_presets[7].bands_db, -3), "Custom"},
    };
    for (const auto& [eq, summary] : cases) EXPECT_EQ(eq_summary(eq), summary);
    // Matching ignores the off switch, though the summary of such a setting reads "Off".
    EXPECT_EQ(match_eq_preset({0, eq_presets[6].bands_db, false}), 6U);
}

}  // namespace
}  // namespace vantor
