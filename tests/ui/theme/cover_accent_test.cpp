#include "ui/theme/cover_accent.hpp"

#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/shell/theme_follower.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

#include <QImage>
#include <QTest>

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
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path;
}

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
    for (int y = 0; y < 64; ++y)
        for (int x = 40; x < 64; ++x) image.setPixelColor(x, y, QColor(30, 160, 60));
    const auto accent = ui::cover_accent_of(image, dark_background, true);
    ASSERT_TRUE(accent);
    EXPECT_NEAR(hue_of(accent->second_accent), ui::srgb_to_oklch(0x1EA03C).h, 0.1)
        << "the green is the second";
}

TEST(CoverAccent, GreyTinyAndBrokenCoversDoNoHarm) {
    TempHome home;
    const auto grey = ui::cover_accent_of(filled(300, 300, QColor(128, 128, 128)), dark_background, true);
    ASSERT_TRUE(grey) << "a grey cover still gives a full set";
    const float l = std::clamp(ui::srgb_to_oklch(0x808080).l, 0.35F, 0.75F);
    EXPECT_EQ(grey->accent, ui::derive_accent({l, 0.12F, 0.72F}, dark_background, true, 60).accent);

    const auto tiny = ui::derive_cover_accent(
        saved(filled(1, 1, QColor(250, 200, 0)), home / "art" / "tiny-300"), 0xE4E4E4, false);
    ASSERT_TRUE(tiny);
    EXPECT_GE(std::abs(ui::apca_contrast(tiny->accent, 0xE4E4E4)), 60);

    const Path corrupt = home / "art" / "corrupt-300";
    std::ofstream(corrupt) << "\x89PNG\r\n\x1a\nnot really an image";
    EXPECT_FALSE(ui::derive_cover_accent(corrupt, dark_background, true));
    EXPECT_FALSE(ui::derive_cover_accent(home / "art" / "missing-300", dark_background, true));
    EXPECT_FALSE(ui::cover_accent_of(QImage(), dark_background, true));
}

TEST(CoverAccent, TheThemeFollowsThePlayingCoverUntilACustomAccentOverridesIt) {
    ensure_gui_application();
    TempHome home;
    ManualClock clock;
    Keychain keychain;
    auto device = std::make_shared<FakeAudio>();
    VantorView view(Platform{clock, device, keychain});
    ui::follow_appearance(view.appearance());
    ui::derive_cover_accents(view.appearance(), view.session());
    view.preferences().set_dynamic_accent(true);

    const Path sound = home / "tone.flac";
    encode(sine(440, 5), sound);
    ArtCache& art = view.covers().cache();
    saved(filled(300, 300, QColor(30, 60, 200)), art.file_path("blue", 300));
    saved(filled(300, 300, QColor(200, 30, 40)), art.file_path("red", 300));
    view.playback().set_kept_files({{"t-blue", sound}, {"t-red", sound}});
    const auto play = [&](const std::string& album) {
        QueueItem item;
        item.track_id = "t-" + album;
        item.album_id = album;
        view.playback().play_items({item}, 0, false);
    };
    const auto accent_of = [](QColor colour) {
        return ui::cover_accent_of(filled(300, 300, colour), dark_background, true)->accent;
    };
    const auto shown = [] { return ui::Theme::instance().colors().accent; };

    play("blue");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == accent_of(QColor(30, 60, 200)); }, 10000));
    play("red");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == accent_of(QColor(200, 30, 40)); }, 10000));

    view.preferences().set_custom_accent(0x22AA55);
    EXPECT_EQ(ui::Theme::instance().colors().accent,
              ui::scheme_accent(ColorScheme::PlainDark, 0x22AA55).accent);
    view.flush_on_quit();
}

}  // namespace
}  // namespace vantor::test
