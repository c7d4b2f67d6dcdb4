#include "base/files.hpp"
#include "web/auth/session_store.hpp"
#include "web_fixture.hpp"

#include <sys/stat.h>

namespace vantor::web::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

class SignIn : public WebServerTest {
  protected:
    // A server that takes many sign-ins, for tests of the web's own limits.
    SignIn() : WebServerTest({"--reference", "30:200:7", "--login-limit", "100"}) {
        server_login_limit = 100;
        start();
    }

    std::size_t logins() const { return server.requests_to("/auth/login").size(); }
    Reply attempt(std::string_view password, std::vector<http::Header> extra = {}) const {
        extra.push_back({"Content-Type", "application/x-www-form-urlencoded"});
        return post("/login", fmt::format("username=demo&password={}", password), extra);
    }
};

TEST_F(SignIn, OpensASessionThatSurvivesARestartAndEndsAtSignOut) {
    const auto reply = attempt("demo");
    EXPECT_EQ(reply.status, 303);
    EXPECT_EQ(reply.header("location"), "/");
    EXPECT_THAT(
        reply.header("set-cookie"),
        MatchesRegex("vantor_session=[0-9a-f]{64}; HttpOnly; SameSite=Strict; Path=/; Max-Age=2592000"));
    session = reply.header("set-cookie").substr(15, 64);

    struct stat status {};
    ASSERT_EQ(::stat(state_file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600);
    const std::string saved = vantor::test::file_bytes(state_file());
    EXPECT_THAT(saved, HasSubstr(session));
    EXPECT_THAT(saved, Not(HasSubstr("password")));

    start();
    EXPECT_EQ(get_signed_in("/api/sync").status, 200);

    const auto out = post("/logout", "", {cookie(), {"Sec-Fetch-Site", "same-origin"}});
    EXPECT_EQ(out.header("location"), "/login");
    EXPECT_THAT(out.header("set-cookie"), HasSubstr("Max-Age=0"));
    EXPECT_EQ(get_signed_in("/api/sync").status, 401);
    EXPECT_THAT(vantor::test::file_bytes(state_file()), Not(HasSubstr(session)));
}

TEST_F(SignIn, RefusesTheSixthBadPasswordWithoutAskingTheServer) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt("wrong").header("location"), "/login?e=1");
    EXPECT_EQ(logins(), 5U);
    // Neither another address in a forwarding header nor the right password gets past the limit.
    EXPECT_EQ(attempt("demo", {{"X-Forwarded-For", "203.0.113.9"}}).header("location"), "/login?e=2");
    EXPECT_EQ(attempt("demo", {{"CF-Connecting-IP", "203.0.113.10"}}).header("location"), "/login?e=2");
    EXPECT_EQ(logins(), 5U);
}

TEST_F(SignIn, TakesTheForwardedAddressOnlyFromTheLastElementOfTheLastLine) {
    start({.trust_proxy = true});
    const auto from = [&](std::string value) {
        return attempt("wrong", {{"X-Forwarded-For", std::move(value)}});
    };
    for (int i = 0; i < 5; ++i) from(fmt::format("198.51.100.{}, 192.0.2.1", i));
    // The client wrote the first elements; the proxy appended the one that counts.
    EXPECT_EQ(from("198.51.100.99, 192.0.2.1").header("location"), "/login?e=2");
    EXPECT_EQ(from("192.0.2.2").header("location"), "/login?e=1");
    // Not an address: the peer's own address is the key.
    EXPECT_EQ(from("not-an-address").header("location"), "/login?e=1");
}

TEST_F(SignIn, CountsNoAttemptThatCouldNotReachTheServer) {
    server.fault(R"({"path": "/auth/login", "action": "status", "status": 500, "times": 6})");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(attempt("demo").header("location"), "/login?e=3");
    EXPECT_EQ(attempt("demo").header("location"), "/");
}

TEST_F(SignIn, LetsOnlyTheConfiguredAccountInWithoutAskingTheServerAboutAnother) {
    EXPECT_EQ(post("/login", "username=guest&password=guest",
                   {{"Content-Type", "application/x-www-form-urlencoded"}})
                  .header("location"),
              "/login?e=1");
    // The server would count the attempt against this address, and its answer would tell that
    // guest's password was right.
    EXPECT_EQ(logins(), 0U);
    EXPECT_EQ(post("/login", "username=demo", {{"Content-Type", "application/x-www-form-urlencoded"}}).status,
              422);
    EXPECT_THAT(
        raw("POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: 27\r\n\r\n"
            "username=demo&password=demo"),
        testing::StartsWith("HTTP/1.1 415"));
}

TEST_F(SignIn, EndsEverySessionWhenTheDesktopSwitchesAccount) {
    sign_in();
    ASSERT_EQ(get_signed_in("/api/playlists").status, 200);
    write_config("guest");
    // Someone who knew only demo's password must not read guest's library.
    EXPECT_EQ(get_signed_in("/api/playlists").status, 401);
    const PersistedState persisted = load_persisted_state(state_file());
    EXPECT_TRUE(persisted.sessions.empty());
    EXPECT_FALSE(persisted.subsonic);
}

