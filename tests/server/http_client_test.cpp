/*
 * Drives the HTTP client against a local test server and checks what a caller gets back: a
 * response, or an error with a kind and a message. Most tests queue a fault on the server, send a
 * request that meets it, and then look at the result and at the server's request log. One server
 * is shared by the main suite and reset before each test, so logs and faults don't carry over. The
 * tests of a foreign origin and of TLS start servers of their own, and the test of the
 * process-wide quit runs in a child process.
 */
#include "server/http/client.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace vantor::http {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

class HttpClient : public testing::Test {
  protected:
    // The suite hooks run without a fixture object, so the server is held by a static pointer,
    // which TearDownTestSuite frees after the last test.
    static void SetUpTestSuite() { server = new test::StandIn(); }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override { server->reset(); }

    static std::string url(std::string_view path) { return server->url() + std::string(path); }

    static inline test::StandIn* server = nullptr;
};

TEST_F(HttpClient, ReusesItsConnectionForRequestsInARow) {
    const Client client;
    for (int i = 0; i < 3; ++i) {
        const auto response = client.send({.url = url("/rest/ping?f=json")});
        ASSERT_TRUE(response) << response.error().message;
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->headers.find("content-type"), "application/json");
    }
    const auto log = server->log();
    ASSERT_EQ(log.size(), 3U);
    // The port is the client's end of the connection. A new connection would normally come from
    // another port, so equal ports mean that one socket carried the first and the third request.
    EXPECT_EQ(log[0].port, log[2].port);
}

TEST_F(HttpClient, RefusesWhatIsNotAnHttpAddressBeforeSendingAnything) {
    const Client client;
    // A missing scheme, a foreign scheme, an empty address and a local file all give the same
    // message, which doesn't repeat the address.
    for (const char* address : {"127.0.0.1/rest/ping", "ftp://127.0.0.1/x", "", "file:///etc/passwd"}) {
        const auto response = client.send({.url = address});
        ASSERT_FALSE(response) << address;
        EXPECT_EQ(response.error().message, "invalid server address");
    }
    // Sent as it is, the line break in the value would put a second header, X-B, into the request.
    // The error names the header and leaves out its value.
    const auto injected = client.send({.url = url("/rest/ping"), .headers = {{"X-A", "1\r\nX-B: 2"}}});
    ASSERT_FALSE(injected);
    EXPECT_EQ(injected.error().message, "invalid value for header X-A");
    // The last request was aimed at this server, so an empty log shows that it was refused before
    // it was sent.
    EXPECT_TRUE(server->log().empty());
}

