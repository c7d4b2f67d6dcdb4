#include "library/config.hpp"
#include "player_window.hpp"
#include "support/server/standin.hpp"
#include "ui/theme/theme.hpp"

#include <QTest>

#include <gmock/gmock.h>

#include <filesystem>

// The connection dialog against the stand-in server, as a user goes through it.

namespace vantor::test {
namespace {

using SignIn = PlayerWindow;

/// Every byte of every file under `folder`, concatenated.
std::string all_file_bytes(const Path& folder) {
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += file_bytes(entry.path());
    }
    return bytes;
}

TEST_F(SignIn, TheRightPasswordSyncsAndARestartSignsInByItself) {
    const StandIn server;
    const std::string secret = "Tr0ub4dor-&-xyzzy";
    // The doubled braces are fmt's escape for single ones. The password goes into the JSON as it
    // is, so it must hold no quote or backslash.
    server.set_users(fmt::format(R"({{"ana": {{"password": "{}", "admin": false}}}})", secret));
    open();
    ASSERT_TRUE(shown("server-modal-backdrop"));
    // A first start: no error anywhere, and no password to keep.
    EXPECT_EQ(view().notices().server_status_text(), std::nullopt);
    EXPECT_EQ(qml().find("server-password-input")->property("placeholder").toString(), "Password");
    EXPECT_EQ(text_of("sidebar-status"), "no server yet");
    EXPECT_EQ(qml().find("sidebar-status")->property("lineCount").toInt(), 1);

    const auto submit = [&](const QString& url, const QString& user, const QString& password) {
        qml().find("server-url-input")->setProperty("text", url);
        qml().find("server-user-input")->setProperty("text", user);
        qml().click("server-password-input");
        // Typing adds to what the field holds, so the last attempt's password has to go first.
        qml().find("server-password-input")->setProperty("text", "");
        qml().type_text(password);
        qml().key(Qt::Key_Return);
    };

    // mid(7) drops the seven characters of the http scheme, leaving the same host under one that
    // the form must refuse. The refusal is read without a wait, so it has to come within the
    // submit itself.
    submit("ftp://" + QString::fromStdString(server.url()).mid(7), "ana", "x");
    EXPECT_EQ(text_of("srv-error"), "Server URL must start with http:// or https:// and include a host");

    submit(QString::fromStdString(server.url()), "ana", "wrong");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return text_of("srv-error") == "Sign-in failed. Check your username and password."; }));
    EXPECT_TRUE(shown("server-modal-backdrop"));

    // The slash at the end and the spaces round the name must be gone from what is saved: the
    // config and the keychain are checked for the bare forms below.
    submit(QString::fromStdString(server.url()) + "/", "  ana ", QString::fromStdString(secret));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("server-modal-backdrop"); }, 10000));
    EXPECT_EQ(qml().find_if_made("srv-error"), nullptr) << "the dialog went with its form";
    EXPECT_EQ(keychain.passwords["ana"], secret);
    const auto config = load_config(config_path());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->server_url, server.url());
    EXPECT_EQ(config->username, "ana");
    // The dialog closes on the sign-in; the albums arrive later with the sync, so they get a wait
    // of their own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view().library().library()->library.albums.empty(); }, 20000));
    // The form keeps no password once it closed.
    EXPECT_EQ(view().navigator().property("server_password_text").toString(), "");
    qml().save_screenshot("shell-signed-in");

    close();
    open();
    // The saved config and the password in the keychain are enough, so the restart must not ask.
    EXPECT_FALSE(shown("server-modal-backdrop"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of("sidebar-status") != "connecting…"; }, 20000));
    view().navigator().open_server_setup();
    EXPECT_EQ(qml().find("server-password-input")->property("placeholder").toString(),
              "Leave blank to keep existing");
    // The files are read only after the player is gone, so that anything it writes while closing
    // is searched too.
    close();

    EXPECT_THAT(all_file_bytes(home.path()), testing::Not(testing::HasSubstr(secret)));
}

