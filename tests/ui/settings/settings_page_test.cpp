/*
 * Works the Settings page by item name and checks each result in the preferences, in the theme and
 * texts on screen, and in places in the saved file or after a restart. Every test gets its own
 * fixture, started without a server and with the page already open. Clicks go through the fixture,
 * which scrolls the item into sight first, while hovering and typing go straight to the window.
 * Some states are set through the controllers directly, where the way to reach them is not what is
 * being tested.
 */
#include "app/prefs.hpp"
#include "settings_fixture.hpp"
#include "ui/theme/theme.hpp"

#include <gmock/gmock.h>

#include <fstream>

// The Settings page over real controllers: every control changes what it says at once, and what it
// changed is there again after a restart.

namespace vantor::test {
namespace {

class SettingsPage : public testing::Test {
  protected:
    void SetUp() override {
        app.start();
        app.open_settings();
    }

    // Looks the preferences up through the current view on each call. A restart destroys the old
    // view, so a reference kept from before it must not be used afterwards.
    const Prefs& prefs() { return app.view().preferences().prefs(); }
    QString toast() { return app.view().notices().toast(); }
    void click(const QString& name) { app.click(name); }

    SettingsFixture app;
};

TEST_F(SettingsPage, EveryOptionChangesItsPreferenceAndSurvivesARestart) {
    click("set-rg-2");
    click("rg-preamp-inc");
    click("rg-preamp-inc");
    click("rg-fb-dec");
    click("set-prefetch");
    click("set-queue-end-0");
    click("set-seek-3");
    click("set-prev-2");
    click("set-den-0");
    click("set-catno");
    click("set-sleeve-ink");
    click("set-start-5");
    click("set-vm-2");
    click("set-scrobble");
    click("set-menubar");
    click("set-scheme-7");

    // Starts from the default preferences and lists only what the clicks changed. Comparing the
    // whole struct therefore also catches a click that altered some other option.
    Prefs wanted;
    wanted.replay_gain = ReplayGainMode::Track;
    // Each stepper click moves by 1 dB: two up give 2 here, and one down gives -1 for the
    // fallback.
    wanted.rg_preamp_db = 2;
    wanted.rg_fallback_db = -1;
    wanted.prefetch_enabled = false;
    wanted.queue_end = QueueEnd::Stop;
    wanted.seek_step_secs = 30;
    wanted.preview_start_pct = 50;
    wanted.density = Density::Compact;
    wanted.show_catno = false;
    wanted.sleeve_ink = true;
    wanted.startup_page = StartupPage::Favourites;
    wanted.default_view_mode = ViewMode::Table;
    wanted.scrobble_enabled = false;
    wanted.menubar_enabled = false;
    wanted.scheme = ColorScheme::GruvboxLight;
    EXPECT_EQ(prefs(), wanted);
    // The number at the end of the card's name is the theme's own scheme index, so set-scheme-7
    // has to give 7.
    EXPECT_EQ(ui::Theme::instance().scheme(), 7) << "the scheme shows at once";
    EXPECT_EQ(app.text_of("settings-caption"), "CONFIGURATION · Gruvbox Light · LIGHT");
    EXPECT_EQ(app.find("set-seek-3")->property("selected").toBool(), true);

    app.run_due_saves();
    // The new view shares only the home and the fixture's members with the old one, so equal
    // preferences must have been read back from storage.
    app.start();
    EXPECT_EQ(prefs(), wanted) << "the options came back from prefs.json";
}

TEST_F(SettingsPage, SteppersStopAtTheirLimitsAndTheValueResetsToZero) {
    // Eight clicks from 0 go two past the limit of 6, so the last two must change nothing.
    for (int i = 0; i < 8; ++i) click("rg-preamp-inc");
    EXPECT_EQ(prefs().rg_preamp_db, 6);
    EXPECT_EQ(app.text_of("rg-preamp-reset"), "+6 dB");
    click("rg-preamp-reset");
    EXPECT_EQ(prefs().rg_preamp_db, 0);
    EXPECT_EQ(app.text_of("rg-preamp-reset"), "+0 dB");
    // The fallback already stands at its upper limit of 0, unlike the preamp, which may go up to
    // 6.
    click("rg-fb-inc");
    EXPECT_EQ(prefs().rg_fallback_db, 0);
    // Fourteen clicks down, two more than the limit of -12 needs.
    for (int i = 0; i < 14; ++i) click("rg-fb-dec");
    EXPECT_EQ(prefs().rg_fallback_db, -12);
    EXPECT_EQ(app.text_of("rg-fb-reset"), "-12 dB");
}

TEST_F(SettingsPage, HoveringASchemePreviewsItWithoutSavingAndAClickKeepsIt) {
    const Path file = prefs_path();
    // Hovering does not scroll the page, so the card is brought into sight first.
    app.reveal("set-scheme-3");
    app.window().hover("set-scheme-3");
    app.window().settle();
    EXPECT_EQ(ui::Theme::instance().scheme(), 3) << "Nord shows while the pointer rests on it";
    EXPECT_EQ(app.text_of("settings-caption"), "CONFIGURATION · Nord · DARK");
    // The preview lives in the theme alone: it shows scheme 3 while the preference still names the
    // old one.
    EXPECT_EQ(prefs().scheme, ColorScheme::PlainDark);
    // The save delay is run out on purpose, so that a missing file means nothing was due and not
    // that it was too early to tell.
    app.run_due_saves();
    EXPECT_FALSE(std::filesystem::exists(file)) << "a preview writes nothing";

    app.window().hover("settings-caption");
    app.window().settle();
    EXPECT_EQ(ui::Theme::instance().scheme(), 0) << "leaving the card brings the chosen scheme back";

    // The card is hovered before the click, so the click lands on a scheme that is already being
    // previewed. Moving away afterwards must leave 8 in place and not fall back to 0, as it did
    // for the preview above.
    app.window().hover("set-scheme-8");
    click("set-scheme-8");
    EXPECT_EQ(prefs().scheme, ColorScheme::SolarizedLight);
    app.window().hover("settings-caption");
    app.window().settle();
    EXPECT_EQ(ui::Theme::instance().scheme(), 8) << "the scheme clicked stays";
    app.run_due_saves();
    EXPECT_EQ(load_prefs(file).scheme, ColorScheme::SolarizedLight);
}

TEST_F(SettingsPage, ResetDefaultsPutsEveryPreferenceBack) {
    // Moves the accent, the output device, the equaliser and a plain switch away from their
    // defaults, so that the reset has something of each kind to undo.
    app.view().preferences().set_custom_accent(0x2050F0);
    click("dev-out-1");
    EXPECT_EQ(toast(), "Output: Fake Headphones");
    app.view().preferences().apply_eq_preset(3);
    click("set-catno");
    app.window().settle();
    // Checked before the reset, since otherwise finding the button hidden afterwards would prove
    // nothing.
    ASSERT_TRUE(app.find("set-accent-reset")->isVisible());

    click("set-reset-defaults");
    EXPECT_EQ(prefs(), Prefs{});
    EXPECT_EQ(toast(), "Settings reset to defaults");
    EXPECT_FALSE(app.find("set-accent-reset")->isVisible());
    EXPECT_TRUE(app.find("dev-system-default")->property("current").toBool());
    EXPECT_EQ(app.text_of("set-eq"), "Off · Open");
}

TEST_F(SettingsPage, ClassicSchemesHideTheAccentControls) {
    app.view().preferences().set_custom_accent(0x0A0B0C);
    app.window().settle();
    EXPECT_THAT(app.find("color-picker")->parentItem()->property("visible").toBool(), true);
    click("set-scheme-1");
    EXPECT_FALSE(app.find("color-picker")->isVisible());
    EXPECT_FALSE(app.find("set-sleeve-ink")->isVisible());
    // Back on scheme 0 the accent is shown again with its old value: a classic scheme hides the
    // accent but does not clear it.
    click("set-scheme-0");
    EXPECT_TRUE(app.find("set-accent-reset")->isVisible()) << "the accent is still set";
    EXPECT_EQ(prefs().custom_accent, 0x0A0B0CU);
}

TEST_F(SettingsPage, ThePickerSetsAndClearsTheCustomAccent) {
    click("color-picker-swatch");
    click("color-picker-colour-5");
    // Stops the test here when no colour was set, because the next line dereferences the optional.
    ASSERT_TRUE(prefs().custom_accent.has_value());
    EXPECT_EQ(*prefs().custom_accent, 0x43A6F0U);
    click("color-picker-swatch");
    click("color-picker-clear");
    EXPECT_FALSE(prefs().custom_accent.has_value());
}

// The page's fields and the dialog's are boxes in the panel colour, not the page's; the dialog's
// password field reveals what it holds but has no button that empties it.
TEST_F(SettingsPage, TheConnectionFieldsAreBoxesInThePanelColour) {
    // Opening the dialog over the page puts both sets of fields in the window at once, so one loop
    // can check all six.
    app.view().navigator().open_server_setup();
    app.window().settle();
    const QColor panel = ui::Theme::instance().surface();
    // If the two colours were equal, the check of each box below could not tell the panel's from
    // the page's.
    ASSERT_NE(panel, ui::Theme::instance().background());
    struct Field {
        const char* name;
        qreal height;
    };
    for (const Field field : {Field{"set-srv-url", 32}, Field{"set-srv-user", 32},
                              Field{"set-srv-password", 32}, Field{"server-url-input", 34},
                              Field{"server-user-input", 34}, Field{"server-password-input", 34}}) {
        SCOPED_TRACE(field.name);
        QQuickItem* input = app.find(field.name);
        ASSERT_NE(input, nullptr);
        // Gives every field some text, so that the missing clear button on the password field
        // further down is not just the result of an empty field.
        input->setProperty("text", "something");
        EXPECT_EQ(input->height(), field.height);
        const auto* box = input->property("background").value<QQuickItem*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->property("color").value<QColor>(), panel);
    }
    app.window().settle();
    EXPECT_TRUE(app.find("server-password-input-reveal")->isVisible());
    EXPECT_FALSE(app.find("server-password-input-clear")->isVisible());
    EXPECT_TRUE(app.find("server-user-input-clear")->isVisible());
}

// The equaliser over the page takes the keys from the field they were in: they act as the window's
// keys, and after it closes they still do, while the hidden field stays as it was.
TEST_F(SettingsPage, TheEqualiserTakesTheKeysFromThePagesFieldAndGivesThemToTheWindow) {
    click("set-srv-password");
    ASSERT_TRUE(app.find("set-srv-password")->hasActiveFocus());
    // A copy, taken before the key press, because prefs() reads the live value.
    const ColorScheme scheme = prefs().scheme;
    app.view().navigator().open_equalizer();
    app.window().settle();
    app.window().key(Qt::Key_T, Qt::ShiftModifier);
    app.window().key(Qt::Key_R);
    EXPECT_NE(prefs().scheme, scheme);
    // The four presses of R in this test read 1, 2, 0 and 1: repeat has three states and wraps
    // round, and a press that went to the field instead would break the sequence.
    EXPECT_EQ(app.view().playback().repeat(), 1);
    app.window().key(Qt::Key_Escape);
    app.window().settle();
    EXPECT_FALSE(app.view().navigator().eq_open());
    app.window().key(Qt::Key_R);
    EXPECT_EQ(app.view().playback().repeat(), 2);
    // Still empty, so neither the T nor either R was typed into the field.
    EXPECT_EQ(app.text_of("set-srv-password"), "");

    // The keyboard reference does the same.
    click("set-srv-password");
    // With the field focused this is plain text and does not open the reference, which is why the
    // next line opens it through the navigator. The single character must still be there, alone,
    // at the end.
    app.window().type_text("?");
    app.view().navigator().toggle_shortcuts();
    app.window().settle();
    app.window().key(Qt::Key_R);
    EXPECT_EQ(app.view().playback().repeat(), 0);
    app.window().key(Qt::Key_Escape);
    app.window().settle();
    EXPECT_FALSE(app.view().navigator().shortcuts_open());
    app.window().key(Qt::Key_R);
    EXPECT_EQ(app.view().playback().repeat(), 1);
    EXPECT_EQ(app.text_of("set-srv-password"), "?");
}

// The dialog and the page show one form: what is typed in one is in the other; coming back to the
// page keeps the address and the name but not the password; the dialog opens on what is stored.
TEST_F(SettingsPage, TheDialogAndThePageShareOneConnectionForm) {
    const auto text = [&](const char* name) { return app.find(name)->property("text").toString(); };
    const QString stored = text("set-srv-url");
    ASSERT_FALSE(stored.isEmpty());
    click("set-srv-url");
    // The click may put the cursor anywhere in the address; End makes sure the text is appended.
    app.window().key(Qt::Key_End);
    app.window().type_text("/music");
    click("set-srv-password");
    app.window().type_text("secret");
    EXPECT_EQ(app.view().navigator().server_url_text(), stored + "/music");

    // Leaves Settings for another section and comes back, which must drop the password but keep
    // the edited address.
    app.view().navigator().navigate(SectionKind::Labels);
    app.window().settle();
    app.open_settings();
    EXPECT_EQ(text("set-srv-url"), stored + "/music");
    EXPECT_EQ(text("set-srv-password"), "");

    app.view().navigator().open_server_setup();
    app.window().settle();
    EXPECT_EQ(text("server-url-input"), stored);
    // Opening the dialog resets the shared form, so the page's own field loses the unsaved
    // "/music" too.
    EXPECT_EQ(text("set-srv-url"), stored);
}

}  // namespace
}  // namespace vantor::test
