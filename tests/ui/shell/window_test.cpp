#include "player_window.hpp"

#include <QTest>

#include <gmock/gmock.h>

// The frame of the window: what a first start shows, the sidebar, the toast and the status bar.

namespace vantor::test {
namespace {

using Window = PlayerWindow;

TEST_F(Window, AnEmptyHomeOpensTheServerDialog) {
    open();
    EXPECT_TRUE(shown("server-modal-backdrop"));
    EXPECT_EQ(text_of("server-url-input"), "http://127.0.0.1:4533");
    EXPECT_EQ(text_of("server-user-input"), "");
    // Why the player is signed out, until a connection goes through.
    EXPECT_THAT(text_of("status-text").toStdString(), testing::StartsWith("can't read "));
    EXPECT_EQ(text_of("sidebar-status"), text_of("status-text"));
    qml().save_screenshot("shell-first-start");
}

}  // namespace
}  // namespace vantor::test
