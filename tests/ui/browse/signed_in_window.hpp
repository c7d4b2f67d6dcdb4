#pragma once

#include "player_window.hpp"
#include "support/server/standin.hpp"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace vantor::test {

/// The whole window signed in to the stand-in server through its own form, with the library's
/// albums and tracks in, on the albums page.
class SignedInWindow : public PlayerWindow {
  protected:
    SignedInWindow() = default;
    explicit SignedInWindow(std::vector<std::string> server_arguments)
        : server(std::move(server_arguments)) {}

    /// Waits for `albums` albums at least, as many as the stand-in serves.
    void sign_in(std::size_t albums = 30) {
        open();
        qml().find("server-url-input")->setProperty("text", QString::fromStdString(server.url()));
        qml().find("server-user-input")->setProperty("text", "demo");
        qml().click("server-password-input");
        qml().type_text("demo");
        QSignalSpy tracks_synced(&view().sync(), &Sync::tracks_synced);
        qml().key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("server-modal-backdrop"); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view().library().library()->library.albums.size() >= albums; }, 20000));
        // Both stages done, so that no late track sync extends a queue that a test is building.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tracks_synced.count() > 0; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view().sync().tracks_syncing(); }, 20000));
        view().navigator().open_sidebar_entry(0);
        qml().settle();
    }

    const StandIn server;
};

}  // namespace vantor::test
