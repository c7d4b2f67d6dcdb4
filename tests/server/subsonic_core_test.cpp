#include "server/subsonic_client.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::HasSubstr;

// The salt stands before the token here, while the URL carries them the other way round, as t=f00d
// and s=abc123.
SubsonicClient at(std::string base) {
    return {std::move(base), "me", "abc123", "f00d"};
}

const SubsonicClient me = at("http://music.example:4533");

TEST(SubsonicUrl, PutsTheCredentialsFirstAndEncodesEveryPair) {
    EXPECT_EQ(me.method_url("ping"),
              "http://music.example:4533/rest/ping?u=me&t=f00d&s=abc123&v=1.16.1&c=vantor&f=json");

    // Any number of slashes at the end of the base gives the same URL, and a path in the base is
    // kept in front of /rest.
    for (const char* base : {"http://music.example:4533/", "http://music.example:4533///"}) {
        EXPECT_EQ(at(base).method_url("ping"), me.method_url("ping")) << base;
    }
    EXPECT_THAT(at("https://host/music/").method_url("getAlbum"),
                testing::StartsWith("https://host/music/rest/getAlbum?"));

    // Values are encoded as in a form: a space becomes +, so a real + has to become %2B, and é
    // becomes its two UTF-8 bytes. A repeated key keeps all its values in the order given.
    const auto url = me.method_url(
        "createPlaylist", {{"name", "a b&c=d+ é"}, {"songId", "1"}, {"songId", "2"}, {"songId", "3"}});
    EXPECT_THAT(url, testing::EndsWith("&f=json&name=a+b%26c%3Dd%2B+%C3%A9&songId=1&songId=2&songId=3"));
}

TEST(SubsonicUrl, ABaseThatIsNoAddressSendsNothing) {
    const test::StandIn server;
    // Building the URL does not fail for such a base; the error appears when the request is made,
    // and as a network error.
    for (const char* base : {"", "music.example", "/relative"}) {
        const auto url = at(base).method_url("ping");
        const auto body = get_response_body(url);
        ASSERT_FALSE(body) << base;
        EXPECT_EQ(body.error().kind, ServerError::Network);
    }
    EXPECT_TRUE(server.log().empty());
}

TEST(SubsonicReply, ReadsTheStatusAndTheErrorObject) {
    struct Case {
        std::string body;
        std::optional<std::string> error;  // none for success
    };
    const auto reply = [](std::string_view inner) {
        return fmt::format(R"({{"subsonic-response":{}}})", inner);
    };
    // The status decides first: "ok" succeeds even with an error object beside it, and "OK" is not
    // "ok". For a failure the code is tried next, then the wording, since code 0 covers both a
    // denied permission and a full disk. Other codes pass the server's message on, and an empty or
    // missing message leaves only the status to report.
    const Case cases[] = {
        {reply(R"({"status":"ok","version":"1.16.1","extra":{"a":[1]}})"), std::nullopt},
        {reply(R"({"status":"ok","error":{"code":40}})"), std::nullopt},
        {reply(R"({"status":"OK"})"), "unexpected response: status OK"},
        {reply(R"({"status":"failed","error":{"code":40,"message":"Wrong username or password"}})"),
         "sign-in rejected"},
        // Signed in, but not allowed: code 50, and before 0.61 an edit of another user's playlist.
        {reply(R"({"status":"failed","error":{"code":50}})"), "this account isn't allowed to do that"},
        {reply(
             R"({"status":"failed","error":{"code":0,"message":"Internal Server Error: permission denied"}})"),
         "this account isn't allowed to do that"},
        {reply(R"({"status":"failed","error":{"code":0,"message":"Internal Server Error: disk full"}})"),
         "unexpected response: Internal Server Error: disk full"},
        {reply(R"({"status":"failed","error":{"code":70,"message":"Album not found"}})"),
         "unexpected response: Album not found"},
        {reply(R"({"status":"failed","error":{"code":70,"message":""}})"),
         "unexpected response: status failed"},
        {reply(R"({"status":"failed"})"), "unexpected response: status failed"},
        {reply(R"({"status":"failed","error":null})"), "unexpected response: status failed"},
    };
    for (const Case& item : cases) {
        const auto outcome = check_status_response(item.body);
        if (!item.error) {
            EXPECT_TRUE(outcome) << item.body;
        } else {
            ASSERT_FALSE(outcome) << item.body;
            EXPECT_EQ(outcome.error().text(), *item.error) << item.body;
        }
    }
}

TEST(SubsonicReply, AMalformedReplyIsUnexpectedWithItsPlace) {
    // The reader is strict: a negative code, text after the document, a repeated field and a
    // missing one all fail. Only part of each message is compared, because the place in the text
    // follows it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"subsonic-response":{"status":"failed","error":{"code":-4}}})", "expected u32"},
        {R"({"subsonic-response":{"status":"ok"}} {})", "trailing characters"},
        {R"({"subsonic-response":{"status":"ok","status":"ok"}})", "duplicate field `status`"},
        {R"({"subsonic-response":{}})", "missing field `status`"},
        {R"({"other":1})", "missing field `subsonic-response`"},
        {"<html>", "at line 1 column"},
    };
    for (const auto& [body, message] : cases) {
        const auto outcome = check_status_response(body);
        ASSERT_FALSE(outcome) << body;
        EXPECT_EQ(outcome.error().kind, ServerError::Unexpected) << body;
        EXPECT_THAT(outcome.error().text(), HasSubstr(message)) << body;
    }
}

TEST(SubsonicReply, AnHttpFailureIsNotReadFurther) {
    const test::StandIn server;
    // The body alone would read as success, so the error can only come from the 404.
    server.answer("/rest/ping", R"({"subsonic-response":{"status":"ok"}})", "application/json", 404);
    const auto body = get_response_body(at(server.url()).method_url("ping"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), ServerError::http(404));
    EXPECT_EQ(body.error().text(), "server returned HTTP 404");
}

}  // namespace
}  // namespace vantor
