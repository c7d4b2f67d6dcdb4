#include "server/write_backs.hpp"

#include "server/nd_session.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

/// The plays that could not be sent, as the offline store would keep them.
class RecordedPlays final : public PlayLog {
  public:
    // Returns how many plays are now kept, which scrobble_task passes on in its outcome.
    std::size_t record_play(const std::string& track_id, std::uint64_t at_ms) override {
        plays.emplace_back(track_id, at_ms);
        return plays.size();
    }
    std::vector<std::pair<std::string, std::uint64_t>> plays;
};

class WriteBacks : public testing::Test {
  protected:
    void SetUp() override {
        auto session = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(session);
        client = session->subsonic_client();
        // The sign-in is cleared from the log so that log[0] is the test's own first request.
        server.reset();
    }

    const test::StandIn server{{"--reference", "3:9:4"}};
    SubsonicClient client;
};

TEST_F(WriteBacks, SendsRatingsAndStarsAsTheServerExpects) {
    // The tasks return the error as text, or nothing on success. Refused calls are logged as well,
    // so the four calls here match log[0] to log[3].
    EXPECT_EQ(set_track_rating_task(client, "missing", 5), "unexpected response: not found");
    EXPECT_EQ(set_album_star_task(client, "al-1", true), std::nullopt);
    EXPECT_EQ(set_track_star_task(client, "tr-1", false), std::nullopt);
    EXPECT_EQ(set_album_rating_task(client, "unknown", 0), "unexpected response: not found");

    const auto log = server.log();
    EXPECT_EQ(log[0].param("rating"), "5");
    EXPECT_EQ(log[1].path, "/rest/star");
    EXPECT_EQ(log[1].param("albumId"), "al-1");
    EXPECT_EQ(log[2].path, "/rest/unstar");
    EXPECT_EQ(log[2].param("id"), "tr-1");
    EXPECT_EQ(log[3].param("rating"), "0");

    SubsonicClient stale = client;
    stale.token = "0000";
    EXPECT_EQ(set_track_star_task(stale, "tr-1", true), "sign-in rejected");
}

TEST_F(WriteBacks, KeepsAPlayThatCouldNotArriveForLater) {
    RecordedPlays later;
    SubsonicClient offline = client;
    // Nothing is expected to listen on this port, so the connection itself fails.
    offline.base_url = "http://127.0.0.1:9";
    // The outcome says that the play was kept and that one play is now waiting.
    EXPECT_EQ(scrobble_task(offline, "t1", 1'700'000'000'123, true, &later),
              (ScrobbleOutcome{true, 1, false}));
    EXPECT_EQ(later.plays.back().first, "t1");
    EXPECT_EQ(later.plays.back().second, 1'700'000'000'123U);

    // A server that answers 503 counts like one out of reach: the play is kept as the second.
    server.fault(R"({"path": "/rest/scrobble", "action": "status", "status": 503})");
    EXPECT_EQ(scrobble_task(client, "t2", 5, true, &later), (ScrobbleOutcome{true, 2, false}));

    SubsonicClient stale = client;
    stale.token = "0000";
    // A rejected sign-in keeps the play too, as the third.
    EXPECT_EQ(scrobble_task(stale, "t3", 6, true, &later), (ScrobbleOutcome{true, 3}));

    // A refusal or a garbled answer would fail again, and a notice is worth nothing later.
    server.fault(R"({"path": "/rest/scrobble", "action": "html"})");
    EXPECT_EQ(scrobble_task(client, "t4", 7, true, &later), ScrobbleOutcome{});
    // With submission false the call is only a notice, so it is dropped; the next play is lost
    // because there is no log to keep it. The count stays at three.
    EXPECT_EQ(scrobble_task(offline, "t5", 8, false, &later), (ScrobbleOutcome{false, 0, false}));
    EXPECT_EQ(scrobble_task(offline, "t6", 9, true, nullptr), (ScrobbleOutcome{false, 0, false}));
    EXPECT_EQ(later.plays.size(), 3U);

    EXPECT_EQ(scrobble_task(client, "t7", 10, false, &later), ScrobbleOutcome{});
    EXPECT_EQ(server.requests_to("/rest/scrobble").back().param("submission"), "false");
}

TEST_F(WriteBacks, StartsAScanAndFollowsIt) {
    ASSERT_TRUE(client.start_scan());
    EXPECT_EQ(client.get_scan_status(), true);

    auto guest = navidrome_login(server.url(), "guest", "guest");
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->subsonic_client().start_scan().error(), ServerError::not_allowed());

    // A reply without a "scanning" field reads as no scan running.
    server.answer_subsonic("/rest/getScanStatus", R"({"status":"ok","scanStatus":{"count":3}})");
    EXPECT_EQ(client.get_scan_status(), false);
}

}  // namespace
}  // namespace vantor
