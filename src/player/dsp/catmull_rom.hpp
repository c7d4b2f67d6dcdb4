#pragma once

#include <array>

namespace vantor {

/// The 4-point Catmull-Rom spline between p1 and p2 at t in 0..1.
inline float catmull_rom(const std::array<float, 4>& p, float t) {
    const auto [p0, p1, p2, p3] = p;
    return p1 + t * (0.5F * (p2 - p0) +
                     t * (p0 - 2.5F * p1 + 2 * p2 - 0.5F * p3 + t * (1.5F * (p1 - p2) + 0.5F * (p3 - p0))));
}

/// Shifts one channel's taps left and appends `sample`; the first push fills all four.
inline void push_tap(std::array<float, 4>& taps, float sample, bool first) {
    if (first) {
        taps.fill(sample);
        return;
    }
    taps = {taps[1], taps[2], taps[3], sample};
}

}  // namespace vantor
