/*
 * Checks the main window from its opening size to the saving of settings when it ends. Tests that
 * need a window make a temporary home, build a player view over a manual clock, fake audio and an
 * in-memory keychain, then open the window on that view. What a test wants loaded must be in the
 * home before the view is built. Items are looked up by object name in the QML tree, and logged
 * warnings are checked once the windows are gone.
 */
#include "ui/shell/main_window.hpp"

#include "app/prefs.hpp"
#include "library/cache_files.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/library/memory_keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/theme/theme.hpp"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>

namespace vantor::test {
namespace {

TEST(MainWindow, OpensCentredAndNoLargerThanTheDisplay) {
    // The spare room is split evenly on each axis: (1440 - 1160) / 2 = 140 and (900 - 760) / 2 =
    // 70.
    EXPECT_EQ(ui::main_window_bounds(QRect(0, 0, 1440, 900)), QRect(140, 70, 1160, 760));
    EXPECT_EQ(ui::main_window_bounds(QRect(0, 0, 1024, 700)), QRect(0, 0, 1024, 700));
    // The axes are limited separately: the width fits and is centred at (1280 - 1160) / 2 = 60,
    // while the height is cut from 760 to 700 and starts at 0.
    EXPECT_EQ(ui::main_window_bounds(QRect(0, 0, 1280, 700)), QRect(60, 0, 1160, 700));
    // With no display to measure, the preferred size is kept and placed at the origin.
    EXPECT_EQ(ui::main_window_bounds(std::nullopt), QRect(0, 0, 1160, 760));
}

/// The offscreen platform can't bring a window to the front, and says so; the views say nothing.
void expect_no_view_warnings() {
    QStringList warnings = take_logged_warnings();
    warnings.removeIf([](const QString& warning) { return warning.contains("raise()"); });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Searches depth first through the visual children, the item itself included, and returns the
// first match, or null if there is none.
QQuickItem* item_named(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = item_named(child, name)) return found;
    }
    return nullptr;
}

/// The player of the home's files in its main window, shown.
struct ShownWindow {
    // The order of these members matters: the view is built from the clock and keychain, the main
    // window from the view, and `window` refers into `main`. They are destroyed in reverse.
    ManualClock clock;
    MemoryKeychain keychain;
    VantorView view{Platform{clock, std::make_shared<FakeAudio>(), keychain}};
    ui::MainWindow main{view};
    QQuickView& window = main.window();

    ShownWindow() {
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(MainWindow, WithAnEmptyHomeOpensOnTheServerDialog) {
    ensure_gui_application();
    TempHome home;
    {
        // The inner scope destroys the window and its view before the warnings are read, so those
        // logged during teardown count too.
        ShownWindow shown;
        QQuickView& window = shown.window;
        EXPECT_EQ(window.title(), "vantor");
        const QQuickItem* dialog = item_named(window.rootObject(), "server-modal-backdrop");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        const QQuickItem* url = item_named(window.rootObject(), "server-url-input");
        ASSERT_NE(url, nullptr);
        EXPECT_TRUE(url->hasActiveFocus());
    }
    expect_no_view_warnings();
}

TEST(MainWindow, ItsFirstFrameShowsTheLibraryOfTheCaches) {
    ensure_gui_application();
    TempHome home;
    std::vector<Album> albums(2);
    albums[0].id = "a1";
    albums[0].labels = {"Warp"};
    albums[1].id = "a2";
    albums[1].labels = {"Rephlex"};
    ASSERT_TRUE(write_library_cache(library_cache_path(), albums));
    ManualClock clock;
    MemoryKeychain keychain;
    VantorView view(Platform{clock, std::make_shared<FakeAudio>(), keychain});
    {
        // No event has been handled yet: this is what the first frame draws.
        ui::MainWindow window(view);
        const QQuickItem* shelves = item_named(window.window().rootObject(), "shelves");
        ASSERT_NE(shelves, nullptr);
        // Each album has a label of its own, so two albums make two shelves.
        EXPECT_EQ(shelves->property("count").toInt(), 2);
        const QQuickItem* dialog = item_named(window.window().rootObject(), "server-modal-backdrop");
        // The dialog may be absent or merely hidden; both mean that it does not cover the library.
        EXPECT_TRUE(dialog == nullptr || !dialog->isVisible());
    }
    view.flush_on_quit();
    expect_no_view_warnings();
}

// The window's background is its clear colour, which must follow the scheme as the page does.
TEST(MainWindow, ItsBackgroundFollowsTheScheme) {
    ensure_gui_application();
    TempHome home;
    std::vector<Album> albums(1);
    albums[0].id = "a1";
    ASSERT_TRUE(write_library_cache(library_cache_path(), albums));
    {
        ShownWindow shown;
        // The navigation bar above the page draws no background of its own.
        const QPoint nav_bar(shown.window.width() / 2, 8);
        // Two different schemes are set in turn, so at least one step is a real change whichever
        // scheme was in use before.
        for (const int scheme : {6, 0}) {
            shown.view.preferences().set_scheme(scheme);
            const QColor background = ui::Theme::instance().background();
            // The new colour reaches the screen with a later repaint, so a fresh grab is taken
            // until it matches.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return shown.window.grabWindow().pixelColor(nav_bar) == background;
            })) << "scheme "
                << scheme << ": " << shown.window.grabWindow().pixelColor(nav_bar).name().toStdString()
                << " where " << background.name().toStdString();
        }
        shown.view.flush_on_quit();
    }
    expect_no_view_warnings();
}

TEST(MainWindow, ClosingItOrQuittingEndsTheProgramAndSaves) {
    ensure_gui_application();
    const std::pair<const char*, std::function<void(ui::MainWindow&)>> endings[] = {
        {"close", [](ui::MainWindow& window) { window.window().close(); }},
        {"close with the mini player open",
         [](ui::MainWindow& window) {
             QTest::keyClick(&window.window(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
             // Waits for the mini player's window to exist, so that the main window closes while a
             // second one is open.
             EXPECT_TRUE(QTest::qWaitFor([&] { return window.mini_window().window() != nullptr; }));
             window.window().close();
         }},
        {"ctrl-w",
         [](ui::MainWindow& window) { QTest::keyClick(&window.window(), Qt::Key_W, Qt::ControlModifier); }},
        {"ctrl-q",
         [](ui::MainWindow& window) { QTest::keyClick(&window.window(), Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& [name, end] : endings) {
        TempHome home;
        ManualClock clock;
        MemoryKeychain keychain;
        VantorView view(Platform{clock, std::make_shared<FakeAudio>(), keychain});
        // Lets closing the last window end exec(). It is switched off again after the loop
        // returns, so that windows closed by other tests don't ask the application to quit.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        {
            ui::MainWindow window(view);
            window.show();
            view.preferences().set_density(static_cast<int>(Density::Spacious));
            view.playback().set_volume(0.25F);
            // The ending runs from a timer because it has to happen inside exec(). The captured
            // references stay valid, as exec() blocks in this scope.
            QTimer::singleShot(100, [&window, &end] { end(window); });
            QGuiApplication::exec();
        }
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The view is still alive here, so the files must have been written as the window ended,
        // without waiting for the view's destructor.
        EXPECT_EQ(load_prefs(prefs_path()).density, Density::Spacious) << name;
        EXPECT_EQ(load_queue(queue_json_path(), 1).volume, 0.25F) << name;
    }
    expect_no_view_warnings();
}

}  // namespace
}  // namespace vantor::test
