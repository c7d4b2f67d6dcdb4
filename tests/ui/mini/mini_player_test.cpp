/*
 * Drives the mini player's window with made-up mouse and key events, and reads what came of them
 * from the playback status, the clock, the navigator and the preferences. One demo server serves
 * the whole suite, while each test gets its own view, main window and mini window. A test first
 * plays generated sine files, then opens the window; items can be looked up only while that window
 * exists. Any warning logged by the end of a test fails it.
 */
#include "app/queue_entry.hpp"
#include "bar_fixture.hpp"
#include "support/player/audio_files.hpp"
#include "support/server/standin.hpp"
#include "ui/mini/mini_window.hpp"
#include "ui/theme/color_scheme.hpp"
#include "ui/theme/theme.hpp"

#include <QQuickItem>
#include <QTest>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

// The mini player's window over a real root playing files of our own making.

namespace vantor::test {
namespace {

class MiniPlayerWindow : public testing::Test {
  protected:
    // The server is given a path inside the folder, so the folder is made first and deleted last.
    static void SetUpTestSuite() {
        folder = new TempHome;
        server = new StandIn({"--demo", folder->path() / "demo", "--demo-albums", "2"});
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    void SetUp() override {
        VantorView& view = fixture.start(server->url());
        // The tests index the track list up to tracks[2], so three tracks must have arrived before
        // any of them plays.
        ASSERT_TRUE(fixture.wait_for([&] { return view.library().library()->tracks.tracks.size() >= 3; }));
        main_window.resize(400, 300);
        main_window.show();
        mini = std::make_unique<ui::MiniWindow>(view, main_window);
    }

    void TearDown() override {
        // The mini window goes before the warnings are taken, so those logged while it closes
        // count too. The view and the main window it was built on are still alive here.
        mini.reset();
        const QStringList warnings = take_logged_warnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    // Queues the first `count` library tracks, each with a generated FLAC file of `seconds` length
    // named after its id. The map from id to file is handed over before the queue starts, so it is
    // in place for the first track. Returns once the status says Playing.
    void play(std::size_t count, double seconds) {
        const auto& tracks = fixture.view->library().library()->tracks.tracks;
        std::unordered_map<std::string, Path> files;
        std::vector<QueueItem> items;
        for (std::size_t i = 0; i < count; ++i) {
            const Path file = fixture.home / (tracks[i].id + ".flac");
            encode(sine(440, seconds), file);
            files.emplace(tracks[i].id, file);
            items.push_back(queue_item_from_entry(fixture.view->library().library()->library, tracks[i]));
        }
        fixture.view->playback().set_kept_files(std::move(files));
        fixture.view->playback().play_items(std::move(items), 0, false);
        ASSERT_TRUE(fixture.wait_for([&] { return status().state == PlaybackState::Playing; }));
    }

    // Toggles rather than opens, so call it once, with the mini player closed. The window is null
    // until then, hence the null test inside the wait. The check is an EXPECT because a gtest
    // ASSERT can't be used in a function that returns a value.
    QQuickWindow& open() {
        fixture.view->mini_player().toggle();
        EXPECT_TRUE(
            fixture.wait_for([&] { return mini->window() != nullptr && mini->window()->isExposed(); }));
        QTest::qWait(50);
        return *mini->window();
    }

    // Needs an open window, and gives null when no item has the name. centre_of uses the item
    // directly, so its name must exist.
    QQuickItem* find(const char* name) {
        return mini->window()->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    // A point at half the item's height and `fraction` of its width, in the window's coordinates:
    // 0.2 on a bar 300 wide is 60 from its left end.
    QPoint centre_of(const char* name, double fraction = 0.5) {
        QQuickItem* item = find(name);
        return item->mapToScene(QPointF(item->width() * fraction, item->height() / 2)).toPoint();
    }

    const PlaybackStatus& status() { return fixture.view->playback().status(); }

    static inline TempHome* folder = nullptr;
    static inline StandIn* server = nullptr;
    BarFixture fixture;
    QWindow main_window;
    // Declared after the fixture and the main window it refers to, so it would be destroyed before
    // them even without the reset in TearDown.
    std::unique_ptr<ui::MiniWindow> mini;
};

TEST_F(MiniPlayerWindow, ItsButtonsKeysAndSeekBarDriveTheSound) {
    play(3, 30);
    QQuickWindow& window = open();
    EXPECT_EQ(window.size(), QSize(380, 112));
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.transientParent(), nullptr);

    QTest::mouseClick(&window, Qt::LeftButton, {}, centre_of("mini-play"));
    ASSERT_TRUE(fixture.wait_for([&] { return status().state == PlaybackState::Paused; }));
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(fixture.wait_for([&] { return status().state == PlaybackState::Playing; }));

    const auto& tracks = fixture.view->library().library()->tracks.tracks;
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre_of("mini-next"));
    ASSERT_TRUE(fixture.wait_for([&] { return status().track_id == tracks[1].id; }));
    // With Control the arrows change the track; without it, further down, Left seeks within the
    // track.
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(fixture.wait_for([&] { return status().track_id == tracks[2].id; }));
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    ASSERT_TRUE(fixture.wait_for([&] { return status().track_id == tracks[1].id; }));
    // The bar reads the clock, which takes the new track at the view's next tick.
    ASSERT_TRUE(fixture.wait_for([&] {
        const PlaybackClock& clock = fixture.view->playback_clock();
        return clock.track_id() == tracks[1].id && std::abs(clock.duration() - 30.0) < 0.5;
    }));

    // The seek bar: a drag shows where it goes and the release seeks there once.
    const float volume = fixture.view->playback().volume();
    // One press lowers the volume by 0.05 and stops at 0: from 0.5 to 0.45, from 0.03 to 0.
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(fixture.view->playback().volume(), std::max(volume - 0.05F, 0.0F));
    QTest::mousePress(&window, Qt::LeftButton, {}, centre_of("mini-seek", 0.2));
    // Four moves of a tenth each take the pointer from 0.2 to 0.6 of the bar. On a 30-second track
    // that is 18 seconds, which the pending seek must show while the button is still held.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&window, centre_of("mini-seek", 0.2 + 0.1 * step));
    EXPECT_NEAR(*fixture.view->playback_clock().pending_seek(), 18.0, 0.8);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, centre_of("mini-seek", 0.6));
    ASSERT_TRUE(fixture.wait_for([&] { return status().position_secs >= 17.5; }));
    // The pending seek is looked at only after the sound has reached the new place, when it must
    // have been given up.
    EXPECT_FALSE(fixture.view->playback_clock().pending_seek());
    // The arrow keys step by the preference's seconds.
    const double before = status().position_secs;
    QTest::keyClick(&window, Qt::Key_Left);
    // Playback moves forward all the while, so a position more than two seconds lower can only
    // come from the seek.
    ASSERT_TRUE(fixture.wait_for([&] { return status().position_secs < before - 2; }));

