#pragma once

#include "app/prefs.hpp"

#include <cstdint>

namespace vantor {

/// What a change of the preferences touches beyond the view itself.
namespace prefs_effect {
inline constexpr std::uint64_t replay_gain = 1ULL << 0;
inline constexpr std::uint64_t equaliser = 1ULL << 8;
inline constexpr std::uint64_t output_device = 1ULL << 16;
inline constexpr std::uint64_t prefetch = 1ULL << 24;
inline constexpr std::uint64_t menu_bar = 1ULL << 32;
inline constexpr std::uint64_t theme = 1ULL << 40;
}  // namespace prefs_effect

/// The effects of going from `before` to `after`. Equaliser values compare as floats, so a NaN
/// always counts as a change and 0.0 equals -0.0.
std::uint64_t change_mask(const Prefs& before, const Prefs& after);

/// The other side of the dark/light pair: where the last flip came from when that lies on the
/// other side, else the scheme's own counterpart.
ColorScheme flipped_scheme(ColorScheme scheme, std::optional<ColorScheme> flip_back);

}  // namespace vantor
