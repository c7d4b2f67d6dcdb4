/*
 * Runs the web server inside the test process on a loopback port and talks to it over real
 * sockets. The constructor only writes the config file; a test calls start before it sends
 * anything, since the request helpers read the port from the running server. The get and post
 * helpers go through one HTTP client, while raw writes bytes straight to a socket. sign_in stores
 * the session value that cookie later sends back.
 */
#include "web_fixture.hpp"

#include "base/text.hpp"
#include "library/config.hpp"
#include "server/nd_session.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace vantor::web::test {

WebServerTest::WebServerTest(std::vector<std::string> standin) : server(std::move(standin)) {
    write_config();
}

WebServerTest::~WebServerTest() {
    stop();
}

void WebServerTest::write_config(std::string_view user) const {
    ASSERT_TRUE(save_config(home / "Library/Application Support/vantor/config.json",
                            Config{server.url(), std::string(user)}));
}

void WebServerTest::start(ClientTrust trust) {
    // The old server and state are gone before the files are read again, so the new state is built
    // from what is on disk.
    stop();
    state = load_app_state(AppStateInputs{
        .home = home.path(),
        .config_file = home / "Library/Application Support/vantor/config.json",
        .config = load_config(home / "Library/Application Support/vantor/config.json").value(),
        .state_file = state_file(),
        .persisted = load_persisted_state(state_file()),
        .library_file = home / "Library/Caches/vantor/library.json",
        .tracks_file = home / "Library/Caches/vantor/tracks.json",
        .login = login,
        .trust = trust,
        .server_sign_ins_allowed = server_login_limit,
    });
    asio::io_context binding;
    // Port 0 lets the system pick a free port; requests read the chosen one back through port().
    http_server =
        std::make_unique<HttpServer>(bind_listener(binding, "127.0.0.1:0").value(), build_router(state));
    http_server->start(2);
}

// The null checks let this run before any start and again from the destructor.
void WebServerTest::stop() {
    // A pool's job that ends holds its connection's executor for a moment after handing its
    // result over: the server's context goes only once no job runs.
    if (http_server) http_server->stop();
    if (state) state->finish_work();
    http_server.reset();
    state.reset();
}

WebServerTest::Reply WebServerTest::send(http::Request request) const {
    // With no redirects followed, a test sees the 3xx reply and its headers itself.
    static const http::Client client(http::Settings{.max_redirects = 0});
    request.url = fmt::format("http://127.0.0.1:{}{}", http_server->port(), request.url);
    auto response = client.send(request);
    // A request that got no response gives status 0, which no HTTP answer carries.
    if (!response) return Reply{};
    return Reply{response->status, response->headers, response->body};
}

WebServerTest::Reply WebServerTest::get(std::string_view target, std::vector<http::Header> headers) const {
    return send(http::Request{.url = std::string(target), .headers = std::move(headers)});
}

WebServerTest::Reply WebServerTest::post(std::string_view target, std::string body,
                                         std::vector<http::Header> headers) const {
    return send(http::Request{.method = http::Method::Post,
                              .url = std::string(target),
                              .headers = std::move(headers),
                              .body = std::move(body)});
}

WebServerTest::Reply WebServerTest::post_json(std::string_view target, std::string body) const {
    return post(target, std::move(body),
                {cookie(), {"Content-Type", "application/json"}, {"Sec-Fetch-Site", "same-origin"}});
}

std::string WebServerTest::raw(std::string_view bytes) const {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), http_server->port()});
    asio::write(socket, asio::buffer(bytes));
    std::string answer;
    boost::system::error_code error;
    // Reads until the server closes, so the bytes sent must lead it to close; the end of the
    // stream arrives as an error, which is expected here.
    asio::read(socket, asio::dynamic_buffer(answer), error);
    return answer;
}

std::uint16_t WebServerTest::raw_status(std::string_view target, std::string_view headers) const {
    // Each line in headers must bring its own CRLF, as the last CRLF here ends the header block.
    const std::string answer =
        raw(fmt::format("GET {} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n{}\r\n", target, headers));
    // In "HTTP/1.1 404 Not Found" the code starts at index 9, giving 404; a short or non-numeric
    // answer gives 0.
    return answer.size() > 12 ? parse_integer<std::uint16_t>(answer.substr(9, 3)).value_or(0) : 0;
}

std::string WebServerTest::sign_in(std::string_view password) {
    // The password enters the form body as given, so characters such as & must already be
    // percent-encoded.
    const Reply reply = post("/login", fmt::format("username=demo&password={}", password),
                             {{"Content-Type", "application/x-www-form-urlencoded"}});
    const std::string cookie = reply.header("set-cookie");
    // For "vantor_session=abc; Path=/" start is 15 and the length 3, giving "abc". Without a
    // cookie, npos + 1 wraps to 0 and the session becomes empty.
    const auto start = cookie.find('=') + 1;
    session = cookie.substr(start, cookie.find(';') - start);
    return session;
}

}  // namespace vantor::web::test