    // Tab goes round the title, the label and the buttons, framed in the accent, and Return presses the one
    // it reached.
    QStringList reached;
    // There are six stops; the seventh press shows that the round starts again at the title.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        QQuickItem* focused = window.activeFocusItem();
        ASSERT_NE(focused, nullptr);
        const QList<QQuickItem*> children = focused->childItems();
        EXPECT_TRUE(std::ranges::any_of(children, [](QQuickItem* child) {
            // QML adds a generated suffix to the class name of a type, so only its beginning is
            // compared.
            return QString(child->metaObject()->className()).startsWith("FocusFrame") && child->isVisible();
        }));
        // The focus sits on an item inside the named control, so the name is read from the parent.
        reached << focused->parentItem()->objectName();
    }
    EXPECT_EQ(reached, QStringList({"mini-title", "mini-label", "mini-close", "mini-prev", "mini-play",
                                    "mini-next", "mini-title"}));
    // Focus is on the title again. Five presses pass the label, close, previous and play and end
    // on next, so Return moves from the second track to the third.
    for (int i = 0; i < 5; ++i) QTest::keyClick(&window, Qt::Key_Tab);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(fixture.wait_for([&] { return status().track_id == tracks[2].id; }));
}

TEST_F(MiniPlayerWindow, ClosingItLeavesThePlayerRunning) {
    play(1, 30);
    QQuickWindow& window = open();
    // The title opens its album in the main window; the mini player stays.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre_of("mini-title"));
    EXPECT_EQ(fixture.view->navigator().route(), "album");
    EXPECT_NE(mini->window(), nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre_of("mini-close"));
    ASSERT_TRUE(fixture.wait_for([&] { return mini->window() == nullptr; }));
    EXPECT_EQ(fixture.view->mini_player().state(), MiniWindowState::Closed);
    // The window's place must be on disk, the same as in memory, once the window has gone.
    EXPECT_EQ(load_prefs(prefs_path()).mini_place, fixture.view->preferences().prefs().mini_place);
    const double position = status().position_secs;
    // The state alone could say Playing with the sound stuck, so the position must also move on by
    // 0.3 seconds.
    ASSERT_TRUE(fixture.wait_for([&] { return status().position_secs > position + 0.3; }));
    EXPECT_EQ(status().state, PlaybackState::Playing);
}

TEST_F(MiniPlayerWindow, ScreenshotsDarkAndLight) {
    play(1, 30);
    QQuickWindow& window = open();
    for (const auto& [scheme, name] : {std::pair(0, "dark"), std::pair(6, "light")}) {
        ui::Theme::instance().apply(*ui::scheme_from_index(scheme), std::nullopt, std::nullopt);
        QTest::qWait(100);
        const auto file = screenshot_folder() / fmt::format("mini-player-{}.png", name);
        std::filesystem::create_directories(file.parent_path());
        const QImage shown = window.grabWindow();
        shown.save(QString::fromStdString(file.string()));
        // A 1 px edge all round, over the cover too, sets the window apart from the one below.
        const QRgb edge = ui::Theme::instance().border().rgb();
        const int right = shown.width() - 1;
        const int bottom = shown.height() - 1;
        // One point on each side: left, top, right and bottom. Pixels count from 0, so the last
        // column is the width less one.
        for (const QPoint point : {QPoint(0, 50), QPoint(200, 0), QPoint(right, 50), QPoint(200, bottom)}) {
            EXPECT_EQ(shown.pixel(point), edge) << name << " at " << point.x() << "," << point.y();
        }
    }
    ui::Theme::instance().apply(*ui::scheme_from_index(0), std::nullopt, std::nullopt);
    // An empty queue brings up the view for nothing playing; the wait lets it be drawn before the
    // picture.
    fixture.view->playback().clear_queue();
    QTest::qWait(100);
    window.grabWindow().save(
        QString::fromStdString((screenshot_folder() / "mini-player-nothing.png").string()));
    EXPECT_TRUE(find("mini-nothing")->isVisible());
}

}  // namespace
}  // namespace vantor::test
