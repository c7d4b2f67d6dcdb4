#pragma once

#include "player/dsp/equalizer.hpp"

#include <optional>
#include <string_view>

namespace vantor {

struct EqPreset {
    std::string_view name;
    std::array<float, eq_band_count> bands_db;
    /// Lowered by as much as the curve lifts at its peak (the bands overlap, so the peak is above
    /// the highest band), so that a loud master keeps its headroom and never reaches the clipper.
    float preamp_db = 0;
};

/// Flat first.
extern const std::array<EqPreset, 8> eq_presets;

/// The first preset that every band matches within 0.05 dB, with the pre-amplification at 0.
/// Whether the equaliser is on does not matter.
std::optional<std::size_t> match_eq_preset(const EqSettings& eq);

/// Settings stored before the presets lowered their pre-amp hold a preset's bands with the
/// pre-amplification at 0 dB: those take the preset's pre-amp, so that they read as that preset
/// again and keep its headroom. Any other settings are left as they are.
void adopt_preset_preamp(EqSettings& eq);

/// "Off", "Flat", a preset's name or "Custom".
std::string_view eq_summary(const EqSettings& eq);

}  // namespace vantor
