#include "web/http/server.hpp"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>
#include <gmock/gmock.h>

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

// Connections that never send a byte must neither make others wait nor keep their descriptors:
// past a cap they are refused at once, and the admitted ones are closed soon after.
TEST(HttpServer, RefusesSilentConnectionsPastItsCapsAndGivesTheRestsDescriptorsBack) {
    // The head's time-out is long enough for all of them to be open before the first one ends, also
    // on a loaded machine.
    const auto served =
        serve_ok({.head_timeout = std::chrono::seconds(2), .connections = 30, .connections_per_peer = 20}, 4);
    HttpServer& server = *served;
    // The client's own descriptors, its poller's included, are open before the count starts.
    asio::io_context context;
    tcp::socket late(context);
    late.open(tcp::v4());
    const std::size_t before = open_descriptors();

    std::vector<tcp::socket> silent;
    const auto open_from = [&](std::string_view address, int count) {
        for (int i = 0; i < count; ++i) {
            tcp::socket& socket = silent.emplace_back(context);
            socket.open(tcp::v4());
            socket.bind({asio::ip::make_address(address), 0});
            socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
        }
    };
    // One peer gets 20 of its 40; a second gets the 10 left in all.
    open_from("127.0.0.2", 40);
    open_from("127.0.0.3", 15);
    ASSERT_TRUE(eventually([&] { return server.connections() == 30; }));
    EXPECT_TRUE(eventually([&] { return open_descriptors() == before + silent.size() + 30; }))
        << open_descriptors() - before;

    // A full server answers at once that it is busy, with the headers of every answer.
    late.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    std::string refusal;
    boost::system::error_code error;
    asio::read(late, asio::dynamic_buffer(refusal), error);
    EXPECT_THAT(refusal, testing::StartsWith("HTTP/1.1 503"));
    EXPECT_THAT(refusal, testing::HasSubstr("x-frame-options: DENY"));

    // The silent ones end after the head's time-out, and their descriptors go back.
    ASSERT_TRUE(eventually([&] { return server.connections() == 0; }));
    EXPECT_TRUE(eventually([&] { return open_descriptors() == before + silent.size(); }))
        << open_descriptors() - before;
    std::size_t refused = 0;
    for (auto& socket : silent) {
        std::string answer;
        asio::read(socket, asio::dynamic_buffer(answer), error);
        refused += answer.starts_with("HTTP/1.1 503");
    }
    EXPECT_EQ(refused, 25U);

    tcp::socket fresh(context);
    fresh.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    asio::write(fresh, asio::buffer(std::string_view("GET / HTTP/1.1\r\nHost: x\r\n\r\n")));
    asio::streambuf reply;
    asio::read_until(fresh, reply, "ok");
    EXPECT_THAT(std::string(asio::buffers_begin(reply.data()), asio::buffers_end(reply.data())),
                testing::StartsWith("HTTP/1.1 200"));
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
