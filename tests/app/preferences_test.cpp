/*
 * Pins down how a preference edit turns into a bit mask of effects, and how the Preferences object
 * clamps input, signals changes and arms the saver. The first two tests call the pure functions
 * change_mask and flipped_scheme directly. The rest drive Preferences through its setters and read
 * the outcome from three places: the stored prefs, the mask carried by prefs_changed, and the
 * toast text in Notices. Those tests run on a manual clock and a temporary home.
 */
#include "app/preferences.hpp"

#include "app/eq_presets.hpp"
#include "app/prefs_change.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_home.hpp"

#include <QSignalSpy>

#include <gmock/gmock.h>

#include <cmath>

namespace vantor {
namespace {

using namespace prefs_effect;

TEST(PrefsChange, EachFieldTouchesOnlyWhatReadsIt) {
    struct Case {
        const char* name;
        void (*edit)(Prefs&);
        std::uint64_t mask;
    };
    // A mask of 0 means the edit needs no effect applied. Negative zero belongs there because
    // -0.0F == 0.0F, while a NaN band differs from everything and so counts as an equaliser
    // change.
    const Case cases[] = {
        {"density", [](Prefs& p) { p.density = Density::Compact; }, 0},
        {"queue end", [](Prefs& p) { p.queue_end = QueueEnd::Stop; }, 0},
        {"fallback", [](Prefs& p) { p.rg_fallback_db = -3; }, replay_gain},
        {"band", [](Prefs& p) { p.eq.bands_db[4] = 1; }, equaliser},
        {"negative zero", [](Prefs& p) { p.eq.preamp_db = -0.0F; }, 0},
        {"not a number", [](Prefs& p) { p.eq.bands_db[0] = std::nanf(""); }, equaliser},
        {"device", [](Prefs& p) { p.output_device = "USB DAC"; }, output_device},
        {"prefetch", [](Prefs& p) { p.prefetch_enabled = false; }, prefetch},
        {"menu bar", [](Prefs& p) { p.menubar_enabled = false; }, menu_bar},
        {"accent", [](Prefs& p) { p.custom_accent = 0; }, theme},
        {"two at once", [](Prefs& p) { p.sleeve_ink = true, p.replay_gain = ReplayGainMode::Off; },
         theme | replay_gain},
    };
    for (const Case& each : cases) {
        Prefs after;
        each.edit(after);
        EXPECT_EQ(change_mask(Prefs{}, after), each.mask) << each.name;
    }
    // NaN is unequal even to itself, so comparing an object with itself still reports equaliser.
    Prefs nan;
    nan.eq.bands_db[3] = std::nanf("");
    EXPECT_EQ(change_mask(nan, nan), equaliser);
}

TEST(PrefsChange, FlippingTwiceReturnsToWhereItStarted) {
    using S = ColorScheme;
    // The second argument is the remembered scheme. It wins only when its polarity is opposite to
    // the current one: from GruvboxLight, Monokai is taken, but SolarizedLight is also light, so
    // the result falls back to the partner GruvboxDark.
    EXPECT_EQ(flipped_scheme(S::Nord, std::nullopt), S::PlainLight);
    EXPECT_EQ(flipped_scheme(S::PlainLight, S::Nord), S::Nord);
    EXPECT_EQ(flipped_scheme(S::GruvboxLight, S::Monokai), S::Monokai);
    EXPECT_EQ(flipped_scheme(S::GruvboxLight, S::SolarizedLight), S::GruvboxDark);
    EXPECT_EQ(flipped_scheme(S::SolarizedDark, std::nullopt), S::SolarizedLight);
}

TEST(Preferences, EveryChangeArmsTheSaveAndNamesItsEffects) {
    const test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner(1);
    Saver saver(clock, runner, SavePaths::standard());
    Notices notices(clock);
    Preferences preferences(Prefs{}, saver, notices);
    QSignalSpy changed(&preferences, &Preferences::prefs_changed);

    preferences.set_density(static_cast<int>(Density::Normal));
    EXPECT_TRUE(saver.armed(Debounced::Prefs));
    ASSERT_EQ(changed.count(), 1);
    // The signal is emitted even when the mask is 0. takeFirst also empties the spy, so later
    // entries belong to later calls.
    EXPECT_EQ(changed.takeFirst().at(0).toULongLong(), 0U);

    preferences.set_scheme(static_cast<int>(ColorScheme::Monokai));
    EXPECT_EQ(preferences.flip_polarity(), static_cast<int>(ColorScheme::PlainLight));
    EXPECT_EQ(preferences.flip_polarity(), static_cast<int>(ColorScheme::Monokai));
    // Choosing a scheme explicitly drops the one remembered by flipping, so a later flip can't
    // jump back to Monokai.
    preferences.set_scheme(static_cast<int>(ColorScheme::Dracula));
    EXPECT_EQ(preferences.prefs().flip_back, std::nullopt);
    EXPECT_EQ(changed.takeLast().at(0).toULongLong(), theme);

    preferences.set_replay_gain_mode(99);
    EXPECT_EQ(preferences.prefs().replay_gain, ReplayGainMode::Album);
}

// Members are built in declaration order: home precedes the SavePaths::standard() call, and
// preferences comes last because it takes saver and notices.
class EqualiserTest : public testing::Test {
  protected:
    const test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner{1};
    Saver saver{clock, runner, SavePaths::standard()};
    Notices notices{clock};
    Preferences preferences{Prefs{}, saver, notices};

