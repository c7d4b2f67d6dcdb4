/*
 * Starts the player window on a prepared home and checks what it shows by looking up QML items by
 * object name. A test that needs a cache, a config or a saved queue writes it before open(), so
 * that the window finds it at its start. After that the tests press keys and click, and read the
 * result from item properties or from the state behind view().
 */
#include "library/cache_files.hpp"
#include "library/config.hpp"
#include "player/queue/saved_queue.hpp"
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
    // A first start is no error: nothing is wrong, there is only no server yet.
    EXPECT_EQ(text_of("status-text"), "");
    EXPECT_EQ(text_of("sidebar-status"), "no server yet");
    EXPECT_EQ(qml().find("server-password-input")->property("placeholder").toString(), "Password");
    qml().save_screenshot("shell-first-start");
}

TEST_F(Window, ALibraryCacheWithoutAlbumsStillOpensTheServerDialog) {
    // The file exists but holds no albums, so its mere presence must not pass for a library.
    put_file(library_cache_path(), "not a library");
    open();
    // Waits, unlike the test above, because the dialog may come only after open() has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("server-modal-backdrop"); }, 5000));
}

// A window left alone draws nothing, whatever its lists hold and whatever was open.
TEST_F(Window, ListsLeftAloneDrawNoFrames) {
    std::vector<Album> albums(30);
    for (std::size_t i = 0; i < albums.size(); ++i) {
        albums[i].id = fmt::format("al-{}", i);
        albums[i].name = fmt::format("Album {}", i);
        // Six labels of five albums each: albums 0, 6, 12, 18 and 24 share "Label 0". The wait for
        // a count of 6 below rests on this.
        albums[i].labels = {fmt::format("Label {}", i % 6)};
    }
    ASSERT_TRUE(write_library_cache(library_cache_path(), albums));
    ASSERT_TRUE(save_config(config_path(), Config{"http://127.0.0.1:1", "demo"}));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qml().find("shelves")->property("count").toInt() == 6; }));
    const auto frames_while_left_alone = [&] {
        qml().settle();
        QTest::qWait(100);
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&qml().window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        QTest::qWait(400);
        // The lambda writes to the local frames, so the connection must end before this function
        // returns.
        QObject::disconnect(counting);
        return frames;
    };
    EXPECT_EQ(frames_while_left_alone(), 0) << "the shelves";
    qml().key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(shown("palette-list"));
    EXPECT_EQ(frames_while_left_alone(), 0) << "the palette";
}

TEST_F(Window, TheOverlaysStackInOneOrderWithTheToastOnTop) {
    open();
    const std::vector<std::string> order = {"CommandPalette", "ShortcutsModal", "EqualizerModal",
                                            "PlaylistModal",  "ServerDialog",   "TagEditorModal",
                                            "OfflineModal",   "ToastPill"};
    std::vector<std::pair<std::size_t, qreal>> stack;
    for (const QQuickItem* child : qml().root().childItems()) {
        // QML types report a class name with a generated suffix after an underscore. Matching the
        // name plus "_" keeps a longer type name with the same start from counting.
        const std::string type = child->metaObject()->className();
        for (std::size_t place = 0; place < order.size(); ++place) {
            if (type.starts_with(order[place] + "_") || type == order[place])
                stack.emplace_back(place, child->z());
        }
    }
    ASSERT_EQ(stack.size(), order.size());
    // Pairs sort by place first, so neighbours are neighbours in the expected order. The strict
    // comparison below then also rejects equal z values, where sibling order would decide.
    std::ranges::sort(stack);
    for (std::size_t below = 0; below + 1 < stack.size(); ++below)
        EXPECT_LT(stack[below].second, stack[below + 1].second)
            << order[below] << " under " << order[below + 1];
}

// The panel rises from the bar over the page, where a press elsewhere closes it: its own controls
// still take their presses.
TEST_F(Window, TheSignalPanelsControlsChangeWhatTheyShow) {
    PlayQueue saved;
    saved.items.push_back(QueueItem{.track_id = "t0", .title = "Track", .album_id = "al", .suffix = "flac"});
    saved.current = 0;
    ASSERT_TRUE(save_queue(queue_json_path(), saved));
    open();
    // No server is configured here, so the dialog opens at the start as in the first test and
    // would cover the bar.
    view().navigator().close_server_setup();
    qml().settle();
    qml().click("np-signal");
    ASSERT_TRUE(shown("signal-path-popover"));

    qml().click("sig-rg-2");
    qml().click("sig-slp-2");
    // A press that fell through to the page would have closed the panel.
    EXPECT_TRUE(shown("signal-path-popover"));
    EXPECT_EQ(view().preferences().prefs().replay_gain, ReplayGainMode::Track);
    EXPECT_TRUE(qml().find("sig-slp-2")->property("selected").toBool());

    qml().click("sig-eq");
    EXPECT_TRUE(view().navigator().eq_open());
    EXPECT_FALSE(view().playback_clock().signal_open());
}

}  // namespace
}  // namespace vantor::test