// Save & Connect from the settings page: a failed attempt stays beside the fields in plain words
// until the next one, and the status line no longer says connected.
// A start whose sign-in is refused leaves an empty library that says so, not a sync that never ends;
// the right password then fills it.
TEST_F(SignIn, AnEmptyLibraryAfterAFailedSignInSaysItIsNotSignedIn) {
    const StandIn server;
    // With a config and a password in place, `open` signs in without the dialog, here with a
    // password the server refuses.
    ASSERT_TRUE(save_config(config_path(), Config{server.url(), "demo"}));
    keychain.passwords["demo"] = "wrong";
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().sync().signing_in(); }, 10000));
    EXPECT_TRUE(view().notices().server_status_text().has_value());
    // The start page, a shelf, and the albums say the same.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of("shelves-empty-title") == "Not signed in"; }, 2000))
        << text_of("shelves-empty-title").toStdString();
    view().navigator().open_sidebar_entry(0);
    qml().settle();
    EXPECT_EQ(text_of("browse-empty-title"), "Not signed in");
    EXPECT_EQ(text_of("browse-empty-text"),
              "Navidrome turned the sign-in down, so nothing synced. The status line says why.");
    qml().save_screenshot("shell-sign-in-refused");

    // The password is changed in the keychain alone, so the resync has to read it from there
    // again.
    keychain.passwords["demo"] = "demo";
    view().sync().resync_library();
    // Read without a wait: the title has to change within the resync call, not when the first
    // albums arrive.
    EXPECT_EQ(text_of("browse-empty-title"), "Syncing library");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view().library().library()->library.albums.empty(); }, 20000));
    close();
}

// Where nothing was signed in at all, the empty library says what did happen instead.
TEST_F(SignIn, AnEmptyLibraryAfterAFailedStartSaysWhatStoppedIt) {
    const StandIn too_old({"--reference", "6:12:3", "--server-version", "0.54.5"});
    const struct {
        std::string url;
        QString title;
        QString text;
    } cases[] = {
        {"http://127.0.0.1:9", "Can't reach Navidrome",
         "Nothing answered at the server, so nothing synced. The player tries again on its own; the "
         "status line says why."},
        {too_old.url(), "Nothing synced",
         "Navidrome answered, but the sync couldn't go on. The status line says why."},
    };
    // The password is right this time, so that neither start ends as a refused sign-in, which has
    // a message of its own.
    keychain.passwords["demo"] = "demo";
    for (const auto& start : cases) {
        // Each start overwrites the config in the same home, so the runs differ in the server
        // alone.
        ASSERT_TRUE(save_config(config_path(), Config{start.url, "demo"}));
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view().sync().album_failure().has_value(); }, 10000));
        view().navigator().open_sidebar_entry(0);
        qml().settle();
        EXPECT_EQ(text_of("browse-empty-title"), start.title) << start.url;
        EXPECT_EQ(text_of("browse-empty-text"), start.text) << start.url;
        // The narrow sidebar shows the status line's message whole, on as many lines as it takes.
        const QQuickItem* status = qml().find("sidebar-status");
        EXPECT_EQ(status->property("text").toString().toStdString(),
                  view().notices().server_status_text().value_or(""));
        EXPECT_FALSE(status->property("truncated").toBool()) << start.url;
        for (const ColorScheme scheme : {ColorScheme::PlainLight, ColorScheme::PlainDark}) {
            ui::Theme::instance().apply(scheme, std::nullopt, std::nullopt);
            qml().settle();
            // Two starts in two schemes give four pictures; the second start in the dark scheme is
            // shell-start-old-server-dark.
            qml().save_screenshot(fmt::format("shell-start-{}-{}",
                                              start.title == "Nothing synced" ? "old-server" : "unreached",
                                              scheme == ColorScheme::PlainDark ? "dark" : "light"));
        }
        close();
    }
}

