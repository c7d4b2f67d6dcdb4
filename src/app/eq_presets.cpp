/*
 * Holds the built-in equaliser presets and recognises them in a user's settings by value, as the
 * settings store no preset name. Bands and preamp are compared with a small tolerance, and the
 * first match wins.
 */
#include "app/eq_presets.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {

// Each preset that boosts a band cuts the preamp by more than its highest boost: Club peaks at 6
// and takes -7.5.
const std::array<EqPreset, 8> eq_presets{{
    {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Warm", {3, 2, 1, 0, 0, 0, -1, -2, -3, -4}, -3.5F},
    {"Club", {6, 5, 4, 2, 0, 0, 0, 1, 2, 3}, -7.5F},
    {"Bass Boost", {7, 6, 5, 3, 1, 0, 0, 0, 0, 0}, -8.5F},
    {"Vocal", {-2, -1, 0, 2, 4, 4, 3, 1, 0, 0}, -5.5F},
    {"Treble", {0, 0, 0, 0, 0, 1, 3, 5, 7, 8}, -9.5F},
    {"Late Night", {-5, -4, -3, -1, 0, 0, 0, 0, -1, -2}},
    {"Vinyl", {4, 3, 2, 1, 0, -1, -2, -2, -3, -5}, -5},
}};

namespace {

bool within(float value, float target, float tolerance) {
    // The limit itself is outside, and NaN matches nothing.
    return std::abs(value - target) < tolerance;
}

constexpr float match_tolerance_db = 0.05F;

bool bands_match(const EqSettings& eq, const EqPreset& preset) {
    return std::ranges::equal(eq.bands_db, preset.bands_db, [](float band, float preset_db) {
        return within(band, preset_db, match_tolerance_db);
    });
}

}  // namespace

std::optional<std::size_t> match_eq_preset(const EqSettings& eq) {
    for (std::size_t i = 0; i < eq_presets.size(); ++i) {
        if (within(eq.preamp_db, eq_presets[i].preamp_db, match_tolerance_db) &&
            bands_match(eq, eq_presets[i]))
            return i;
    }
    return std::nullopt;
}

void adopt_preset_preamp(EqSettings& eq) {
    // Only a preamp left at about 0 is filled in: Warm's bands with 0 get -3.5 and then match as
    // Warm, while a preamp of -2 stays.
    if (!within(eq.preamp_db, 0, match_tolerance_db)) return;
    const auto preset =
        std::ranges::find_if(eq_presets, [&](const EqPreset& p) { return bands_match(eq, p); });
    if (preset != eq_presets.end()) eq.preamp_db = preset->preamp_db;
}

std::string_view eq_summary(const EqSettings& eq) {
    if (!eq.enabled) return "Off";
    if (eq.flat()) return "Flat";
    const auto preset = match_eq_preset(eq);
    return preset ? eq_presets[*preset].name : "Custom";
}

}  // namespace vantor
