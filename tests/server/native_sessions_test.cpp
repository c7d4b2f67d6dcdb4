#include "server/native_sessions.hpp"

#include "base/system_words.hpp"
#include "server/library_sync.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace vantor {
namespace {

using namespace std::chrono_literals;

TEST(NativeSessions, SpacesSignInsAsTheServerAllows) {
    const SteadyTime t0{};
    const auto at = [&](std::initializer_list<int> seconds) {
        std::deque<SteadyTime> recent;
        for (const int s : seconds) recent.push_back(t0 + std::chrono::seconds(s));
        return recent;
    };
    const SteadyTime now = t0 + 30s;
    EXPECT_EQ(next_sign_in_at({}, now), now);
    EXPECT_EQ(next_sign_in_at(at({26, 27, 28, 29}), now), now);
    // Five within the last 20 s: the oldest of them must leave the window first.
    EXPECT_EQ(next_sign_in_at(at({25, 26, 27, 28, 29}), now), t0 + 45s);
    EXPECT_EQ(next_sign_in_at(at({1, 25, 26, 27, 28, 29}), now), t0 + 45s);
    EXPECT_EQ(next_sign_in_at(at({5, 25, 26, 27, 28}), now), now);
}

TEST(NativeSessions, CountsASignInFromItsReplySoThatTheServersWindowEndsFirst) {
    // A server slow to answer: it counts each sign-in from when it reached it, up to 300 ms after
    // we sent it. Counted from the sending, the sixth would reach it inside its window.
    std::vector<SteadyTime> sent;
    std::vector<SteadyTime> answered;
    NativeSessions sessions([&](std::string_view url, std::string_view user, std::string_view) {
        sent.push_back(std::chrono::steady_clock::now());
        std::this_thread::sleep_for(300ms);
        answered.push_back(std::chrono::steady_clock::now());
        return ServerResult<NdSession>(
            NdSession::resume({std::string(url), "token", std::string(user), "salt", "subsonic"}));
    });
    const auto password = []() -> ServerResult<std::string> { return std::string("demo"); };
    for (std::size_t i = 0; i <= sign_ins_allowed; ++i) {
        ASSERT_TRUE(sessions.open("http://server", "demo", password));
        sessions.forget();
    }
    ASSERT_EQ(sent.size(), sign_ins_allowed + 1);
    EXPECT_GE(sent.back() - answered.front(), sign_in_window);
}

TEST(NativeSessions, ResyncsSignInOnceAndAgainOnlyWhenTheServerRefusesTheSession) {
    // The server's own limit of five sign-ins per 20 s.
    const test::StandIn server({"--reference", "30:200:7"});
    const test::TempDir dir;
    const SyncFiles files{dir / "library.json", dir / "tracks.json"};
    NativeSessions sessions;
    int passwords_read = 0;
    const auto password = [&](const std::string&) -> Result<std::string> {
        ++passwords_read;
        return std::string("demo");
    };
    const auto resync = [&] {
        auto outcome = library_sync_task(sessions, server.url(), "demo", password, CancelFlag{}, files);
        ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Synced>(outcome.value))
            << std::get<LibrarySyncOutcome::Failed>(outcome.value).text;
        auto& synced = std::get<LibrarySyncOutcome::Synced>(outcome.value);
        ASSERT_TRUE(sync_library_tracks(synced.session, CancelFlag{}, files));
        sessions.keep(synced.session);
    };
    for (int i = 0; i < 8; ++i) resync();
    EXPECT_EQ(server.requests_to("/auth/login").size(), 1U);
    EXPECT_EQ(passwords_read, 1);
    // Each resync goes on with the token that the last reply refreshed.
    const auto pages = server.requests_to("/api/");
    for (std::size_t i = 1; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].headers.at("x-nd-authorization"),
                  "Bearer " + pages[i - 1].response_headers.at("x-nd-authorization"));
    }

    server.expire_tokens();
    resync();
    EXPECT_EQ(server.requests_to("/auth/login").size(), 2U);

    // A wrong password stays refused after one more sign-in, and is not tried again and again.
    server.expire_tokens();
    server.set_users(R"({"demo": {"password": "changed", "admin": true}})");
    const auto outcome = library_sync_task(sessions, server.url(), "demo", password, CancelFlag{}, files);
    ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Failed>(outcome.value));
    EXPECT_EQ(std::get<LibrarySyncOutcome::Failed>(outcome.value).text,
              fmt::format("Sign-in failed. Check the {} entry 'vantor'", system_words::password_store));
    EXPECT_EQ(server.requests_to("/auth/login").size(), 3U);
}

}  // namespace
}  // namespace vantor
