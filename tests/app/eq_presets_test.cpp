#include "app/eq_presets.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

EqSettings enabled(std::array<float, eq_band_count> bands, float preamp_db = 0) {
    return {preamp_db, bands, true};
}

TEST(EqPresets, TheSummaryNamesThePresetWithinAHundredthOfAStep) {
    auto bass = eq_presets[3].bands_db;
    auto bass_near = bass;
    bass_near[2] += 0.049F;
    auto bass_off = bass;
    bass_off[2] += 0.05F;
    const std::pair<EqSettings, std::string_view> cases[] = {
        {{0, bass, false}, "Off"},
        {enabled({}), "Flat"},
        {enabled({}, 0.04F), "Flat"},
        {enabled({}, 0.05F), "Custom"},
        {enabled(bass_near), "Bass Boost"},
        {enabled(bass_off), "Custom"},
        {enabled(eq_presets[7].bands_db, -3), "Custom"},
    };
    for (const auto& [eq, summary] : cases) EXPECT_EQ(eq_summary(eq), summary);
    EXPECT_EQ(match_eq_preset({0, eq_presets[6].bands_db, false}), 6U);
}

}  // namespace
}  // namespace vantor
