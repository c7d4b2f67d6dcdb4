#include "app/vantor_view.hpp"

#include "library/cache_files.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>
#include <QTest>

#include <gmock/gmock.h>

namespace vantor {
namespace {

using test::file_bytes;
using test::put_file;

/// A keychain that holds nothing: these starts have no server.
class EmptyKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view account) override {
        return fail_with(missing_password_text(account, "not found"));
    }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class StartTest : public testing::Test {
  protected:
    std::unique_ptr<VantorView> start() {
        return std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
    }

    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    EmptyKeychain keychain;
};

TEST_F(StartTest, APreferenceChangedJustBeforeQuitAndThePositionAreOnDisk) {
    PlayQueue saved;
    saved.items.push_back(QueueItem{.track_id = "t1", .title = "One", .duration_secs = 300});
    saved.current = 0;
    saved.position_secs = 95.5;
    ASSERT_TRUE(save_queue(queue_json_path(), saved));
    {
        auto view = start();
        view->preferences().set_density(static_cast<int>(Density::Spacious));
        view->playback().set_volume(0.3F);
        view->flush_on_quit();
    }
    EXPECT_EQ(load_prefs(prefs_path()).density, Density::Spacious);
    const PlayQueue after = load_queue(queue_json_path(), 1);
    EXPECT_EQ(after.position_secs, 95.5);
    EXPECT_EQ(after.volume, 0.3F);
}

TEST_F(StartTest, EachStateFileMissingCutOrGarbageStillStarts) {
    const std::string whole_prefs = prefs_text(Prefs{});
    const std::vector<Path> files = {prefs_path(), queue_json_path(), config_path(), library_cache_path(),
                                     tracks_cache_path()};
    for (const Path& broken : files) {
        for (const std::string_view kind : {"missing", "cut", "garbage"}) {
            std::filesystem::remove_all(home.path() / "Library");
            if (kind != "missing") {
                put_file(broken,
                         kind == "cut" ? whole_prefs.substr(0, whole_prefs.size() / 2) : "\x01\xff garbage");
            }
            {
                auto view = start();
                QTest::qWait(50);
                view->tick();
                EXPECT_EQ(view->playback().queue().items.size(), 0U) << path_text(broken) << " " << kind;
                view->flush_on_quit();
            }
            const bool backup_due = broken == prefs_path() && kind != "missing";
            EXPECT_EQ(std::filesystem::exists(Path(broken) += ".bak"), backup_due)
                << path_text(broken) << " " << kind;
        }
    }
}

}  // namespace
}  // namespace vantor