// The settings page stays open from the first good attempt through a failed one and another good
// one, so its error and status line have to follow along without being opened again.
TEST_F(SignIn, AFailedAttemptStaysBesideTheFieldsAndTheStatusSaysSo) {
    const StandIn server;
    open();
    view().navigator().submit_server_setup(QString::fromStdString(server.url()), "demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    view().navigator().toggle_settings();
    QCoreApplication::processEvents();
    EXPECT_THAT(text_of("set-srv-status").toStdString(), testing::StartsWith("CONNECTED · "));

    view().navigator().submit_server_setup("http://127.0.0.1:9", "demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    const QString refused = "Couldn't reach Navidrome: nothing answers at 127.0.0.1:9";
    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of("set-srv-error") == refused; }));
    EXPECT_THAT(text_of("set-srv-status").toStdString(), testing::StartsWith("OFFLINE · "));
    // The clock is the test's own, so ten seconds pass at once. The toast runs out, while the
    // error beside the fields belongs to the attempt and stays.
    clock.advance(std::chrono::seconds(10));
    view().notices().expire_toast();
    EXPECT_EQ(text_of("set-srv-error"), refused) << "outlives the toast";

    view().navigator().submit_server_setup(QString::fromStdString(server.url()), "demo", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of("set-srv-error").isEmpty(); }));
    EXPECT_THAT(text_of("set-srv-status").toStdString(), testing::StartsWith("CONNECTED · "));
    close();
}

// Closing the dialog, or leaving the settings page, while a connection runs gives nothing up: the
// connection ends as it would have, with its toast.
TEST_F(SignIn, AConnectionGoesOnWhenItsFormIsLeftBehind) {
    const StandIn server;
    // The login is held for a second, so that the attempt is still running when Escape and the
    // visit to the settings come. Otherwise it could end first, and the checks would say nothing
    // about a form left behind.
    server.fault(R"({"path": "/auth/login", "action": "stall", "seconds": 1})");
    open();
    ASSERT_TRUE(shown("server-modal-backdrop"));
    qml().find("server-url-input")->setProperty("text", QString::fromStdString(server.url()));
    qml().find("server-user-input")->setProperty("text", "demo");
    qml().find("server-password-input")->setProperty("text", "demo");
    qml().click("srv-connect");
    ASSERT_TRUE(view().navigator().server_connecting());
    qml().key(Qt::Key_Escape);
    EXPECT_FALSE(shown("server-modal-backdrop"));
    EXPECT_EQ(view().notices().server_status_text(), fmt::format("Connecting to {} as demo…", server.url()))
        << "the attempt goes on where it can be seen";
    // The first toggle opens the settings page and the second leaves it.
    view().navigator().toggle_settings();
    view().navigator().toggle_settings();
    EXPECT_TRUE(view().navigator().server_connecting()) << "submits wait for it";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    EXPECT_EQ(view().notices().toast_text(), "Connected — syncing library…");
    EXPECT_EQ(view().notices().server_status_text(), std::nullopt);
    const auto config = load_config(config_path());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->username, "demo");
    EXPECT_FALSE(shown("server-modal-backdrop"));

    // Saved from the settings page, the connection leaves a dialog opened meanwhile alone.
    view().navigator().submit_server_setup(QString::fromStdString(server.url()), "demo", "demo");
    ASSERT_TRUE(view().navigator().server_connecting());
    view().navigator().open_server_setup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    // Runs the events still waiting, so that a dialog the finished connection was about to close
    // would be gone before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("server-modal-backdrop"));

    // An attempt that fails out of sight says so where it said it went on.
    server.fault(R"({"path": "/auth/login", "action": "stall", "seconds": 1})");
    // Only the password is set, so the dialog has to bring the server and user itself.
    qml().find("server-password-input")->setProperty("text", "wrong");
    qml().click("srv-connect");
    ASSERT_TRUE(view().navigator().server_connecting());
    qml().click("srv-cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().navigator().server_connecting(); }, 10000));
    // The dialog with its own error line is closed, so the status line is left to carry the
    // message.
    EXPECT_EQ(view().notices().server_status_text(), "Sign-in failed. Check your username and password.");
    close();
}

}  // namespace
}  // namespace vantor::test
