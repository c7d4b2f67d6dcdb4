/*
 * Pins how a scheme, an optional custom accent and an optional cover accent turn into a full set
 * of theme colours. One helper walks the schemes by index, so that rules about names, polarity and
 * overlays are checked on each of them, while exact colours are fixed for a few named ones. The
 * plain schemes take an accent from outside and fit it to their background; Nord and Monokai stand
 * for those that keep their own. Contrast and lightness are measured with the colour functions
 * themselves, so a failure here can also come from the colour maths.
 */
#include "ui/theme/color_scheme.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor::ui {
namespace {

// Each index below scheme_count must give a scheme, since the result is dereferenced unchecked.
std::vector<ColorScheme> all_schemes() {
    std::vector<ColorScheme> schemes;
    for (unsigned index = 0; index < scheme_count; ++index) schemes.push_back(*scheme_from_index(index));
    return schemes;
}

TEST(ColorSchemes, AreNamedAndStoredByTheirNames) {
    EXPECT_EQ(scheme_info(ColorScheme::GruvboxDark).name, "Gruvbox Dark");
    EXPECT_EQ(scheme_info(ColorScheme::SolarizedLight).description, "Precision warm parchment · blue");
    for (const ColorScheme scheme : all_schemes()) {
        // The round trip also catches two schemes that share a stored name, because the lookup can
        // return just one of them.
        EXPECT_EQ(scheme_from_name(scheme_info(scheme).serialised), scheme);
    }
    // The enumerator's spelling is not the stored name, so the lookup finds nothing.
    EXPECT_EQ(scheme_from_name("PlainDark"), std::nullopt);
    EXPECT_EQ(scheme_from_index(9), std::nullopt);
}

TEST(SchemeAccent, FitsACustomAccentOnlyToThePlainSchemes) {
    // Navy would be a valid custom accent, yet Nord answers with its own pair.
    EXPECT_EQ(scheme_accent(ColorScheme::Nord, 0x000080), (AccentPair{0x88C0D0, 0x2E3440}));
    EXPECT_EQ(scheme_accent(ColorScheme::PlainDark, std::nullopt), (AccentPair{0xFF8234, 0x0B0B0B}));

    // Readable already: kept as it is.
    EXPECT_EQ(scheme_accent(ColorScheme::PlainDark, 0xFFCC00).accent, 0xFFCC00u);
    // Too dark on the dark background: lightened until it reads.
    const AccentPair lightened = scheme_accent(ColorScheme::PlainDark, 0x200040);
    // The absolute value is needed because light text on a dark background measures as negative.
    EXPECT_GE(std::abs(apca_contrast(lightened.accent, 0x141414)), 50.0F);
    EXPECT_GT(srgb_to_oklch(lightened.accent).l, srgb_to_oklch(0x200040).l);
    // Too light on the light background: darkened.
    const AccentPair darkened = scheme_accent(ColorScheme::PlainLight, 0xFFE0F0);
    EXPECT_GE(std::abs(apca_contrast(darkened.accent, 0xE4E4E4)), 50.0F);
    // The text colour is chosen for the darkened accent, not for the pale pink that was asked for.
    EXPECT_EQ(darkened.on_accent, text_on(darkened.accent));
}

TEST(ThemeColors, DeriveTheSecondAccentOfThePlainSchemes) {
    EXPECT_EQ(theme_colors(ColorScheme::PlainDark, std::nullopt, std::nullopt).second_accent, 0x00C9D2u);
    EXPECT_EQ(theme_colors(ColorScheme::PlainLight, std::nullopt, std::nullopt).second_accent, 0x00877Eu);
    // With this grey as the custom accent, both accents come out as the same fitted colour instead
    // of a turned hue.
    EXPECT_EQ(theme_colors(ColorScheme::PlainLight, 0x777777, std::nullopt).second_accent,
              scheme_accent(ColorScheme::PlainLight, 0x777777).accent);
    EXPECT_EQ(theme_colors(ColorScheme::Dracula, std::nullopt, std::nullopt).second_accent, 0xFF79C6u);
}

// A light scheme's own second accent reads as small text on its background; one that would not
// (Solarized Light's yellow on cream) keeps its hue and takes the contrast it lacks.
TEST(ThemeColors, ALightSchemesSecondAccentReadsOnItsBackground) {
    for (const ColorScheme scheme : {ColorScheme::GruvboxLight, ColorScheme::SolarizedLight}) {
        const ThemeColors colors = theme_colors(scheme, std::nullopt, std::nullopt);
        // No absolute value here: dark text on a light background measures as positive, so the
        // sign is checked too.
        EXPECT_GE(apca_contrast(colors.second_accent, colors.background), 59.5F) << scheme_info(scheme).name;
    }
    EXPECT_EQ(theme_colors(ColorScheme::GruvboxLight, std::nullopt, std::nullopt).second_accent, 0x427B58u);
    const ThemeColors solarized = theme_colors(ColorScheme::SolarizedLight, std::nullopt, std::nullopt);
    EXPECT_NE(solarized.second_accent, 0xB58900u);
    EXPECT_NEAR(srgb_to_oklch(solarized.second_accent).h, srgb_to_oklch(0xB58900).h, 0.15);
}

TEST(ThemeColors, PreferTheCustomAccentToTheCoverAccentInPlainSchemesOnly) {
    const AccentPair cover{0x3366FF, 0xFFFFFF};
    // The order of preference is custom accent, then cover accent, then the scheme's own.
    EXPECT_EQ(theme_colors(ColorScheme::PlainDark, std::nullopt, cover).accent, 0x3366FFu);
    EXPECT_EQ(theme_colors(ColorScheme::PlainDark, 0xFFCC00, cover).accent, 0xFFCC00u);
    EXPECT_EQ(theme_colors(ColorScheme::Monokai, 0xFFCC00, cover).accent, 0xF92672u);
}

TEST(ThemeColors, TintAndOverlayFollowThePolarity) {
    for (const ColorScheme scheme : all_schemes()) {
        const ThemeColors theme = theme_colors(scheme, std::nullopt, std::nullopt);
        const SchemeColors& base = scheme_colors(scheme);
        EXPECT_EQ(theme.dark, is_dark(scheme));
        if (is_dark(scheme)) {
            EXPECT_EQ(theme.accent_tint, base.hover) << scheme_info(scheme).name;
            EXPECT_EQ(theme.overlay, 0x000000u);
            EXPECT_FLOAT_EQ(theme.overlay_alpha, 0.72F);
            EXPECT_FLOAT_EQ(theme.shadow_alpha, 0.85F);
        } else {
            EXPECT_NE(theme.accent_tint, base.hover) << scheme_info(scheme).name;
            // A light scheme veils the page with its text colour at 0.30, where a dark one uses
            // black at 0.72.
            EXPECT_EQ(theme.overlay, base.text);
            EXPECT_FLOAT_EQ(theme.overlay_alpha, 0.30F);
            EXPECT_FLOAT_EQ(theme.shadow_alpha, 0.16F);
        }
    }
    // The light branch above expects a tint other than the hover colour; a grey accent brings the
    // tint back to it.
    const ThemeColors grey = theme_colors(ColorScheme::PlainLight, 0x555555, std::nullopt);
    EXPECT_EQ(grey.accent_tint, scheme_colors(ColorScheme::PlainLight).hover);
}

}  // namespace
}  // namespace vantor::ui
