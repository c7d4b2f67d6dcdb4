#include "library/cache_files.hpp"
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

TEST_F(Window, ALibraryCacheWithoutAlbumsStillOpensTheServerDialog) {
    put_file(library_cache_path(), "not a library");
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("server-modal-backdrop"); }, 5000));
}

TEST_F(Window, TheOverlaysStackInOneOrderWithTheToastOnTop) {
    open();
    const std::vector<std::string> order = {"CommandPalette", "ShortcutsModal", "EqualizerModal",
                                            "PlaylistModal",  "ServerDialog",   "TagEditorModal",
                                            "OfflineModal",   "ToastPill"};
    std::vector<std::pair<std::size_t, qreal>> stack;
    for (const QQuickItem* child : qml().root().childItems()) {
        const std::string type = child->metaObject()->className();
        for (std::size_t place = 0; place < order.size(); ++place) {
            if (type.starts_with(order[place] + "_") || type == order[place])
                stack.emplace_back(place, child->z());
        }
    }
    ASSERT_EQ(stack.size(), order.size());
    std::ranges::sort(stack);
    for (std::size_t below = 0; below + 1 < stack.size(); ++below)
        EXPECT_LT(stack[below].second, stack[below + 1].second)
            << order[below] << " under " << order[below + 1];
}

}  // namespace
}  // namespace vantor::test
