/*
 * Sends requests to a running web server and checks what it answers at its edge: who gets data
 * without a session, how odd paths and broken requests end, which methods a route takes and which
 * posts are refused. The fixture starts the server before a test body runs, and a test that needs
 * a session signs in first. Tables pair a request with the expected answer, and a loop plays the
 * rows one after another against the same server.
 */
#include "web_fixture.hpp"

#include <boost/asio/write.hpp>

namespace vantor::web::test {
namespace {

class Gate : public WebServerTest {
  protected:
    Gate() { start(); }
};

// The policy is matched by its start only, so directives after script-src may change without
// failing here, while the other three values must match exactly. The trace names the target, since
// a failing line inside this helper is the same for each caller.
void expect_security_headers(const WebServerTest::Reply& reply, std::string_view target) {
    SCOPED_TRACE(target);
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(reply.header("x-frame-options"), "DENY");
    EXPECT_EQ(reply.header("referrer-policy"), "same-origin");
    EXPECT_THAT(reply.header("content-security-policy"),
                testing::StartsWith("default-src 'none'; script-src 'self'"));
}

TEST_F(Gate, GivesNoDataWithoutASessionHoweverThePathIsWritten) {
    // Data paths answer 401 and page paths redirect with 303. The prefix is taken as written:
    // "/api" and "//api/browse" count as pages, while "/api//browse" is still refused as data. A
    // path that climbs out of /static, plain or percent-encoded, ends in 404 instead of reaching
    // the API.
    const std::pair<std::string_view, std::uint16_t> cases[] = {
        {"/api/browse", 401},
        {"/api/tracks?limit=1", 401},
        {"/stream/1", 401},
        {"/art/1", 401},
        {"/api", 303},
        {"/", 303},
        {"/nowhere", 303},
        {"/static/../api/browse", 404},
        {"/static/..%2Fapi%2Fbrowse", 404},
        {"/static/%2e%2e/api/browse", 404},
        {"//api/browse", 303},
        {"/api//browse", 401},
        {"/api/%2e%2e/api/browse", 401},
        {"/static/js/login.js", 200},
        {"/static/login.html", 200},
        {"/login", 200},
        {"/static/nothing.js", 404},
    };
    for (const auto& [target, status] : cases) {
        EXPECT_EQ(raw_status(target), status) << target;
        expect_security_headers(get(target), target);
    }
    EXPECT_EQ(get("/").header("location"), "/login");
    EXPECT_EQ(get("/static/js/login.js").header("content-type"), "text/javascript; charset=utf-8");
}

TEST_F(Gate, AnswersBrokenAndHugeRequestsWithAnErrorThatCarriesTheHeadersOfEveryAnswer) {
    const std::string huge(100 * 1024, 'a');
    // The post that declares 3000000 bytes sends no body, so its 413 has to come from the declared
    // length alone. A request without Host and one with two are both 400.
    const std::pair<std::string, std::string_view> cases[] = {
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
        {"GET http://elsewhere/api/browse HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        {fmt::format("GET / HTTP/1.1\r\nHost: x\r\nX-Big: {}\r\n\r\n", huge), "HTTP/1.1 431"},
        {"POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 3000000\r\n\r\n", "HTTP/1.1 413"},
        {"GET /login HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"GET /login HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", "HTTP/1.1 400"},
    };
    for (const auto& [request, status] : cases) {
        const std::string answer = raw(request);
        SCOPED_TRACE(answer.substr(0, 12));
        EXPECT_THAT(answer, testing::StartsWith(status));
        // The raw text is searched case-sensitively, so the names must go out in lower case.
        for (const std::string_view header :
             {"x-content-type-options: nosniff", "x-frame-options: DENY", "referrer-policy: same-origin",
              "content-security-policy: default-src 'none'"}) {
            EXPECT_THAT(answer, testing::HasSubstr(header));
        }
    }
    EXPECT_EQ(get("/login").status, 200);
}

TEST_F(Gate, ServesOthersWhileHalfOpenConnectionsWait) {
    asio::io_context context;
    // Declared after the context, so the sockets close before it goes; holding them here keeps all
    // 500 open during the request.
    std::vector<asio::ip::tcp::socket> idle;
    for (int i = 0; i < 500; ++i) {
        idle.emplace_back(context).connect({asio::ip::make_address("127.0.0.1"), http_server->port()});
        // Half of them stop inside the Host field, the other 250 send nothing.
        if (i % 2 == 0) asio::write(idle.back(), asio::buffer(std::string_view("GET / HTTP/1.1\r\nHost:")));
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(get("/login").status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(Gate, RoutesASignedInRequestAndRefusesWrongMethods) {
    sign_in();
    EXPECT_EQ(get_signed_in("/nowhere").status, 404);
    EXPECT_EQ(get_signed_in("/").header("content-type"), "text/html; charset=utf-8");
    const auto wrong =
        send(http::Request{.method = http::Method::Put, .url = "/api/star", .headers = {cookie()}});
    EXPECT_EQ(wrong.status, 405);
    EXPECT_EQ(wrong.header("allow"), "POST");
    EXPECT_EQ(send(http::Request{.method = http::Method::Put, .url = "/api/tracks", .headers = {cookie()}})
                  .header("allow"),
              "GET,HEAD");
    expect_security_headers(get_signed_in("/nowhere"), "/nowhere");
}

TEST_F(Gate, LetsTheUserInPastACookieThatAnotherPageOfThisHostPlanted) {
    sign_in();
    // The browser sends the planted cookie first: its path, "/api", is the longer one.
    const http::Header both{"Cookie", "vantor_session=x; vantor_session=" + session};
    EXPECT_EQ(get("/api/playlists", {both}).status, 200);
    EXPECT_EQ(get("/", {both}).status, 200);
    // On its own the planted value opens nothing, so the two answers above came from the second
    // cookie.
    EXPECT_EQ(get("/api/playlists", {{"Cookie", "vantor_session=x"}}).status, 401);
    // Signing out ends the real session, whichever cookie came first.
    EXPECT_EQ(post("/logout", "", {both, {"Sec-Fetch-Site", "same-origin"}}).header("location"), "/login");
    EXPECT_EQ(get_signed_in("/api/playlists").status, 401);
}

TEST_F(Gate, RefusesAPostFromAnotherPage) {
    sign_in();
    struct Case {
        std::vector<http::Header> headers;
        std::uint16_t status;
    };
    const std::string host = fmt::format("127.0.0.1:{}", http_server->port());
    // Sec-Fetch-Site outweighs Origin: the first row is refused though its Origin matches. Origin
    // decides only where the other header is missing, and it must match down to the port. With
    // neither, the post is refused.
    const Case cases[] = {
        {{{"Sec-Fetch-Site", "cross-site"}, {"Origin", "http://" + host}}, 403},
        {{{"Sec-Fetch-Site", "same-site"}}, 403},
        {{{"Sec-Fetch-Site", "none"}}, 403},
        {{}, 403},
        {{{"Origin", "http://" + host}}, 200},
        {{{"Origin", "http://127.0.0.1:1"}}, 403},
        {{{"Sec-Fetch-Site", "same-origin"}}, 200},
    };
    for (const Case& each : cases) {
        // The session cookie goes along with each row, so a 403 comes from the row's headers and
        // not from a missing session.
        auto headers = each.headers;
        headers.push_back(cookie());
        headers.push_back({"Content-Type", "application/json"});
        // The star reaches the handler, which answers 200 once the server took it.
        const auto reply = post("/api/star", R"({"kind":"track","id":"x","starred":true})", headers);
        EXPECT_EQ(reply.status, each.status) << (each.headers.empty() ? "" : each.headers[0].value);
        if (each.status == 403) {
            EXPECT_EQ(reply.body, R"({"error":"refused: the request didn't come from this page's address"})");
        }
    }
    // A foreign page can't spend the owner's sign-in attempts; a client without the header can sign in.
    const auto form = http::Header{"Content-Type", "application/x-www-form-urlencoded"};
    EXPECT_EQ(post("/login", "username=demo&password=x", {form, {"Sec-Fetch-Site", "cross-site"}}).status,
              403);
    EXPECT_EQ(post("/login", "username=demo&password=x", {form, {"Sec-Fetch-Site", "same-site"}}).status,
              403);
    EXPECT_EQ(post("/login", "username=demo&password=demo", {form}).header("location"), "/");
}

}  // namespace
}  // namespace vantor::web::test
