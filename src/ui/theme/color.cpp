/*
 * Converts packed sRGB to OKLCH and back, blends colours in that space and measures how well text
 * reads on a background. Colours are decoded to linear light for the OKLCH matrices, while the
 * contrast path has its own power curve and never calls decode(). derive_accent() joins the two
 * halves: it adjusts an OKLCH colour, packs it and measures the packed result, so rounding and
 * clipping are already counted in the contrast. No function keeps state.
 */
#include "ui/theme/color.hpp"

#include <algorithm>
#include <cmath>

namespace vantor::ui {
namespace {

constexpr float two_pi = 6.2831855F;
constexpr float pi = 3.1415927F;

struct Channels {
    float r, g, b;
};

Channels unpack(Rgb colour) {
    // Bits above the lowest 24 are masked off. 0xFF8234 gives r = 1.0, g = 130/255 = 0.51 and b =
    // 52/255 = 0.20.
    return {static_cast<float>((colour >> 16) & 0xFF) / 255.0F,
            static_cast<float>((colour >> 8) & 0xFF) / 255.0F, static_cast<float>(colour & 0xFF) / 255.0F};
}

float decode(float c) {
    return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

std::uint32_t encode(float linear) {
    // The clamp does the clipping and also keeps the result within 0..255, so that oklch_to_srgb()
    // can shift the three channels together without one spilling into the next.
    const float x = std::clamp(linear, 0.0F, 1.0F);
    float c = x <= 0.0031308F ? 12.92F * x : 1.055F * std::pow(x, 1.0F / 2.4F) - 0.055F;
    c = std::max(c, 0.0F);
    return static_cast<std::uint32_t>(std::lround(std::min(c, 1.0F) * 255.0F));
}

float wrap_hue(float h) {
    // fmod keeps the sign of its dividend, hence the second step: 7.0 becomes 0.717, while -1.0
    // stays -1.0 and then becomes 5.283.
    h = std::fmod(h, two_pi);
    return h < 0 ? h + two_pi : h;
}

/// APCA's screen luminance: a plain power curve, with the soft clamp for near-black.
float apca_luminance(Rgb colour) {
    const auto [r, g, b] = unpack(colour);
    float y =
        0.2126729F * std::pow(r, 2.4F) + 0.7151522F * std::pow(g, 2.4F) + 0.0721750F * std::pow(b, 2.4F);
    // Pure black comes out as about 0.0045 instead of 0; the lift shrinks to nothing as y nears
    // 0.022, so the curve has no jump there.
    if (y < 0.022F) y += std::pow(0.022F - y, 1.414F);
    return y;
}

}  // namespace

Oklch srgb_to_oklch(Rgb colour) {
    const auto [sr, sg, sb] = unpack(colour);
    const float r = decode(sr), g = decode(sg), b = decode(sb);
    // Each row of weights sums to 1, so a grey gives three equal roots. Then a and bb land near
    // zero, and the hue of a grey is only rounding noise.
    const float l = std::cbrt(0.4122214708F * r + 0.5363325363F * g + 0.0514459929F * b);
    const float m = std::cbrt(0.2119034982F * r + 0.6806995451F * g + 0.1073969566F * b);
    const float s = std::cbrt(0.0883024619F * r + 0.2817188376F * g + 0.6299787005F * b);
    const float lightness = 0.2104542553F * l + 0.7936177850F * m - 0.0040720468F * s;
    const float a = 1.9779984951F * l - 2.4285922050F * m + 0.4505937099F * s;
    const float bb = 0.0259040371F * l + 0.7827717662F * m - 0.8086757660F * s;
    return {lightness, std::sqrt(a * a + bb * bb), wrap_hue(std::atan2(bb, a))};
}

Rgb oklch_to_srgb(Oklch colour) {
    const float a = colour.c * std::cos(colour.h);
    const float b = colour.c * std::sin(colour.h);
    const float l_ = colour.l + 0.3963377774F * a + 0.2158037573F * b;
    const float m_ = colour.l - 0.1055613458F * a - 0.0638541728F * b;
    const float s_ = colour.l - 0.0894841775F * a - 1.2914855480F * b;
    // Cubing undoes the cube root of srgb_to_oklch(), so it has to come between the two matrices.
    const float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    const float r = 4.0767416621F * l - 3.3077115913F * m + 0.2309699292F * s;
    const float g = -1.2684380046F * l + 2.6097574011F * m - 0.3413193965F * s;
    const float bl = -0.0041960863F * l - 0.7034186147F * m + 1.7076147010F * s;
    return encode(r) << 16 | encode(g) << 8 | encode(bl);
}

Rgb oklch_mix(Rgb from, Rgb to, float t) {
    // NaN would pass through std::clamp, as every comparison with it is false, so it is caught
    // first and counts as 0.
    t = std::isnan(t) ? 0.0F : std::clamp(t, 0.0F, 1.0F);
    if (t == 0.0F) return from;
    if (t == 1.0F) return to;
    const Oklch a = srgb_to_oklch(from);
    const Oklch b = srgb_to_oklch(to);
    // From hue 6.0 to 0.5 the plain difference is -5.5, which becomes +0.783; halfway is then
    // 6.39, wrapped to 0.108, and not 3.25 on the far side.
    float d = b.h - a.h;
    if (d > pi) d -= two_pi;
    if (d < -pi) d += two_pi;
    return oklch_to_srgb({a.l + t * (b.l - a.l), a.c + t * (b.c - a.c), wrap_hue(a.h + t * d)});
}

float apca_contrast(Rgb text, Rgb background) {
    const float y_text = apca_luminance(text);
    const float y_bg = apca_luminance(background);
    if (std::abs(y_bg - y_text) < 0.0005F) return 0;
    if (y_text < y_bg) {
        const float s = (std::pow(y_bg, 0.56F) - std::pow(y_text, 0.57F)) * 1.14F;
        // Faint contrast is cut to 0, so the smallest dark-on-light result above it is 7.3. Black
        // on white gives about 106, white on black about -108; swapping the arguments changes more
        // than the sign.
        return s < 0.1F ? 0.0F : (s - 0.027F) * 100.0F;
    }
    const float s = (std::pow(y_bg, 0.65F) - std::pow(y_text, 0.62F)) * 1.14F;
    return s > -0.1F ? 0.0F : (s + 0.027F) * 100.0F;
}

Rgb text_on(Rgb background) {
    constexpr Rgb white = 0xFFFFFF, ink = 0x0C0C0C;
    return std::abs(apca_contrast(white, background)) >= std::abs(apca_contrast(ink, background)) ? white
                                                                                                  : ink;
}

AccentPair derive_accent(Oklch colour, Rgb background, bool dark, float target) {
    float l = dark ? std::clamp(colour.l, 0.68F, 0.85F) : std::clamp(colour.l, 0.40F, 0.56F);
    float c = std::clamp(colour.c, 0.11F, 0.23F);
    const float h = colour.h;
    // The target is not guaranteed: after the last step the colour is returned as it is. Starting
    // from 0.68 in the dark case, the ninth step reaches 0.896 and is the first to cut chroma.
    // Once lightness sits at its limit, the remaining steps still lower chroma, down to 0.06.
    for (int step = 0; step < 26; ++step) {
        if (std::abs(apca_contrast(oklch_to_srgb({l, c, h}), background)) >= target) break;
        if (dark) {
            l = std::min(l + 0.024F, 0.95F);
            if (l > 0.88F) c = std::max(c * 0.92F, 0.06F);
        } else {
            l = std::max(l - 0.024F, 0.16F);
            if (l < 0.34F) c = std::max(c * 0.92F, 0.06F);
        }
    }
    const Rgb accent = oklch_to_srgb({l, c, h});
    return {accent, text_on(accent)};
}

}  // namespace vantor::ui
