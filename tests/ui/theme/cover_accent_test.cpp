/*
 * Checks the accents drawn from cover art, from plain images built in memory and from files on
 * disk. The colour found is fitted to the page background, so the tests compare hues with a
 * tolerance and contrast with a minimum instead of exact colours. The fade between two accent sets
 * is tested apart from any image. Covers that can't be read must give an empty result, while a
 * grey one still gives a set.
 */
#include "ui/theme/cover_accent.hpp"

#include "support/temp_home.hpp"
#include "ui/theme/color_scheme.hpp"

#include <QImage>

#include <gmock/gmock.h>

#include <fstream>

namespace vantor::test {
namespace {

using ui::Rgb;

constexpr Rgb dark_background = 0x141414;

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// Saves as PNG under a name without an extension, as the cover cache does.
Path saved(const QImage& image, const Path& path) {
    // The format is passed to save() because Qt would otherwise take it from the file extension.
    // EXPECT is used since ASSERT returns without a value and would not compile in a function that
    // returns a path.
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path;
}

// Radians, compared below by plain difference, so the expected hue has to lie further from the
// wrap at 0 than the tolerance.
float hue_of(Rgb colour) {
    return ui::srgb_to_oklch(colour).h;
}

TEST(CoverAccent, TheAccentTakesTheCoversHue) {
    const auto blue = ui::cover_accent_of(filled(300, 300, QColor(30, 60, 200)), dark_background, true);
    const auto red = ui::cover_accent_of(filled(300, 300, QColor(200, 30, 40)), dark_background, true);
    ASSERT_TRUE(blue && red);
    // Lightened to read on the page, the colour leaves the gamut a little and its hue moves with it.
    EXPECT_NEAR(hue_of(blue->accent), hue_of(0x1E3CC8), 0.3);
    EXPECT_NEAR(hue_of(red->accent), hue_of(0xC81E28), 0.3);
    EXPECT_GE(std::abs(ui::apca_contrast(blue->accent, dark_background)), 60) << "fitted to read on the page";
    // One colour only: the second accent is the hue turned by 0.78 rad.
    EXPECT_NEAR(hue_of(blue->second_accent), std::fmod(hue_of(0x1E3CC8) + 0.78F, 6.2831855F), 0.3);
}

TEST(CoverAccent, ASecondColourBecomesTheSecondAccent) {
    QImage image = filled(64, 64, QColor(220, 40, 40));
    // Columns 40 to 63 turn green, 24 of 64 or 37.5 percent, which leaves red as the larger
    // colour.
    for (int y = 0; y < 64; ++y)
        for (int x = 40; x < 64; ++x) image.setPixelColor(x, y, QColor(30, 160, 60));
    const auto accent = ui::cover_accent_of(image, dark_background, true);
    ASSERT_TRUE(accent);
    EXPECT_NEAR(hue_of(accent->second_accent), ui::srgb_to_oklch(0x1EA03C).h, 0.1)
        << "the green is the second";
}

TEST(CoverAccent, TheFadeRunsFromTheShownSetToTheNewOne) {
    const CoverAccent from{0xFF8234, 0x0B0B0B, 0xFF8234, 0x141414, 0x141414};
    const CoverAccent to{0x4060FF, 0xFFFFFF, 0x40FF60, 0x202840, 0x204028};
    // Both ends must come back exactly, text colour included, with no rounding from the trip
    // through OKLCH.
    EXPECT_EQ(ui::mixed_accent(from, to, 0), from);
    EXPECT_EQ(ui::mixed_accent(from, to, 1), to);
    const CoverAccent half = ui::mixed_accent(from, to, 0.5F);
    EXPECT_NE(half.accent, from.accent);
    EXPECT_NE(half.accent, to.accent);
    EXPECT_EQ(half.on_accent, ui::text_on(half.accent)) << "the text reads on the accent of the moment";

    // Ten steps, eased out: most of the way is covered at once, and the last step arrives.
    const std::vector<std::pair<int, float>> steps{
        {1, 0.271F}, {2, 0.488F}, {5, 0.875F}, {9, 0.999F}, {10, 1.0F}};
    // The values follow 1 - (1 - step / 10)^3: step 1 gives 1 - 0.729 = 0.271 and step 5 gives 1 -
    // 0.125 = 0.875.
    for (const auto& [step, expected] : steps)
        EXPECT_NEAR(ui::accent_fade_step(step), expected, 1e-4) << step;
    EXPECT_EQ(ui::accent_fade_steps, 10);
}

TEST(CoverAccent, GreyTinyAndBrokenCoversDoNoHarm) {
    TempHome home;
    const auto grey = ui::cover_accent_of(filled(300, 300, QColor(128, 128, 128)), dark_background, true);
    ASSERT_TRUE(grey) << "a grey cover still gives a full set";
    // A grey has no usable hue, so chroma 0.12 and hue 0.72 stand in and just its lightness is
    // kept. Mid grey is near 0.6, inside the clamp.
    const float l = std::clamp(ui::srgb_to_oklch(0x808080).l, 0.35F, 0.75F);
    EXPECT_EQ(grey->accent, ui::derive_accent({l, 0.12F, 0.72F}, dark_background, true, 60).accent);

    const auto tiny = ui::derive_cover_accent(
        saved(filled(1, 1, QColor(250, 200, 0)), home / "art" / "tiny-300"), 0xE4E4E4, false);
    ASSERT_TRUE(tiny);
    EXPECT_GE(std::abs(ui::apca_contrast(tiny->accent, 0xE4E4E4)), 60);

    const Path corrupt = home / "art" / "corrupt-300";
    // The file begins with the PNG signature, so it fails in decoding and not for its type. The
    // temporary stream closes at the end of this statement, before the file is read. The art
    // directory exists because saved() made it above; without it this would test a missing file.
    std::ofstream(corrupt) << "\x89PNG\r\n\x1a\nnot really an image";
    EXPECT_FALSE(ui::derive_cover_accent(corrupt, dark_background, true));
    EXPECT_FALSE(ui::derive_cover_accent(home / "art" / "missing-300", dark_background, true));
    EXPECT_FALSE(ui::cover_accent_of(QImage(), dark_background, true));
}

}  // namespace
}  // namespace vantor::test
