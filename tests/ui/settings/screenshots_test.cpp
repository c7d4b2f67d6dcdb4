#include "settings_fixture.hpp"

#include <QTest>

#include <gtest/gtest.h>

// Pictures of every section and of the equaliser, in a dark and a light scheme, to look at.

namespace vantor::test {
namespace {

TEST(SettingsScreenshots, EverySectionAndTheEqualizerInADarkAndALightScheme) {
    SettingsFixture app;
    app.start();
    app.open_settings();
    // The server section with the error of a failed attempt beside its fields.
    app.view().navigator().set_server_url_text("http://127.0.0.1:9");
    app.view().navigator().set_server_user_text("demo");
    app.view().navigator().submit_server_setup("http://127.0.0.1:9", "demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.view().navigator().server_error().isEmpty(); }, 10000));
    for (const int scheme : {0, 6}) {
        app.view().preferences().set_scheme(scheme);
        app.view().preferences().set_custom_accent(scheme == 0 ? -1 : 0x2255CC);
        const std::string side = scheme == 0 ? "dark" : "light";
        int shot = 0;
        for (const char* anchor :
             {"set-reset-defaults", "set-scheme-0", "set-start-0", "set-srv-save", "set-clear-art"}) {
            app.reveal(anchor);
            EXPECT_FALSE(
                app.window().save_screenshot("settings-" + side + "-" + std::to_string(++shot)).empty());
        }
        app.view().preferences().apply_eq_preset(1);
        app.view().navigator().open_equalizer();
        // Past the card's fade-in.
        QTest::qWait(600);
        app.window().settle();
        EXPECT_FALSE(app.window().save_screenshot("equalizer-" + side).empty());
        app.view().navigator().close_equalizer();
        app.window().settle();
    }
}

}  // namespace
}  // namespace vantor::test