TEST_F(HttpClient, NamesNoAddressInItsFailures) {
    const Client client({.connect_timeout = 2s});
    // Nothing listens on port 9 of the loopback address.
    const auto refused = client.send({.url = "http://127.0.0.1:9/rest/ping?u=me&t=secret-token"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Failure::Transport);
    EXPECT_THAT(refused.error().message, Not(HasSubstr("secret-token")));
    EXPECT_THAT(refused.error().message, Not(HasSubstr("/rest")));
    // Of the URL just host and port remain; the path and the query with its token are dropped.
    EXPECT_EQ(refused.error().message, "nothing answers at 127.0.0.1:9");
    // A refused connection means that no server saw the request, which callers can tell from other
    // transport failures by this flag.
    EXPECT_TRUE(refused.error().unreached);
}

TEST_F(HttpClient, FollowsRedirectsOnlyWhereNoSecretTravels) {
    // Another port makes another origin, even on the same host.
    const test::StandIn other;
    const Client client;
    const std::string elsewhere = other.url() + "/rest/ping?f=json";

    // A plain GET may go to another origin.
    server->fault(fmt::format(R"({{"action": "redirect", "location": "{}"}})", elsewhere));
    const auto plain = client.send({.url = url("/rest/ping")});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(other.log().size(), 1U);

    // One that carries a header or a body sees the redirect as its answer.
    server->fault(fmt::format(R"({{"action": "redirect", "status": 307, "location": "{}"}})", elsewhere));
    const auto signed_in =
        client.send({.url = url("/api/song"), .headers = {{"X-ND-Authorization", "Bearer x"}}});
    ASSERT_TRUE(signed_in);
    EXPECT_EQ(signed_in->status, 307);
    server->fault(fmt::format(R"({{"action": "redirect", "status": 307, "location": "{}"}})", elsewhere));
    const auto posted =
        client.send({.method = Method::Post, .url = url("/auth/login"), .body = "{\"password\":1}"});
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 307);
    // Still the one request of the plain GET: neither the header nor the password reached the
    // other server.
    EXPECT_EQ(other.log().size(), 1U);

    // On its own origin it follows, headers included.
    server->fault(R"({"action": "redirect", "status": 307, "location": "/api/album"})");
    const auto same = client.send({.url = url("/api/song"), .headers = {{"X-ND-Authorization", "Bearer x"}}});
    ASSERT_TRUE(same);
    const auto log = server->log();
    ASSERT_EQ(log.back().path, "/api/album");
    EXPECT_EQ(log.back().headers.at("x-nd-authorization"), "Bearer x");

    // And never to another scheme.
    server->fault(R"({"action": "redirect", "location": "file:///etc/passwd"})");
    // The redirect itself comes back as the response, not as an error. A redirect fault without a
    // status is sent as 302.
    EXPECT_EQ(client.send({.url = url("/rest/ping")})->status, 302);
}

TEST_F(HttpClient, EndsAStalledTransferButNotASlowOne) {
    // With the total limit off, the time-out below has to come from the stall limit.
    const Client client({.total_timeout = std::nullopt, .stall_timeout = 1s});
    server->fault(R"({"action": "stall", "after": 10, "seconds": 4})");
    const auto stalled = client.send({.url = url("/rest/ping?f=json")});
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error().kind, Failure::TimedOut);

    // 20 KB at 8 KB/s takes longer than the stall time-out, and never stops.
    server->fault(
        fmt::format(R"({{"action": "throttle", "rate": 8000, "body": "{}"}})", std::string(20'000, 'x')));
    // 20,000 bytes at 8,000 a second take 2.5 s. A limit on the whole transfer of 1 s would fail
    // here; a limit on silence doesn't.
    const auto slow = client.send({.url = url("/rest/ping")});
    ASSERT_TRUE(slow) << slow.error().message;
    EXPECT_EQ(slow->body.size(), 20'000U);
}

TEST_F(HttpClient, ABodyCutShortIsAFailure) {
    const Client client;
    // The connection ends before the whole body is there. The part that did arrive isn't handed
    // out as a response.
    server->fault(R"({"action": "cut", "after": 40})");
    const auto cut = client.send({.url = url("/rest/ping?f=json")});
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, Failure::Transport);
}

TEST_F(HttpClient, StreamsTheHeadBeforeTheBodyAndStopsWhenAsked) {
    const Client client;
    std::vector<std::string> events;
    // The body callback may run several times, depending on how the reply is split, so the checks
    // below fix just the first two events.
    const auto whole = client.stream(
        {.url = url("/rest/ping?f=json")},
        [&](const Head& head) {
            events.push_back(fmt::format("head {}", head.status));
            return Flow::Continue;
        },
        [&](std::string_view chunk) {
            events.push_back(chunk.starts_with("{") ? "body" : "more");
            return Flow::Continue;
        });
    ASSERT_TRUE(whole);
    EXPECT_EQ(events.at(0), "head 200");
    EXPECT_EQ(events.at(1), "body");

    // A Stop from a callback ends the transfer with a kind of its own, so a caller can tell its
    // own choice from a network failure.
    const auto stopped = client.stream(
        {.url = url("/rest/ping?f=json")}, [](const Head&) { return Flow::Continue; },
        [](std::string_view) { return Flow::Stop; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind, Failure::Stopped);
}

TEST_F(HttpClient, ACancelEndsATransferThatWaits) {
    const Client client({.total_timeout = std::nullopt});
    const CancelFlag cancel;
    server->fault(R"({"action": "stall", "seconds": 20})");
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto response = client.send({.url = url("/rest/ping"), .cancel = cancel});
    // Joined before the first assertion that can leave the test, since destroying a joinable
    // std::thread ends the program.
    canceller.join();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, Failure::Cancelled);
    // The server would hold the reply for 20 s, so an end within 5 s must come from the flag, set
    // after 300 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(HttpClient, TheQuitEndsEveryTransferAtOnceAndRefusesTheOnesAfter) {
    server->fault(R"({"action": "stall", "seconds": 20})");
    // In a process of its own, since nothing is sent again once the transfers ended.
    EXPECT_EXIT(
        {
            std::thread quitter([] {
                // Gives the request below time to be waiting when the transfers are ended.
                std::this_thread::sleep_for(300ms);
                end_all_transfers();
            });
            const auto started = std::chrono::steady_clock::now();
            const auto held = Client({.total_timeout = std::nullopt}).send({.url = url("/rest/ping")});
            const auto waited = std::chrono::steady_clock::now() - started;
            quitter.join();
            const auto after = Client().send({.url = url("/rest/ping")});
            const bool ended = !held && held.error().kind == Failure::Cancelled && waited < 2s;
            const bool refused = !after && after.error().kind == Failure::Cancelled;
            std::exit(ended && refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(HttpClient, ATimeOutIsToldInThePlayersWords) {
    const Client client({.total_timeout = 1s});
    server->fault(R"({"action": "stall", "seconds": 3})");
    const auto slow = client.send({.url = url("/rest/ping")});
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error().kind, Failure::TimedOut);
    const std::string port = server->url().substr(server->url().rfind(':') + 1);
    EXPECT_EQ(slow.error().message, "127.0.0.1:" + port + " gave no reply in time");
}

TEST(HttpsClient, RefusesACertificateThatTheSystemDoesNotTrust) {
    const test::TempDir dir;
    // The certificate is made for this run, so the system's store doesn't know it. The handshake
    // fails before the path and its query are sent.
    test::make_certificate(dir.path());
    const test::StandIn server({"--reference", "2:4:1", "--tls", dir / "cert.pem", dir / "key.pem"});
    const auto response = Client().send({.url = server.url() + "/rest/ping?t=secret"});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, Failure::Transport);
    EXPECT_THAT(response.error().message, HasSubstr("certificate"));
    EXPECT_THAT(response.error().message, Not(HasSubstr("secret")));
}

}  // namespace
}  // namespace vantor::http
