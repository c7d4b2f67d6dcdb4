#include "app/vantor_view.hpp"
#include "base/paths.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vantor {
namespace {

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

/// Keeps what the player tells the system.
class RecordingSession final : public MediaSession {
  public:
    void attach(RemoteCommands& commands) override { remote = &commands; }
    void publish(const std::optional<NowPlayingInfo>& info) override { published.push_back(info); }
    void set_status_item_enabled(bool enabled) override { status_item = enabled; }

    RemoteCommands* remote = nullptr;
    std::vector<std::optional<NowPlayingInfo>> published;
    std::optional<bool> status_item;
};

class NowPlayingInfoTest : public testing::Test {
  protected:
    test::TempHome home;
    QCoreApplication application{argc, argv};
    test::ManualClock clock;
    test::Keychain keychain;
    std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();

    /// A player whose saved queue holds `items`, the first one current.
    std::unique_ptr<VantorView> start(std::vector<QueueItem> items) {
        PlayQueue saved;
        saved.items = std::move(items);
        if (!saved.items.empty()) saved.current = 0;
        EXPECT_TRUE(save_queue(queue_json_path(), saved));
        return std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain,
                                                     system_trash(), system_file_manager(), session});
    }
};

TEST_F(NowPlayingInfoTest, TheSystemHearsWhatPlaysAndTheStatusItemFollowsItsPreference) {
    {
        auto idle = start({});
        idle->tick();
        ASSERT_FALSE(session->published.empty());
        EXPECT_EQ(session->published.back(), std::nullopt) << "nothing plays";
        idle->flush_on_quit();
    }
    auto player = start({QueueItem{.track_id = "t1",
                                   .title = "Night Drive",
                                   .artist = "Someone",
                                   .album_name = "Roads",
                                   .duration_secs = 200}});
    VantorView& view = *player;
    ASSERT_NE(session->remote, nullptr);
    EXPECT_EQ(session->status_item, true);
    // The restored entry is told as the player starts, before its first tick.
    ASSERT_FALSE(session->published.empty());
    const auto& info = session->published.back();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->track_id, "t1");
    EXPECT_EQ(info->title, "Night Drive");
    EXPECT_EQ(info->album, "Roads");
    // The engine knows no length yet: the entry's own.
    EXPECT_EQ(info->duration_secs, 200);
    EXPECT_FALSE(info->favourite);

    // The preference takes the status item away.
    view.preferences().toggle_menubar();
    EXPECT_EQ(session->status_item, false);
    view.flush_on_quit();
}

}  // namespace
}  // namespace vantor
