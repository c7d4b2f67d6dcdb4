#pragma once

#include <cstdint>

// Colour arithmetic in 32-bit floats, on packed 24-bit sRGB values 0xRRGGBB. Pure; safe anywhere.

namespace vantor::ui {

using Rgb = std::uint32_t;

struct Oklch {
    float l = 0;
    float c = 0;
    /// Radians, 0 <= h < 2π.
    float h = 0;
};

Oklch srgb_to_oklch(Rgb colour);

/// Out-of-gamut colours are clipped channel by channel, not mapped.
Rgb oklch_to_srgb(Oklch colour);

/// `t` clamped to 0..1; the ends give the inputs unchanged, and hues meet along the shorter arc.
Rgb oklch_mix(Rgb from, Rgb to, float t);

/// The APCA lightness contrast of text on a background: positive for dark text, negative for light.
float apca_contrast(Rgb text, Rgb background);

/// White or near-black, whichever reads better on `background`; ties go to white.
Rgb text_on(Rgb background);

struct AccentPair {
    Rgb accent = 0;
    Rgb on_accent = 0;
    friend bool operator==(const AccentPair&, const AccentPair&) = default;
};

/// Fits a colour to a background: lightness and chroma kept to a band of their own, then lightness
/// stepped away from the background until the contrast magnitude reaches `target` (at most 26 steps).
AccentPair derive_accent(Oklch colour, Rgb background, bool dark, float target);

}  // namespace vantor::ui
