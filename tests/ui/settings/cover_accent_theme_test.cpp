/*
 * Plays two albums whose covers are a single flat colour and expects the theme's accent to move to
 * each cover's derived accent in turn. The covers are written into the art cache before anything
 * plays, and polling waits give each change time to arrive. A custom accent set at the end must
 * win while the red album is still the one queued.
 */
#include "settings_fixture.hpp"
#include "support/player/audio_files.hpp"
#include "ui/shell/theme_follower.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/cover_accent.hpp"
#include "ui/theme/theme.hpp"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

// The accent of the plain schemes follows the playing album's cover.

namespace vantor::test {
namespace {

using ui::Rgb;

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void save_cover(const QImage& image, const Path& path) {
    // QImage::save does not create missing directories, so the cover's folder has to exist first.
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

TEST(CoverAccentTheme, TheThemeFollowsThePlayingCoverUntilACustomAccentOverridesIt) {
    SettingsFixture app;
    VantorView& view = app.start();
    ui::derive_cover_accents(view.appearance(), view.session());
    const Path& home = app.home.path();
    view.preferences().set_dynamic_accent(true);

    const Path sound = home / "tone.flac";
    encode(sine(440, 5), sound);
    ArtCache& art = view.covers().cache();
    save_cover(filled(300, 300, QColor(30, 60, 200)), art.file_path("blue", 300));
    save_cover(filled(300, 300, QColor(200, 30, 40)), art.file_path("red", 300));
    // Both tracks share one sound, so the two plays differ in their ids and, through the album id,
    // in their cover.
    view.playback().set_kept_files({{"t-blue", sound}, {"t-red", sound}});
    const auto play = [&](const std::string& album) {
        QueueItem item;
        item.track_id = "t-" + album;
        item.album_id = album;
        view.playback().play_items({item}, 0, false);
    };
    // The expected accent comes from the same derivation, run on a picture of the saved cover's
    // size and colour.
    const auto accent_of = [](QColor colour) {
        return ui::cover_accent_of(filled(300, 300, colour), 0x141414, true)->accent;
    };
    const auto shown = [] { return ui::Theme::instance().colors().accent; };

    play("blue");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == accent_of(QColor(30, 60, 200)); }, 10000));
    play("red");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == accent_of(QColor(200, 30, 40)); }, 10000));

    view.preferences().set_custom_accent(0x22AA55);
    // Read without a wait: the new accent must have reached the theme by the time the setter
    // returns.
    EXPECT_EQ(ui::Theme::instance().colors().accent,
              ui::scheme_accent(ColorScheme::PlainDark, 0x22AA55).accent);
}

}  // namespace
}  // namespace vantor::test
