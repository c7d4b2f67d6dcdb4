/*
 * Pure functions that turn a sleep timer's remaining seconds into the pill's text and a fading
 * volume.
 */
#include "app/sleep_timer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantor {

std::string sleep_label(float remaining_secs) {
    const auto seconds = static_cast<std::uint64_t>(std::max(0.0F, std::ceil(remaining_secs)));
    if (seconds <= 59) return fmt::format("{}s", seconds);
    // 59.2 s was rounded up to 60 and shows 1m; 61 gives 120 / 60, 2m.
    return fmt::format("{}m", (seconds + 59) / 60);
}

float faded_volume(float remaining_secs, float volume, float fade_secs) {
    const float faded = std::max(remaining_secs, 0.0F) / fade_secs * volume;
    return std::isnan(faded) ? 1.0F : std::clamp(faded, 0.0F, 1.0F);
}

}  // namespace vantor
