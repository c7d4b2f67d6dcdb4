#include "app/lyrics.hpp"

#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/server/standin.hpp"

#include <QCoreApplication>
#include <QSignalSpy>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(CurrentLyricLine, LightsJustBeforeTheLineIsSung) {
    const std::vector<RawLine> lines = {
        {0, "one"}, {5000, "two"}, {std::nullopt, "untimed"}, {12000, "three"}};
    struct Case {
        double position_secs;
        std::optional<std::size_t> line;
    } cases[] = {{0, 0}, {4.87, 0}, {4.9, 1}, {11.9, 3}, {-2, 0}, {std::nan(""), 0}, {99, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(current_lyric_line(lines, c.position_secs), c.line) << c.position_secs;
    // Before the first start nothing is current; out of order, the last one in the list wins.
    EXPECT_EQ(current_lyric_line({{10000, "late"}}, 2), std::nullopt);
    // At 10 s both lines have started, and index 1 wins although its start is the earlier one.
    EXPECT_EQ(current_lyric_line({{9000, "b"}, {1000, "a"}}, 10), 1U);
}

int argc = 1;
char program[] = "app_tests";
char* argv[] = {program, nullptr};

class LyricsStoreTest : public testing::Test {
  protected:
    void SetUp() override { session.set_subsonic_client(SubsonicClient{server.url(), "demo", "s", "t"}); }

    // The text goes into the JSON unescaped, so first_line must hold no quote or backslash.
    // Doubled braces are literal ones for fmt.
    void answer_synced(std::string_view first_line) const {
        server.answer_subsonic(
            "/rest/getLyricsBySongId",
            fmt::format(R"({{"status":"ok","lyricsList":{{"structuredLyrics":[{{"synced":true,"line":[)"
                        R"({{"start":0,"value":"{}"}},{{"start":4000,"value":"second"}}]}}]}}}})",
                        first_line));
    }

    /// Waits for the fetch in flight, then looks again.
    LyricsState settle(const QueueItem& item) {
        // The spy sees only signals emitted after this line. Call settle while a fetch is still
        // pending, or the wait runs its full 5 s and fails.
        QSignalSpy arrived(&store, &LyricsStore::lyrics_changed);
        EXPECT_TRUE(arrived.wait(5000));
        return store.lookup(item);
    }

    std::size_t lyrics_requests() const { return server.requests_to("/rest/getLyricsBySongId").size(); }

    QCoreApplication application{argc, argv};
    const test::StandIn server{{"--reference", "2:4:1"}};
    test::ManualClock clock;
    test::Keychain keychain;
    TaskRunner runner{2};
    Session session{std::nullopt, keychain, runner};
    // Declared after the session and clock it is built from, so it is destroyed before them.
    LyricsStore store{session, clock};
    const QueueItem item{.track_id = "s1", .title = "Title", .artist = "Artist"};
};

TEST_F(LyricsStoreTest, AsksOncePerTrackHoweverOftenItIsShown) {
    answer_synced("<b>first</b>");
    EXPECT_EQ(store.lookup(item).kind, LyricsState::Kind::Loading);
    EXPECT_EQ(store.lookup(item).kind, LyricsState::Kind::Loading);
    const LyricsState state = settle(item);
    ASSERT_EQ(state.kind, LyricsState::Kind::Lines);
    EXPECT_TRUE(state.lyrics->synced);
    EXPECT_EQ(state.lyrics->lines.at(0).value, "<b>first</b>");
    for (int i = 0; i < 5; ++i) store.lookup(item);
    EXPECT_EQ(lyrics_requests(), 1U);
}

TEST_F(LyricsStoreTest, AfterANetworkFailureTheRetryBringsThem) {
    server.fault(R"({"path": "/rest/getLyricsBySongId", "action": "drop"})");
    store.lookup(item);
    EXPECT_EQ(settle(item).kind, LyricsState::Kind::Missing);
    // Not again until 30 s have passed.
    clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(store.lookup(item).kind, LyricsState::Kind::Missing);
    EXPECT_EQ(lyrics_requests(), 1U);
    // 29 + 1 makes exactly 30 s, which is already enough for a new request.
    clock.advance(std::chrono::seconds(1));
    answer_synced("back");
    EXPECT_EQ(store.lookup(item).kind, LyricsState::Kind::Loading);
    const LyricsState state = settle(item);
    ASSERT_EQ(state.kind, LyricsState::Kind::Lines);
    EXPECT_EQ(state.lyrics->lines.at(0).value, "back");
}

TEST_F(LyricsStoreTest, SignedOutAsksNothingUntilSignedIn) {
    session.set_subsonic_client(std::nullopt);
    // Without a client the state is still Loading, not Missing, though no request goes out.
    EXPECT_EQ(store.lookup(item).kind, LyricsState::Kind::Loading);
    EXPECT_EQ(lyrics_requests(), 0U);
    SetUp();
    answer_synced("now");
    store.lookup(item);
    EXPECT_EQ(settle(item).kind, LyricsState::Kind::Lines);
}

TEST_F(LyricsStoreTest, AResyncForgetsWhatTheOldAnswersSaid) {
    answer_synced("old");
    store.lookup(item);
    ASSERT_EQ(settle(item).kind, LyricsState::Kind::Lines);
    store.forget_all();
    // The reply must change before the next lookup, since that lookup sends the request.
    answer_synced("new");
    EXPECT_EQ(store.lookup(item).kind, LyricsState::Kind::Loading);
    EXPECT_EQ(settle(item).lyrics->lines.at(0).value, "new");
}

}  // namespace
}  // namespace vantor
