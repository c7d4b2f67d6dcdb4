#pragma once

#include <cmath>

namespace vantor {

/// Passes up to 0.92 unchanged and bends what lies above towards 1.0, which it never exceeds.
inline float soft_clip(float x) {
    const float magnitude = std::abs(x);
    if (magnitude <= 0.92F) return x;
    return std::copysign(0.92F + 0.08F * std::tanh((magnitude - 0.92F) / 0.08F), x);
}

}  // namespace vantor
