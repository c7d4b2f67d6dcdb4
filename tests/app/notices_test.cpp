/*
 * Checks how long a toast stays and who may clear the status line. Time comes from a manual clock,
 * and a toast goes only when expire_toast is called after its time is up.
 */
#include "app/notices.hpp"

#include "support/manual_clock.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using namespace std::chrono_literals;

TEST(Notices, AToastLastsTwoPointFourSecondsFromItsLatestText) {
    test::ManualClock clock;
    Notices notices(clock);
    notices.show_toast("Queued 3 tracks");
    clock.advance(2s);
    notices.show_toast("Playing next");
    // 4399 ms after the first toast but 2399 ms after the second: the new text restarted the 2400
    // ms.
    clock.advance(2399ms);
    notices.expire_toast();
    EXPECT_EQ(notices.toast_text(), "Playing next");
    clock.advance(1ms);
    notices.expire_toast();
    EXPECT_EQ(notices.toast_text(), std::nullopt);
}

TEST(Notices, TheStatusLineIsClearedOnlyByItsOwnKindOfMessage) {
    test::ManualClock clock;
    Notices notices(clock);
    notices.set_server_status("Sync failed: server returned HTTP 500");
    // The prefix does not match the sync message, so the line stays.
    notices.clear_server_status_starting("Playback error:");
    EXPECT_EQ(notices.server_status_text(), "Sync failed: server returned HTTP 500");
    EXPECT_TRUE(notices.status_names_server());
    notices.set_playback_error("Playback error: device lost");
    EXPECT_FALSE(notices.status_names_server()) << "the server's settings can't mend one track";
    notices.clear_server_status_starting("Playback error:");
    EXPECT_EQ(notices.server_status_text(), std::nullopt);
    EXPECT_FALSE(notices.status_names_server());
    notices.set_playback_error("Playback error: device lost");
    // The text is the same in both calls, so the answer depends on which setter came last, not on
    // the wording.
    notices.set_server_status("Playback error: device lost");
    EXPECT_TRUE(notices.status_names_server());
}

}  // namespace
}  // namespace vantor
