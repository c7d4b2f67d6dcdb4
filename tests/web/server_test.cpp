#include "web/http/server.hpp"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace vantor::web {
namespace {

using tcp = asio::ip::tcp;

/// A server on a free loopback port that answers "ok" to everything, on `threads` threads.
std::unique_ptr<HttpServer> serve_ok(ServerLimits limits, unsigned threads) {
    asio::io_context binding;
    auto listener = bind_listener(binding, "127.0.0.1:0");
    auto server = std::make_unique<HttpServer>(
        std::move(listener.value()),
        [](Request&) -> asio::awaitable<Response> { co_return text_response(200, "ok"); }, limits);
    server->start(threads);
    return server;
}

// A connection's time-out fires on one thread while its own read finishes on another: hundreds of
// kept-alive connections going idle together must each end on their own, without harm to the rest.
TEST(HttpServer, EndsManyIdleConnectionsAtOnceAndGoesOnServing) {
    const auto served = serve_ok({.head_timeout = std::chrono::seconds(1)},
                                 std::max(4U, std::thread::hardware_concurrency()));
    HttpServer& server = *served;

    const auto ask = [&](tcp::socket& socket) {
        asio::write(socket, asio::buffer(std::string_view("GET / HTTP/1.1\r\nHost: x\r\n\r\n")));
        asio::streambuf reply;
        asio::read_until(socket, reply, "ok");
        return std::string(asio::buffers_begin(reply.data()), asio::buffers_end(reply.data()));
    };
    asio::io_context context;
    for (int round = 0; round < 4; ++round) {
        std::vector<tcp::socket> idle;
        for (int i = 0; i < 300; ++i) {
            idle.emplace_back(context).connect({asio::ip::make_address("127.0.0.1"), server.port()});
            ASSERT_THAT(ask(idle.back()), testing::StartsWith("HTTP/1.1 200"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::size_t ended = 0;
        for (auto& socket : idle) {
            char byte = 0;
            boost::system::error_code error;
            socket.read_some(asio::buffer(&byte, 1), error);
            ended += error == asio::error::eof;
        }
        EXPECT_EQ(ended, idle.size()) << "round " << round;
    }
    tcp::socket fresh(context);
    fresh.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    EXPECT_THAT(ask(fresh), testing::StartsWith("HTTP/1.1 200"));
}

TEST(HttpServer, AHandlerThatThrowsFailsItsOwnRequestAndTheServerGoesOn) {
    asio::io_context binding;
    auto listener = bind_listener(binding, "127.0.0.1:0");
    HttpServer server(std::move(listener.value()),
                      [](Request& request) -> asio::awaitable<Response> {
                          if (request.path == "/fault") throw std::out_of_range("no such entry");
                          co_return text_response(200, "ok");
                      },
                      {});
    server.start(2);
    asio::io_context context;
    const auto ask = [&](std::string_view path) {
        tcp::socket socket(context);
        socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
        asio::write(socket, asio::buffer(fmt::format(
                                "GET {} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", path)));
        asio::streambuf reply;
        boost::system::error_code ended;
        asio::read(socket, reply, ended);
        return std::string(asio::buffers_begin(reply.data()), asio::buffers_end(reply.data()));
    };
    EXPECT_THAT(ask("/fault"), testing::StartsWith("HTTP/1.1 500"));
    EXPECT_THAT(ask("/"), testing::StartsWith("HTTP/1.1 200"));
}

std::size_t open_descriptors() {
    std::error_code error;
    const std::filesystem::directory_iterator listing("/proc/self/fd", error);
    return static_cast<std::size_t>(std::distance(begin(listing), end(listing)));
}

/// Waits up to ten seconds for `done`.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// A server that answers "/hold" after 3 s, keeping its connection at work, and everything else
/// at once; `held` counts the requests it holds.
std::unique_ptr<HttpServer> serve_holding(ServerLimits limits, std::atomic<int>& held,
                                          ClientsOf clients = {}) {
    asio::io_context binding;
    auto server = std::make_unique<HttpServer>(
        bind_listener(binding, "127.0.0.1:0").value(),
        [&held](Request& request) -> asio::awaitable<Response> {
            if (request.path == "/hold") {
                ++held;
                asio::steady_timer wait(co_await asio::this_coro::executor, std::chrono::seconds(3));
                co_await wait.async_wait(boost::asio::use_awaitable);
            }
            co_return text_response(200, "ok");
        },
        limits, std::move(clients));
    server->start(4);
    return server;
}

std::string answer_of(tcp::socket& socket) {
    std::string answer;
    boost::system::error_code error;
    asio::read(socket, asio::dynamic_buffer(answer), error);
    return answer;
}

// Connections that wait for their next request, or never send one, must neither shut out a new one
// nor keep their descriptors: past a cap, the one that has waited longest is closed to make room,
// and only connections at work keep a new one out.
TEST(HttpServer, MakesRoomPastItsCapsByClosingTheConnectionThatWaitedLongest) {
    std::atomic<int> held = 0;
    const auto served = serve_holding(
        {.head_timeout = std::chrono::seconds(4), .connections = 30, .connections_per_peer = 20}, held);
    HttpServer& server = *served;
    // The client's own descriptors, its poller's included, are open before the count starts.
    asio::io_context context;
    tcp::socket first(context);
    first.open(tcp::v4());
    const std::size_t before = open_descriptors();
    const auto open_from = [&](std::vector<tcp::socket>& into, std::string_view address, int count,
                               std::string_view request = "") {
        for (int i = 0; i < count; ++i) {
            tcp::socket& socket = into.emplace_back(context);
            socket.open(tcp::v4());
            socket.bind({asio::ip::make_address(address), 0});
            socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
            if (!request.empty()) asio::write(socket, asio::buffer(request));
        }
    };
    const std::string_view hold = "GET /hold HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string_view ask = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

    // One peer's 20 at work: its next connection is refused at once, with the headers of every answer.
    std::vector<tcp::socket> working;
    open_from(working, "127.0.0.2", 20, hold);
    ASSERT_TRUE(eventually([&] { return held == 20; }));
    std::vector<tcp::socket> refused;
    open_from(refused, "127.0.0.2", 1);
    const std::string refusal = answer_of(refused.back());
    EXPECT_THAT(refusal, testing::StartsWith("HTTP/1.1 503"));
    EXPECT_THAT(refusal, testing::HasSubstr("x-frame-options: DENY"));

    // Another fills the server with silent connections; a third gets in all the same, and so does the
    // second once past its own cap, each time by closing the one that waited longest.
    std::vector<tcp::socket> silent;
    open_from(silent, "127.0.0.3", 10);
    ASSERT_TRUE(eventually([&] { return server.connections() == 30; }));
    std::vector<tcp::socket> asking;
    open_from(asking, "127.0.0.4", 1, ask);
    EXPECT_THAT(answer_of(asking.back()), testing::StartsWith("HTTP/1.1 200"));
    EXPECT_EQ(answer_of(silent.front()), "") << "closed without an answer, as a kept connection may be";
    // The one closed to make room ends on its own strand, a moment after the newcomer is in.
    EXPECT_TRUE(eventually([&] { return server.connections() <= 30; }));

    // All of them end after the hold and the head's time-out, and give their descriptors back.
    EXPECT_TRUE(eventually([&] { return server.connections() == 0; }));
    const std::size_t ours = working.size() + refused.size() + silent.size() + asking.size();
    EXPECT_TRUE(eventually([&] { return open_descriptors() == before + ours; }))
        << open_descriptors() - before;
    for (auto& socket : working) EXPECT_THAT(answer_of(socket), testing::StartsWith("HTTP/1.1 200"));
}

// Behind a proxy every user shares its address: each request counts for the client it forwards.
TEST(HttpServer, CountsAForwardingProxysConnectionsByTheClientOfEachRequest) {
    std::atomic<int> held = 0;
    const auto proxy = asio::ip::make_address("127.0.0.9");
    ClientsOf clients{.forwards = [proxy](const asio::ip::address& peer) { return peer == proxy; },
                      .request =
                          [](const Request& request) {
                              return std::string(request.header("x-forwarded-for").value_or("?"));
                          }};
    const auto served = serve_holding(
        {.head_timeout = std::chrono::seconds(4), .connections = 100, .connections_per_peer = 5}, held,
        clients);
    HttpServer& server = *served;
    asio::io_context context;
    std::vector<tcp::socket> sockets;
    const auto from_proxy = [&](std::string_view target, std::string_view client) {
        tcp::socket& socket = sockets.emplace_back(context);
        socket.open(tcp::v4());
        socket.bind({proxy, 0});
        socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
        asio::write(socket,
                    asio::buffer(fmt::format(
                        "GET {} HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: {}\r\nConnection: close\r\n\r\n",
                        target, client)));
        return &socket;
    };
    // Twelve users at work through one proxy, past its address's cap of five.
    for (int i = 0; i < 12; ++i) from_proxy("/hold", fmt::format("192.0.2.{}", i));
    ASSERT_TRUE(eventually([&] { return held == 12; }));
    // One user at work on five connections has used its own share.
    for (int i = 0; i < 4; ++i) from_proxy("/hold", "192.0.2.0");
    ASSERT_TRUE(eventually([&] { return held == 16; }));
    EXPECT_THAT(answer_of(*from_proxy("/", "192.0.2.0")), testing::StartsWith("HTTP/1.1 503"));
    EXPECT_THAT(answer_of(*from_proxy("/", "192.0.2.1")), testing::StartsWith("HTTP/1.1 200"));
    EXPECT_TRUE(eventually([&] { return server.connections() == 0; }));
}

TEST(HttpServer, LeavesRoomForUpstreamTransfersAndFilesInItsCaps) {
    const ServerLimits debian = limits_for_open_files(1024);
    EXPECT_EQ(debian.connections, 448U);
    EXPECT_EQ(debian.connections_per_peer, 112U);
    const ServerLimits raised = limits_for_open_files(1048576);
    EXPECT_EQ(raised.connections, 65536U);
    EXPECT_EQ(raised.connections_per_peer, 16384U);
    EXPECT_GE(limits_for_open_files(100).connections, 1U);
}

}  // namespace
}  // namespace vantor::web
