/*
 * Drives Appearance with real preferences, playback and covers, and records the two signals it
 * sends out: the themes it wants shown and the albums whose cover accent it wants derived. The
 * tests play the part of the receiver, handing an accent back through set_cover_accent as the
 * answer to a derivation request. Since the recorded lists only grow, their sizes show when a call
 * sent nothing.
 */
#include "app/appearance.hpp"

#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/background_wait.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using namespace std::chrono_literals;

// Each member is built from those declared above it, so the declaration order must hold. On
// destruction the order is reversed.
class AppearanceTest : public testing::Test {
  protected:
    // The body runs after every member is built, so both vectors exist before a signal can reach
    // them. Signals sent while Appearance is being constructed aren't recorded.
    AppearanceTest() {
        QObject::connect(&appearance, &Appearance::theme_wanted,
                         [this](const ThemeRequest& theme) { themes.push_back(theme); });
        QObject::connect(&appearance, &Appearance::cover_accent_wanted,
                         [this](const AccentWanted& wanted) { derivations.push_back(wanted.album_id); });
    }

    /// A queue playing an album whose cover is already on disk.
    static PlayQueue playing_album(const std::string& album_id) {
        PlayQueue queue;
        queue.items.push_back(QueueItem{.track_id = "t1", .title = "One", .album_id = album_id});
        queue.current = 0;
        return queue;
    }

    // The 300 must match the size that Appearance looks for and that cover_ready names below. The
    // content is no real image: these tests stop at the request and never decode it.
    void cover_on_disk(const std::string& album_id) {
        test::put_file(covers.cache().file_path(album_id, 300), "a cover");
    }

    // Declared first, so it is destroyed last, after the runner and the engine.
    test::BackgroundThreadsWait background_wait;
    test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner{1};
    Saver saver{clock, runner, SavePaths::standard()};
    Notices notices{clock};
    Preferences preferences{Prefs{}, saver, notices};
    EngineHandle engine{std::make_shared<test::FakeAudio>(), 300ms};
    PlaybackClock playback_clock{[](std::string_view) { return std::nullopt; }};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, playing_album("al1")};
    test::Keychain keychain;
    Session session{std::nullopt, keychain, runner};
    Covers covers{clock, session, home.path()};
    Appearance appearance{preferences, playback, covers};
    std::vector<ThemeRequest> themes;
    std::vector<std::string> derivations;
};

TEST_F(AppearanceTest, EndingAPreviewInAnyWayShowsTheStoredSchemeAgain) {
    appearance.preview_scheme(static_cast<int>(ColorScheme::Nord));
    appearance.preview_scheme(static_cast<int>(ColorScheme::Nord));
    // The second preview of the same scheme asks for nothing new.
    ASSERT_EQ(themes.size(), 1U);
    EXPECT_EQ(themes.back().scheme, ColorScheme::Nord);

    // A change that touches no colour still ends the preview, and the theme with it.
    preferences.set_density(static_cast<int>(Density::Compact));
    // -1 stands for no preview, both here and as the argument that ends one.
    EXPECT_EQ(appearance.scheme_preview(), -1);
    ASSERT_EQ(themes.size(), 2U);
    EXPECT_EQ(themes.back().scheme, ColorScheme::PlainDark);

    appearance.preview_scheme(static_cast<int>(ColorScheme::Dracula));
    appearance.preview_scheme(-1);
    // Dracula made the third request and its end the fourth.
    ASSERT_EQ(themes.size(), 4U);
    EXPECT_EQ(themes.back().scheme, ColorScheme::PlainDark);
    appearance.preview_scheme(-1);
    EXPECT_EQ(themes.size(), 4U) << "no preview, nothing to end";
}

TEST_F(AppearanceTest, TheCoverAccentIsDerivedOncePerAlbumAndShowsOnlyInThePlainSchemes) {
    cover_on_disk("al1");
    preferences.set_dynamic_accent(true);
    ASSERT_THAT(derivations, testing::ElementsAre("al1"));
    appearance.update_dynamic_accent();
    EXPECT_THAT(derivations, testing::ElementsAre("al1")) << "once per album and scheme";

    // Stands in for the answer to the request recorded above.
    const CoverAccent accent{0x3366CC, 0xFFFFFF, 0x6699FF, 0x101820, 0x182030};
    appearance.set_cover_accent("al1", ColorScheme::PlainDark, accent);
    EXPECT_EQ(themes.back().cover_accent, accent);

    appearance.preview_scheme(static_cast<int>(ColorScheme::PlainLight));
    EXPECT_EQ(themes.back().scheme, ColorScheme::PlainLight);
    EXPECT_EQ(themes.back().cover_accent, std::nullopt) << "a preview shows the scheme's own colours";
    appearance.preview_scheme(-1);
    // The preview only hid the accent: it is back without another set_cover_accent.
    EXPECT_EQ(themes.back().cover_accent, accent);

    // Another server's covers are not this one's.
    appearance.forget_cover_accent();
    EXPECT_EQ(themes.back().cover_accent, std::nullopt);
    // Forgetting also drops the memory that al1 was asked for, so the album can be requested again
    // and the same answer is accepted once more.
    appearance.update_dynamic_accent();
    appearance.set_cover_accent("al1", ColorScheme::PlainDark, accent);

    // An answer for another album than the one asked for is stale.
    appearance.set_cover_accent("elsewhere", ColorScheme::PlainDark, CoverAccent{});
    EXPECT_EQ(appearance.cover_accent(), accent);

    // Storing another scheme discards the accent itself, while a preview only leaves it out of the
    // theme.
    preferences.set_scheme(static_cast<int>(ColorScheme::Nord));
    EXPECT_EQ(appearance.cover_accent(), std::nullopt);
    EXPECT_EQ(themes.back().scheme, ColorScheme::Nord);
    EXPECT_EQ(themes.back().cover_accent, std::nullopt);
    EXPECT_THAT(derivations, testing::ElementsAre("al1", "al1")) << "again only after the switch";
}

TEST_F(AppearanceTest, ACoverNotYetOnDiskIsDerivedWhenItArrives) {
    preferences.set_dynamic_accent(true);
    // The album is playing and the preference is on, but without a file there is nothing to derive
    // from.
    EXPECT_THAT(derivations, testing::IsEmpty());
    cover_on_disk("al1");
    // Sent by hand, with the file already in place when the signal arrives.
    emit covers.cover_ready("al1", 300);
    EXPECT_THAT(derivations, testing::ElementsAre("al1"));
}

}  // namespace
}  // namespace vantor
