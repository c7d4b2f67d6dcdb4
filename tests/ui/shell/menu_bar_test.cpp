#include "ui/shell/menu_bar.hpp"

#include "player_window.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>

#include <gmock/gmock.h>

// The menus of the menu bar, chosen as a user chooses them.

namespace vantor::test {
namespace {

/// The menu bar is a widget: this folder's tests run under the widgets application, as the program does.
class WidgetsApplication : public testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance() != nullptr) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vantor-test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the process
    }
};
[[maybe_unused]] testing::Environment* const widgets =
    testing::AddGlobalTestEnvironment(new WidgetsApplication);

using MenuBar = PlayerWindow;

TEST_F(MenuBar, EachItemRunsItsActionAsItsKeyDoesAndBindsNoKeyOfItsOwn) {
    open();
    view().navigator().close_server_setup();
    const std::unique_ptr<QMenuBar> bar = ui::make_menu_bar(dispatcher());
    QStringList titles;
    std::vector<QAction*> items;
    for (QAction* menu : bar->actions()) {
        titles << menu->text();
        for (QAction* item : menu->menu()->actions()) {
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
            if (!item->isSeparator()) items.push_back(item);
        }
    }
    EXPECT_THAT(titles, testing::ElementsAre("vantor", "File", "Playback"));
    ASSERT_EQ(items.size(), 18U);

    const auto item = [&](const QString& text) {
        const auto found = std::ranges::find(items, text, &QAction::text);
        return found == items.end() ? nullptr : *found;
    };
    QSignalSpy fired(&dispatcher(), &ui::KeyDispatcher::triggered);
    ASSERT_NE(item("Toggle Queue"), nullptr);
    item("Toggle Queue")->trigger();
    qml().settle();
    EXPECT_THAT(fired.count() > 0 ? fired.first().first().toString() : QString(), "vantor::ToggleQueue");
    EXPECT_TRUE(view().navigator().queue_open());

    QSignalSpy quitting(&dispatcher(), &ui::KeyDispatcher::quit_requested);
    ASSERT_NE(item("Quit vantor"), nullptr);
    item("Quit vantor")->trigger();
    EXPECT_EQ(quitting.count(), 1);
}

// Qt hands a menu bar to a Linux desktop only where a global menu's registrar is on the session
// bus; the player asks the same before it makes one, on a bus of the test's own.
TEST(AppMenus, AreMadeOnlyWhereTheDesktopHasABarToShowThem) {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForReadyRead(5000)) << "no bus";
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
    QDBusConnection player = QDBusConnection::connectToBus(address, QStringLiteral("player"));
    ASSERT_TRUE(desktop.isConnected() && player.isConnected());

    EXPECT_FALSE(ui::desktop_shows_app_menus(player));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("com.canonical.AppMenu.Registrar")));
    EXPECT_TRUE(ui::desktop_shows_app_menus(player));

    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("player"));
    daemon.kill();
    daemon.waitForFinished();
}

}  // namespace
}  // namespace vantor::test
