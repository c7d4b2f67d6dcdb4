/*
 * Checks how a song's lyrics are fetched from a local test server. The fetch asks
 * getLyricsBySongId first and prefers synced lines; when that gives nothing usable, it asks
 * getLyrics by artist and title. The tests queue the replies, run the fetch, and then look at the
 * result and at the requests that the server logged. A song without lyrics is a success with an
 * empty value, while an outage is an error.
 */
#include "server/lyrics.hpp"

#include "support/server/printers.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

class LyricsFetch : public testing::Test {
  protected:
    /// The next answer to `method`: an "ok" reply with this payload.
    void answer(std::string_view method, std::string_view payload) const {
        // The payload goes inside the object, after the status, so it must be JSON members without
        // outer braces.
        server.answer_subsonic(fmt::format("/rest/{}", method),
                               fmt::format(R"({{"status":"ok",{}}})", payload));
    }

    ServerResult<std::optional<Lyrics>> fetch(std::string artist = "Artist",
                                              std::string title = "Title") const {
        return fetch_lyrics_task(client, "s1", artist, title);
    }

    // Declared before client, which takes its URL.
    const test::StandIn server{{"--reference", "2:4:1"}};
    const SubsonicClient client{server.url(), "demo", "s", "t"};
};

TEST_F(LyricsFetch, PrefersSyncedLinesAndKeepsThemAsSent) {
    answer(
        "getLyricsBySongId",
        R"("lyricsList":{"structuredLyrics":[{"synced":false,"line":[{"value":"plain"}]},)"
        R"({"synced":true,"lang":"eng","offset":100,"line":[{"start":2000,"value":"b"},{"start":1000,"value":""}]}]})");
    const auto lyrics = fetch();
    ASSERT_TRUE(lyrics && *lyrics);
    EXPECT_TRUE((*lyrics)->synced);
    // The synced block wins though it comes second. Its lines keep the order sent, 2000 before
    // 1000, the blank one stays, and the offset of 100 isn't applied.
    EXPECT_THAT((*lyrics)->lines, ElementsAre(RawLine{2000, "b"}, RawLine{1000, ""}));
    // The question mark ends the method's name; without it, getLyricsBySongId would match as well.
    EXPECT_TRUE(server.requests_to("/rest/getLyrics?").empty());

    answer("getLyricsBySongId",
           R"("lyricsList":{"structuredLyrics":[{"synced":true,"line":[{"value":"untimed"}]}]})");
    // Lines without a start time count as plain, whatever the block says.
    EXPECT_FALSE(fetch()->value().synced);
}

TEST_F(LyricsFetch, FallsBackToPlainLyricsWhenTheSongHasNone) {
    // These count as no lyrics: no list, blank text alone, and a start that isn't a whole number.
    const char* nothing_usable[] = {
        R"("lyricsList":{})",
        R"("lyricsList":{"structuredLyrics":[{"synced":true,"line":[{"start":1,"value":"  "}]}]})",
        R"("lyricsList":{"structuredLyrics":[{"line":[{"start":12.5,"value":"x"}]}]})",
    };
    for (const char* payload : nothing_usable) {
        answer("getLyricsBySongId", payload);
        answer("getLyrics", R"("lyrics":{"artist":"A","value":"\n\none\r\ntwo\n"})");
        const auto lyrics = fetch();
        ASSERT_TRUE(lyrics && *lyrics) << payload;
        EXPECT_FALSE((*lyrics)->synced);
        // The text "\n\none\r\ntwo\n" gives four lines: both leading blanks stay, "\r\n" is one
        // break, and the last break adds no line.
        EXPECT_THAT((*lyrics)->lines,
                    ElementsAre(RawLine{{}, ""}, RawLine{{}, ""}, RawLine{{}, "one"}, RawLine{{}, "two"}));
    }
    const auto asked = server.requests_to("/rest/getLyrics");
    EXPECT_EQ(asked.back().param("artist"), "Artist");

    answer("getLyricsBySongId", R"("lyricsList":{})");
    answer("getLyrics", R"("lyrics":{"value":" \n "})");
    EXPECT_EQ(fetch(), std::nullopt);

    const auto before = server.log().size();
    answer("getLyricsBySongId", R"("lyricsList":{})");
    EXPECT_EQ(fetch("   ", "Title"), std::nullopt);
    // One request and not two: with a blank artist, getLyrics isn't asked.
    EXPECT_EQ(server.log().size(), before + 1);
}

TEST_F(LyricsFetch, AnOutageIsAFailureAndNotAnAnswer) {
    server.fault(R"({"path": "/rest/getLyricsBySongId", "action": "status", "status": 404})");
    answer("getLyrics", R"("lyrics":{"value":"words"})");
    // A 404 leads on to the plain lyrics; the 503 below ends the fetch.
    EXPECT_TRUE(fetch()->has_value());

    server.fault(R"({"path": "/rest/getLyricsBySongId", "action": "status", "status": 503})");
    EXPECT_EQ(fetch().error(), ServerError::http(503));

    server.fault(R"({"path": "/rest/getLyricsBySongId", "action": "status", "status": 200, "body": "{}"})");
    server.fault(R"({"path": "/rest/getLyrics", "action": "status", "status": 502})");
    // The first reply holds no usable answer, so the fetch goes on, and the second request's error
    // is the one returned.
    EXPECT_EQ(fetch().error(), ServerError::http(502));

    const SubsonicClient unreachable{"http://127.0.0.1:9", "demo", "s", "t"};
    EXPECT_EQ(fetch_lyrics_task(unreachable, "s1", "A", "T").error().kind, ServerError::Network);
}

}  // namespace
}  // namespace vantor