    const EqSettings& eq() const { return preferences.prefs().eq; }
};

TEST_F(EqualiserTest, AGainIsLimitedAndOnlyAnAudibleOneSwitchesTheEqualiserOn) {
    struct Case {
        int kind, index;
        bool switch_on;
        float value, stored;
        bool on_after;
    };
    // Kind 0 is the preamp, kind 1 a band. Non-finite values are stored as 0 and the rest limited
    // to -12..12, so 12.7 becomes 12. Switching on needs both the flag and enough magnitude: 0.04
    // is stored but leaves the equaliser off, -0.05 turns it on.
    const Case cases[] = {
        {1, 0, true, std::nanf(""), 0, false},
        {1, 0, true, INFINITY, 0, false},
        {1, 5, true, 0.04F, 0.04F, false},
        {1, 5, true, -0.05F, -0.05F, true},
        {1, 3, true, 12.7F, 12, true},
        {0, 0, true, -30, -12, true},
        {1, 5, false, 3, 3, false},
    };
    for (const Case& each : cases) {
        // Start every case from default settings, otherwise an equaliser switched on by one case
        // would leak into the next.
        preferences.update_prefs([](Prefs& prefs) { prefs.eq = {}; });
        preferences.set_eq_value(each.kind, each.index, each.switch_on, each.value);
        const float stored =
            each.kind == 0 ? eq().preamp_db : eq().bands_db[static_cast<std::size_t>(each.index)];
        EXPECT_EQ(stored, each.stored) << each.value;
        EXPECT_EQ(eq().enabled, each.on_after) << each.value;
    }
    QSignalSpy changed(&preferences, &Preferences::prefs_changed);
    // Index 10 matches no band, so nothing in the settings changes, yet the signal still arrives
    // with mask 0.
    preferences.set_eq_value(1, 10, true, 6);
    EXPECT_EQ(changed.takeFirst().at(0).toULongLong(), 0U);
}

TEST_F(EqualiserTest, PresetsResetAndToggleSayWhatTheyDid) {
    preferences.apply_eq_preset(4);
    EXPECT_EQ(eq_summary(eq()), "Vocal");
    EXPECT_EQ(notices.toast_text(), "EQ: Vocal");
    preferences.toggle_eq();
    EXPECT_EQ(notices.toast_text(), "Equalizer bypassed");
    preferences.reset_eq_flat();
    // The toggle above had already bypassed the equaliser; resetting flattens the bands without
    // switching it back on.
    EXPECT_FALSE(eq().enabled);
    EXPECT_EQ(eq().bands_db, EqSettings{}.bands_db);
    preferences.toggle_eq();
    EXPECT_EQ(notices.toast_text(), "Equalizer ON");
    preferences.apply_eq_preset(0);
    EXPECT_EQ(eq_summary(eq()), "Flat");
}

}  // namespace
}  // namespace vantor
