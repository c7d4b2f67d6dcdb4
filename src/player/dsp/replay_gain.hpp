#pragma once

#include "library/track.hpp"

#include <cstdint>
#include <optional>

namespace vantor {

struct GainChoice {
    /// The linear factor to apply.
    float factor = 1.0F;
    /// What the listener is told was applied; absent when nothing is.
    std::optional<float> applied_db;

    friend bool operator==(const GainChoice&, const GainChoice&) = default;
};

/// The ReplayGain factor of a track: the chosen gain plus the preamp (the fallback without tags),
/// kept within -24..+12 dB and below clipping when the peak is known. Mode 0 is off, 2 prefers the
/// track's values, anything else the album's.
GainChoice replaygain_gain(std::uint8_t mode, float preamp_db, float fallback_db, const ReplayGain& tags);

}  // namespace vantor
