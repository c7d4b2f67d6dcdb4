#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/shell/theme_follower.hpp"
#include "ui/theme/theme.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gmock/gmock.h>

// The palette in the whole window over the stand-in's library, driven by the keyboard alone.

namespace vantor::test {
namespace {

class DemoKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view) override { return std::string("demo"); }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

class PaletteWindow : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = new StandIn(); }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override {
        ensure_gui_application();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
        ui::follow_appearance(view->appearance());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !view->library().library()->tracks.tracks.empty(); }, 20000));
        window = std::make_unique<QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                           QVariantMap{{"view", QVariant::fromValue(view.get())}},
                                           QSize(1160, 760));
        window->settle();
    }

    void TearDown() override {
        window.reset();
        view->flush_on_quit();
        view.reset();
    }

    ui::CommandPaletteModel& rows() {
        return *window->find("palette-backdrop")->property("rows").value<ui::CommandPaletteModel*>();
    }
    void open_and_type(const QString& text) {
        if (!view->navigator().palette_open()) window->key(Qt::Key_K, Qt::ControlModifier);
        window->settle();
        ASSERT_TRUE(view->navigator().palette_open());
        window->type_text(text);
        window->settle();
    }
    /// The row the palette highlights now.
    const ui::PaletteEntry& highlighted() {
        return rows().entries().at(static_cast<std::size_t>(rows().selected()));
    }

    TempHome home;
    static inline StandIn* server = nullptr;
    ManualClock clock;
    DemoKeychain keychain;
    std::unique_ptr<VantorView> view;
    std::unique_ptr<QmlView> window;
};

TEST_F(PaletteWindow, OpensPlaysQueuesNextAndPreviewsAThemeThatEscapeTakesBack) {
    const Album album = view->library().library()->library.albums.at(3);
    open_and_type(QString::fromStdString(album.name));
    EXPECT_EQ(window->find("palette-input")->property("text").toString().toStdString(), album.name);
    // The album's own row comes first among the albums; move down to it.
    for (int i = 0; i < 18 && highlighted().album_id != album.id; ++i) window->key(Qt::Key_Down);
    ASSERT_EQ(highlighted().album_id, album.id);
    window->key(Qt::Key_Return);
    window->settle();
    EXPECT_FALSE(view->navigator().palette_open());
    EXPECT_EQ(view->navigator().current(), NavTarget(AlbumPage{album.id}));

    open_and_type(QString::fromStdString(album.name));
    for (int i = 0; i < 18 && highlighted().album_id != album.id; ++i) window->key(Qt::Key_Down);
    window->key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playback().queue().items.empty(); }, 10000));
    EXPECT_EQ(view->playback().queue().items[0].album_id, album.id) << "⌘↵ plays the album";
    const std::size_t before = view->playback().queue().items.size();

    const Album other = view->library().library()->library.albums.at(5);
    open_and_type(QString::fromStdString(other.name));
    for (int i = 0; i < 18 && highlighted().album_id != other.id; ++i) window->key(Qt::Key_Down);
    window->key(Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().queue().items.size() > before; }, 10000));
    const PlayQueue& queue = view->playback().queue();
    EXPECT_EQ(queue.items.at(*queue.current + 1).album_id, other.id) << "⌥↵ queues the album next";

    const ColorScheme saved = view->preferences().prefs().scheme;
    open_and_type("theme nord");
    ASSERT_EQ(highlighted().kind, "THEME");
    EXPECT_EQ(view->appearance().scheme_preview(), static_cast<int>(ColorScheme::Nord)) << "shown at once";
    EXPECT_EQ(ui::Theme::instance().scheme(), static_cast<int>(ColorScheme::Nord));
    window->key(Qt::Key_Escape);
    window->settle();
    EXPECT_FALSE(view->navigator().palette_open());
    EXPECT_EQ(view->appearance().scheme_preview(), -1);
    EXPECT_EQ(view->preferences().prefs().scheme, saved);
    EXPECT_EQ(ui::Theme::instance().scheme(), static_cast<int>(saved));

    open_and_type("theme nord");
    window->key(Qt::Key_Return);
    EXPECT_EQ(view->preferences().prefs().scheme, ColorScheme::Nord) << "confirmed, it stays";
    EXPECT_EQ(view->notices().toast(), "Theme: Nord");
}

TEST_F(PaletteWindow, DownAndUpStopAtTheEndsAndAnEmptyListRunsNothing) {
    open_and_type("");
    const int count = rows().count();
    window->key(Qt::Key_Up);
    EXPECT_EQ(rows().selected(), 0);
    for (int i = 0; i < count + 3; ++i) window->key(Qt::Key_Down);
    EXPECT_EQ(rows().selected(), count - 1);
    open_and_type("zzqqxxjj");
    EXPECT_EQ(rows().count(), 0);
    EXPECT_TRUE(window->find("palette-empty")->isVisible());
    EXPECT_EQ(window->find("palette-count")->property("text").toString(), "0 results");
    window->key(Qt::Key_Return);
    EXPECT_TRUE(view->navigator().palette_open());
}

}  // namespace
}  // namespace vantor::test
