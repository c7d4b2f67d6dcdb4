#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace vantor {

/// Drops the fraction and keeps inside `T`'s range; NaN gives 0. A plain cast is undefined there.
template <std::integral T>
T saturating_cast(double value) {
    using Limits = std::numeric_limits<T>;
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<T>(value);
}

/// `std::clamp`, which lets NaN through, with an answer for it.
template <std::floating_point T>
T clamp_or(T value, T low, T high, T when_nan) {
    return std::isnan(value) ? when_nan : std::clamp(value, low, high);
}

}  // namespace vantor