TEST_F(SignIn, RefusesASignInThatFinishesAfterTheDesktopSwitchedAccount) {
    // The desktop switches to guest while the server checks demo's password.
    login = [this](std::string_view url, std::string_view user, std::string_view password) {
        auto checked = navidrome_login(url, user, password);
        write_config("guest");
        return checked;
    };
    start();
    const auto reply = attempt("demo");
    EXPECT_EQ(reply.header("location"), "/login?e=3");
    EXPECT_EQ(reply.header("set-cookie"), "");
    EXPECT_EQ(load_persisted_state(state_file()), PersistedState{});
    EXPECT_EQ(state->subsonic_auth(), std::nullopt);
}

// A server that moved the sign-in from http to https on its host is the configured one there: its
// credentials outlive a restart, where those of any other address are dropped.
TEST_F(SignIn, KeepsTheCredentialsOfAServerThatMovedToHttpsAcrossARestart) {
    const std::string port = server.url().substr(server.url().rfind(':'));
    for (const std::string host : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(host);
        start();
        sign_in();
        stop();
        PersistedState persisted = load_persisted_state(state_file());
        ASSERT_TRUE(persisted.subsonic);
        persisted.subsonic->base_url = "https://" + host + port;
        ASSERT_TRUE(atomic_write(state_file(), persisted_state_text(persisted)));
        start();
        EXPECT_EQ(load_persisted_state(state_file()).subsonic.has_value(), host == "127.0.0.1");
    }
}

TEST_F(SignIn, DropsStoredCredentialsAndSessionsOfAnotherAccountAtStart) {
    sign_in();
    stop();
    write_config("guest");
    start();
    EXPECT_EQ(get_signed_in("/api/sync").status, 401);
    EXPECT_EQ(load_persisted_state(state_file()), PersistedState{});
}

/// In front of a stand-in that limits sign-ins to five per 20 s from one address. It counts only
/// the accepted ones, more kindly than the server, which counts every attempt: this checks the
/// spacing of our own sign-ins alone.
class SignInAtTheServersLimit : public WebServerTest {
  protected:
    SignInAtTheServersLimit() : WebServerTest({"--reference", "30:200:7"}) { start(); }
};

TEST_F(SignInAtTheServersLimit, SaysHowLongToWaitRatherThanMeetTheServersRefusal) {
    const auto attempt = [&](std::string_view password) {
        return post("/login", fmt::format("username=demo&password={}", password),
                    {{"Content-Type", "application/x-www-form-urlencoded"}})
            .header("location");
    };
    // The server counts the mistyped passwords as well.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(attempt("wrong"), "/login?e=1");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sign_in().size(), 64U) << "sign-in " << i;
    const std::string waiting = attempt("demo");
    EXPECT_THAT(waiting, MatchesRegex("/login\\?e=5&wait=(1[0-9]|2[0-3])")) << "the turn comes in about 20 s";
    EXPECT_EQ(server.requests_to("/auth/login").size(), 5U);
    for (const auto& entry : server.requests_to("/auth/login")) EXPECT_NE(entry.status, 429);
    EXPECT_THAT(post_json("/api/sync", "").body, HasSubstr(R"("running":true)"));
}

TEST_F(SignInAtTheServersLimit, WaitsAsTheServerSaysWhenAnotherProgramSpentItsTurns) {
    server.fault(
        R"({"path": "/auth/login", "action": "status", "status": 429, "headers": {"Retry-After": "20"}})");
    const auto form = http::Header{"Content-Type", "application/x-www-form-urlencoded"};
    EXPECT_EQ(post("/login", "username=demo&password=demo", {form}).header("location"), "/login?e=5&wait=20");
    // The next waits its turn without asking the server again.
    EXPECT_THAT(post("/login", "username=demo&password=demo", {form}).header("location"),
                MatchesRegex("/login\\?e=5&wait=(19|20)"));
    EXPECT_EQ(server.requests_to("/auth/login").size(), 1U);
}

// A release older than the records the library is read from: refused before a session is made.
class SignInToAnOldServer : public WebServerTest {
  protected:
    SignInToAnOldServer() : WebServerTest({"--reference", "30:200:7", "--server-version", "0.54"}) {
        start();
    }
};

TEST_F(SignInToAnOldServer, IsRefusedWithItsReleaseNamedAndNothingKept) {
    const auto reply = post("/login", "username=demo&password=demo",
                            {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_THAT(reply.header("location"), MatchesRegex("/login\\?e=6&v=0\\.54(\\.[0-9]+)?"));
    EXPECT_EQ(reply.header("set-cookie"), "");
    EXPECT_THAT(vantor::test::file_bytes(state_file()), Not(testing::ContainsRegex("[0-9a-f]{64}")))
        << "no session kept";
}

TEST(StateFile, ReadsOnlyAWholeValidFile) {
    const vantor::test::TempDir folder;
    const Path path = folder / "web-state.json";
    const std::pair<std::string_view, std::size_t> cases[] = {
        {R"({"sessions": {"a": 5, "b": -1}, "subsonic": null})", 2},
        {R"({"sessions": {}})", 0},
        {R"({"subsonic": null})", 0},
        {R"({"sessions": {"a": 1.5}})", 0},
        {R"({"sessions": {"a": 5}, "sessions": {}})", 0},
        {R"({"sessions": {"a": 5}} x)", 0},
    };
    for (const auto& [text, sessions] : cases) {
        vantor::test::put_file(path, text);
        EXPECT_EQ(load_persisted_state(path).sessions.size(), sessions) << text;
    }
    EXPECT_EQ(persisted_state_text({}), "{\n  \"sessions\": {},\n  \"subsonic\": null\n}");
}

}  // namespace
}  // namespace vantor::web::test
