#include "settings_fixture.hpp"
#include "support/server/standin.hpp"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// Pictures of every section and of the equaliser, in a dark and a light scheme, to look at.

namespace vantor::test {
namespace {

TEST(SettingsScreenshots, EverySectionAndTheEqualizerInADarkAndALightScheme) {
    // Declared before the server, which is given a folder inside it, so that it is destroyed after
    // the server.
    const TempHome library;
    const StandIn server({"--demo", library.path() / "demo", "--demo-albums", "3"});
    SettingsFixture app;
    app.start(server.url());
    ASSERT_TRUE(app.wait_for([&] { return !app.view().library().library()->tracks.tracks.empty(); }));
    app.open_settings();
    // The server section with the error of a failed attempt beside its fields, and a failed test
    // of the same address beside the connected status line.
    app.view().navigator().set_server_url_text("http://127.0.0.1:9");
    app.view().navigator().set_server_user_text("demo");
    app.view().navigator().submit_server_setup("http://127.0.0.1:9", "demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.view().navigator().server_error().isEmpty(); }, 10000));
    app.click("set-srv-ping");
    ASSERT_TRUE(app.wait_for([&] { return app.text_of("set-srv-test-status").startsWith("Failed: "); }));
    app.window().settle();
    for (const char* line : {"set-srv-status", "set-srv-test-status"}) {
        EXPECT_FALSE(app.find(line)->property("truncated").toBool())
            << line << ": " << app.text_of(line).toStdString();
    }
    // Taken in scene coordinates, because each item's own rectangle starts from its own origin and
    // the two could not be compared.
    const QRectF status =
        app.find("set-srv-status")->mapRectToScene(app.find("set-srv-status")->boundingRect());
    const QRectF test =
        app.find("set-srv-test-status")->mapRectToScene(app.find("set-srv-test-status")->boundingRect());
    EXPECT_FALSE(status.intersects(test));
    for (const int scheme : {0, 6}) {
        app.view().preferences().set_scheme(scheme);
        app.view().preferences().set_custom_accent(scheme == 0 ? -1 : 0x2255CC);
        const std::string side = scheme == 0 ? "dark" : "light";
        // Starts again for each scheme and is raised before use, so the names run from
        // settings-dark-1 to settings-dark-5, then likewise for light.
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
        // Closed before the next pass, which pictures the Settings page again, and before the
        // click on it after the loop.
        app.view().navigator().close_equalizer();
        app.window().settle();
    }
    // A short answer stays on the status line, at its right end.
    app.view().navigator().set_server_url_text(QString::fromStdString(server.url()));
    app.click("set-srv-ping");
    // The earlier result began with "Failed: ", so this prefix cannot be met by the text left from
    // that test.
    ASSERT_TRUE(app.wait_for([&] { return app.text_of("set-srv-test-status").startsWith("OK · "); }))
        << app.text_of("set-srv-test-status").toStdString();
    app.window().settle();
    const auto scene_rect = [&](const char* name) {
        QQuickItem* item = app.find(name);
        return item->mapRectToScene(item->boundingRect());
    };
    // Centres at most 1 apart put both texts on one line; the check after it makes sure they do
    // not overlap there.
    EXPECT_NEAR(scene_rect("set-srv-test-status").center().y(), scene_rect("set-srv-status").center().y(), 1);
    EXPECT_FALSE(scene_rect("set-srv-test-status").intersects(scene_rect("set-srv-status")));
    EXPECT_FALSE(app.window().save_screenshot("settings-server-ok").empty());
}

}  // namespace
}  // namespace vantor::test
