#pragma once

#include "base/clock.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vantor {

enum class SleepMode : std::uint8_t { Minutes, EndOfTrack, Off };

struct SleepTimer {
    SleepMode mode = SleepMode::Off;
    std::uint32_t minutes = 0;
    Instant deadline{};
    /// Within the last seconds, while the volume falls.
    bool fading = false;
};

/// The sleep pill for what remains of a minutes timer: "{}s" under a minute, else whole minutes,
/// both rounded up.
std::string sleep_label(float remaining_secs);

/// The volume in the fade of the last `fade_secs`: from the listener's volume down to silence.
float faded_volume(float remaining_secs, float volume, float fade_secs = 5);

}  // namespace vantor
