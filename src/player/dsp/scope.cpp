/*
 * Packs thinned left and right samples into a ring of points, then moves a smoothed correlation
 * using every frame of the block. Mono serves as both sides. The running count is loaded and
 * stored separately, so only one thread may write at a time.
 */
#include "player/dsp/scope.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

// NaN gives 0, since casting it to an integer is undefined. The unsigned 16-bit cast keeps a
// negative right sample out of the left half: 0.5 and -1 pack to 0x3FFF8001.
std::uint32_t to_i16_bits(float x) {
    if (std::isnan(x)) return 0;
    const float scaled = std::clamp(x, -1.0F, 1.0F) * 32767.0F;
    const auto value = static_cast<std::int16_t>(std::clamp(std::trunc(scaled), -32768.0F, 32767.0F));
    return static_cast<std::uint16_t>(value);
}

}  // namespace

void update_scope(ScopeShared& scope, std::span<const float> samples, std::uint32_t channels) {
    const std::size_t frames = samples.size() / channels;
    if (frames == 0) return;
    const std::size_t step = frames > 31 ? frames / 16 : 1;
    const auto left_of = [&](std::size_t f) { return samples[f * channels]; };
    const auto right_of = [&](std::size_t f) { return samples[f * channels + (channels > 1 ? 1 : 0)]; };

    std::uint64_t written = scope.written.load(std::memory_order_relaxed);
    for (std::size_t f = 0; f < frames; f += step) {
        const std::uint32_t point = (to_i16_bits(left_of(f)) << 16) | to_i16_bits(right_of(f));
        scope.points[written % ScopeShared::point_count].store(point, std::memory_order_relaxed);
        ++written;
    }
    // Released after the points, so a reader that acquires the count also sees them.
    scope.written.store(written, std::memory_order_release);

    double sum_ll = 0;
    double sum_rr = 0;
    double sum_lr = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const double l = left_of(f);
        const double r = right_of(f);
        sum_ll += l * l;
        sum_rr += r * r;
        sum_lr += l * r;
    }
    const double d = std::sqrt(sum_ll * sum_rr);
    // Near silence or with a NaN sample this fails and the old value stands.
    if (d > 1e-7) {
        const auto c = static_cast<float>(std::clamp(sum_lr / d, -1.0, 1.0));
        scope.correlation.store(0.28F * c + 0.72F * scope.correlation.load());
    }
}

}  // namespace vantor
