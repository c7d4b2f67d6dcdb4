/*
 * Checks the colour maths by known values: signed contrast, the trip to OKLCH and back, mixing,
 * and the stepping that makes an accent readable. Hues are in radians from 0 up to 2 pi.
 */
#include "ui/theme/color.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor::ui {
namespace {

constexpr float pi = 3.1415927F;

TEST(Apca, MeasuresContrastBothWays) {
    EXPECT_NEAR(apca_contrast(0x000000, 0xFFFFFF), 106.04F, 0.01F);
    // The text colour comes first and the background second. Swapping them changes the size as
    // well as the sign.
    EXPECT_NEAR(apca_contrast(0xFFFFFF, 0x000000), -107.88F, 0.01F);
    EXPECT_EQ(apca_contrast(0x808080, 0x808081), 0.0F);
    EXPECT_EQ(text_on(0x000000), 0xFFFFFFu);
    EXPECT_EQ(text_on(0xFFFFFF), 0x0C0C0Cu);
}

TEST(Oklch, GreysHaveNoChromaAndComeBackWhole) {
    for (const Rgb grey : {0x000000u, 0x141414u, 0x808080u, 0xE4E4E4u, 0xFFFFFFu}) {
        const Oklch colour = srgb_to_oklch(grey);
        EXPECT_LT(colour.c, 0.02F) << std::hex << grey;
        EXPECT_GE(colour.h, 0.0F);
        EXPECT_LT(colour.h, 2 * pi);
        EXPECT_EQ(oklch_to_srgb(colour), grey) << std::hex << grey;
    }
    for (const Rgb colour : {0xFF8234u, 0x268BD2u, 0xB83A00u, 0x00C9D2u}) {
        EXPECT_EQ(oklch_to_srgb(srgb_to_oklch(colour)), colour) << std::hex << colour;
    }
}

TEST(Oklch, ClipsOutOfGamutChannelByChannel) {
    EXPECT_EQ(oklch_to_srgb({1.5F, 0, 0}), 0xFFFFFFu);
    EXPECT_EQ(oklch_to_srgb({-0.2F, 0, 0}), 0x000000u);
    const Rgb vivid = oklch_to_srgb({0.7F, 0.4F, 0.5F});
    EXPECT_EQ(vivid >> 16 & 0xFF, 0xFFu);  // red saturates while the others stay inside
}

TEST(OklchMix, KeepsTheEndsAndTakesTheShorterArc) {
    EXPECT_EQ(oklch_mix(0x123456, 0xABCDEF, -1), 0x123456u);
    EXPECT_EQ(oklch_mix(0x123456, 0xABCDEF, 2), 0xABCDEFu);
    const Rgb a = oklch_to_srgb({0.6F, 0.12F, 350 * pi / 180});
    const Rgb b = oklch_to_srgb({0.6F, 0.12F, 10 * pi / 180});
    // A plain average of 350 and 10 degrees would give 180; the shorter arc passes through 0.
    // Rounding may land on either side of it, so both ends are accepted.
    const Oklch middle = srgb_to_oklch(oklch_mix(a, b, 0.5F));
    const float degrees = middle.h * 180 / pi;
    EXPECT_TRUE(degrees < 5 || degrees > 355) << degrees;
}

TEST(DeriveAccent, ClampsThenStepsUntilTheContrastIsMet) {
    const float h = 1.0F;
    // Lightness is clamped from 0.95 to 0.85 and chroma from 0.3 to 0.23. A contrast of 10 is then
    // already met, so no step follows.
    EXPECT_EQ(derive_accent({0.95F, 0.3F, h}, 0x141414, true, 10).accent, oklch_to_srgb({0.85F, 0.23F, h}));

    // Against a light background a dark-mode accent can't get there: 26 steps, then it stops.
    float l = 0.68F, c = 0.23F;
    // Lightness starts at 0.68, the lower clamp for 0.5. Step 9 reaches 0.896 and chroma begins to
    // shrink, step 12 hits the 0.95 cap, and step 25 brings chroma to its floor of 0.06.
    for (int step = 0; step < 26; ++step) {
        l = std::min(l + 0.024F, 0.95F);
        if (l > 0.88F) c = std::max(c * 0.92F, 0.06F);
    }
    EXPECT_EQ(derive_accent({0.5F, 0.3F, h}, 0xFFFFFF, true, 60).accent, oklch_to_srgb({l, c, h}));

    Oklch turned = srgb_to_oklch(0xFF8234);
    turned.h = std::fmod(turned.h + 2.6179938F, 2 * pi);
    EXPECT_EQ(derive_accent(turned, 0x141414, true, 45).accent, 0x00C9D2u);
}

}  // namespace
}  // namespace vantor::ui
