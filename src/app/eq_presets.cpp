#include "app/eq_presets.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {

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
    return std::abs(value - target) < tolerance;
}

}  // namespace

std::optional<std::size_t> match_eq_preset(const EqSettings& eq) {
    constexpr float tolerance = 0.05F;
    for (std::size_t i = 0; i < eq_presets.size(); ++i) {
        const auto& bands = eq_presets[i].bands_db;
        if (within(eq.preamp_db, eq_presets[i].preamp_db, tolerance) &&
            std::ranges::equal(eq.bands_db, bands,
                               [&](float band, float preset) { return within(band, preset, tolerance); })) {
            return i;
        }
    }
    return std::nullopt;
}

std::string_view eq_summary(const EqSettings& eq) {
    if (!eq.enabled) return "Off";
    if (eq.flat()) return "Flat";
    const auto preset = match_eq_preset(eq);
    return preset ? eq_presets[*preset].name : "Custom";
}

}  // namespace vantor
