/*
 * Settles a track's gain in decibels first, from its tags or the fallback, then turns it into a
 * linear factor that a known peak may still lower.
 */
#include "player/dsp/replay_gain.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

// std::clamp lets NaN through, so the settings pass here before they are clamped.
float finite_or_zero(float value) {
    return std::isfinite(value) ? value : 0.0F;
}

}  // namespace

GainChoice replaygain_gain(std::uint8_t mode, float preamp_db, float fallback_db, const ReplayGain& tags) {
    if (mode == 0) return {};
    const bool prefer_track = mode == 2;
    const auto either = [](const std::optional<float>& first, const std::optional<float>& second) {
        return first ? first : second;
    };
    const auto gain =
        prefer_track ? either(tags.trackGain, tags.albumGain) : either(tags.albumGain, tags.trackGain);
    const auto peak =
        prefer_track ? either(tags.trackPeak, tags.albumPeak) : either(tags.albumPeak, tags.trackPeak);

    float total_db = 0;
    if (gain && std::isfinite(*gain)) {
        total_db = std::clamp(finite_or_zero(preamp_db), -6.0F, 6.0F) + *gain;
    } else {
        total_db = std::clamp(finite_or_zero(fallback_db), -12.0F, 0.0F);
        if (std::abs(total_db) < 0.05F) return {};
    }
    total_db = std::clamp(total_db, -24.0F, 12.0F);
    float factor = std::pow(10.0F, total_db / 20.0F);
    // A peak of 1.2 at -1 dB gives 1.2 * 0.891 = 1.07, so the factor drops to 0.977 / 1.2 = 0.814.
    if (peak && std::isfinite(*peak) && *peak > 0.01F && *peak * factor > 0.977F) {
        factor = std::min(0.977F / *peak, factor);
    }
    // Taken from the final factor, so the peak's cut shows; the floor keeps the logarithm finite.
    return {factor, 20.0F * std::log10(std::max(factor, 0.0001F))};
}

}  // namespace vantor
