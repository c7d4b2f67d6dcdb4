/*
 * Looks up a scheme's fixed colours and resolves them, with an optional custom or cover accent,
 * into the full set of roles a view reads. Two constant tables are indexed by the scheme's numeric
 * value, and theme_colors() starts from one row of the second. It settles the accent first,
 * because the second accent, the tint and the selection may all depend on it. Nothing is cached,
 * so equal arguments give equal themes.
 */
#include "ui/theme/color_scheme.hpp"

#include <algorithm>
#include <cmath>

namespace vantor::ui {
namespace {

// The position of a row is the numeric value of its scheme, here and in `palettes`. A scheme that
// is added or moved needs the same position in both tables, with scheme_count to match.
constexpr std::array<SchemeInfo, scheme_count> infos = {{
    {"Plain Dark", "plaindark", "Neutral dark · your accent"},
    {"Monokai", "monokai", "Sublime Text classic"},
    {"Dracula", "dracula", "Dark purple · pink & violet"},
    {"Nord", "nord", "Arctic polar night · frost"},
    {"Gruvbox Dark", "gruvboxdark", "Retro warm charcoal · orange"},
    {"Solarized Dark", "solarizeddark", "Precision deep teal · blue"},
    {"Plain Light", "plainlight", "Neutral gray · your accent"},
    {"Gruvbox Light", "gruvboxlight", "Retro warm cream · rust"},
    {"Solarized Light", "solarizedlight", "Precision warm parchment · blue"},
}};

// The columns follow the field order of SchemeColors, from background to second. The rows with
// std::nullopt are the two Plain schemes, whose second accent theme_colors() works out from
// whichever accent is in force.
constexpr std::array<SchemeColors, scheme_count> palettes = {{
    {0x141414, 0x1B1B1B, 0x232323, 0x282828, 0x333333, 0xE8E8E8, 0x9E9E9E, 0xFF8234, 0x0B0B0B, std::nullopt},
    {0x272822, 0x1E1F1C, 0x31322B, 0x3E3D32, 0x49483E, 0xF8F8F2, 0xA59F85, 0xF92672, 0xF8F8F2, 0xA6E22E},
    {0x282A36, 0x21222C, 0x343746, 0x383A4A, 0x44475A, 0xF8F8F2, 0xA4ACD0, 0xBD93F9, 0x14151B, 0xFF79C6},
    {0x2E3440, 0x272C36, 0x3B4252, 0x434C5E, 0x4C566A, 0xECEFF4, 0xA3ADC2, 0x88C0D0, 0x2E3440, 0xA3BE8C},
    {0x282828, 0x1D2021, 0x32302F, 0x3C3836, 0x504945, 0xEBDBB2, 0xBDAE93, 0xFE8019, 0x000000, 0x8EC07C},
    {0x002B36, 0x00212B, 0x073642, 0x0D3F4D, 0x2C4F59, 0xEEE8D5, 0x93A1A1, 0x268BD2, 0xFDF6E3, 0xB58900},
    {0xE4E4E4, 0xD9D9D9, 0xEFEFEF, 0xCECECE, 0xBABABA, 0x0E0E0E, 0x4A4A4A, 0xB83A00, 0xFFFFFF, std::nullopt},
    {0xFBF1C7, 0xF2E5BC, 0xF9F5D7, 0xEBDBB2, 0xD5C4A1, 0x3C3836, 0x665C54, 0xAF3A03, 0xFBF1C7, 0x427B58},
    {0xFDF6E3, 0xEEE8D5, 0xFFFBF0, 0xE6DFCA, 0xD9D2BD, 0x073642, 0x586E75, 0x268BD2, 0xFDF6E3, 0xB58900},
}};

constexpr float two_pi = 6.2831855F;
/// The contrast a light scheme's own second accent keeps on its background, as small text.
constexpr float light_second_accent_contrast = 60.0F;

bool is_grey(Rgb colour) {
    // The shift binds tighter than the mask, so each channel is moved down first and masked after.
    // Only exact equality counts: 0x808081 is not grey.
    const Rgb r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return r == g && g == b;
}

}  // namespace

const SchemeInfo& scheme_info(ColorScheme scheme) {
    // The index is not checked, so the value must be a real scheme; a number from elsewhere goes
    // through scheme_from_index() first. The reference points into a constant table and stays
    // valid for the whole run.
    return infos[static_cast<std::size_t>(scheme)];
}

const SchemeColors& scheme_colors(ColorScheme scheme) {
    return palettes[static_cast<std::size_t>(scheme)];
}

std::optional<ColorScheme> scheme_from_index(unsigned index) {
    // This test is what makes the cast below fit for indexing the tables: 8 is the last scheme, 9
    // gives nothing.
    if (index >= scheme_count) return std::nullopt;
    return static_cast<ColorScheme>(index);
}

std::optional<ColorScheme> scheme_from_name(std::string_view serialised) {
    return json::Codec<ColorScheme>::from_name(serialised);
}

AccentPair scheme_accent(ColorScheme scheme, std::optional<Rgb> custom_accent) {
    const SchemeColors& colors = scheme_colors(scheme);
    if (!is_plain(scheme) || !custom_accent) return {colors.accent, colors.on_accent};
    const bool dark = is_dark(scheme);
    const Oklch start = srgb_to_oklch(*custom_accent);
    float lightness = std::clamp(start.l, 0.0F, 1.0F);
    // The colour starts as the custom value itself, not as a round trip through OKLCH, so an
    // accent that already reads well is returned bit for bit. Only lightness moves after that; the
    // chroma and hue passed on stay those of the custom colour.
    Rgb colour = *custom_accent;
    while (std::abs(apca_contrast(colour, colors.background)) < 50.0F) {
        // Without this exit the loop would never end for a colour that stays under 50 at the
        // limit, because the min and max below hold lightness there. From one end to the other
        // takes about fifty steps, and the colour reached at the limit is kept whatever its
        // contrast.
        if (dark ? lightness >= 1.0F : lightness <= 0.0F) break;
        lightness = dark ? std::min(lightness + 0.02F, 1.0F) : std::max(lightness - 0.02F, 0.0F);
        colour = oklch_to_srgb({lightness, start.c, start.h});
    }
    return {colour, text_on(colour)};
}

ThemeColors theme_colors(ColorScheme scheme, std::optional<Rgb> custom_accent,
                         std::optional<AccentPair> cover_accent) {
    const SchemeColors& base = scheme_colors(scheme);
    const bool dark = is_dark(scheme);
    AccentPair accent{base.accent, base.on_accent};
    if (is_plain(scheme)) {
        if (custom_accent) {
            accent = scheme_accent(scheme, custom_accent);
        } else if (cover_accent) {
            // The cover accent is taken as it stands, with no contrast test here, so the caller
            // passes one already fitted to this background.
            accent = *cover_accent;
        }
    }

    Rgb second = base.second.value_or(accent.accent);
    if (!base.second) {
        Oklch turned = srgb_to_oklch(accent.accent);
        // Below this chroma the hue is mostly noise, and derive_accent() would raise the chroma to
        // at least 0.11, making a vivid colour out of a grey. A near-grey accent therefore serves
        // as its own second accent.
        if (turned.c >= 0.02F) {
            // The turn is 150 degrees. Both terms are non-negative, so fmod alone brings the sum
            // back into range: hue 5.0 becomes 7.618, then 1.335.
            turned.h = std::fmod(turned.h + 2.6179938F, two_pi);
            second = derive_accent(turned, base.background, dark, 45.0F).accent;
        }
    } else if (!dark && std::abs(apca_contrast(second, base.background)) < light_second_accent_contrast) {
        // The second accent sets small captions, the format of a release among them: a light
        // scheme's own colour that reads too faintly there (Solarized's yellow on cream) is
        // darkened until it reads, keeping its hue.
        second =
            derive_accent(srgb_to_oklch(second), base.background, dark, light_second_accent_contrast).accent;
    }

    ThemeColors theme;
    theme.dark = dark;
    theme.background = base.background;
    theme.surface = base.panel;
    theme.raised = base.raised;
    theme.hover = base.hover;
    theme.border = base.border;
    theme.text = base.text;
    theme.muted = base.muted;
    theme.accent = accent.accent;
    theme.on_accent = accent.on_accent;
    theme.second_accent = second;
    // The grey test keeps a colourless accent from feeding its meaningless hue into the mix.
    theme.accent_tint =
        !dark && !is_grey(accent.accent) ? oklch_mix(base.hover, accent.accent, 0.08F) : base.hover;
    // The selection is the plain accent; its strength comes from selection_alpha, which is not set
    // here and keeps the 0.24 of its declaration.
    theme.selection = accent.accent;
    // Light schemes are veiled with their own dark text colour, and more thinly, where dark ones
    // use black.
    theme.overlay = dark ? 0x000000 : base.text;
    theme.overlay_alpha = dark ? 0.72F : 0.30F;
    theme.shadow_alpha = dark ? 0.85F : 0.16F;
    return theme;
}

}  // namespace vantor::ui
