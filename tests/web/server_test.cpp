#include "web/http/server.hpp"

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <gmock/gmock.h>

#include <thread>

namespace vantor::web {
namespace {

using tcp = asio::ip::tcp;

// A connection's time-out fires on one thread while its own read finishes on another: hundreds of
// kept-alive connections going idle together must each end on their own, without harm to the rest.
TEST(HttpServer, EndsManyIdleConnectionsAtOnceAndGoesOnServing) {
    asio::io_context binding;
    auto listener = bind_listener(binding, "127.0.0.1:0");
    ASSERT_TRUE(listener);
    HttpServer server(
        std::move(*listener),
        [](Request&) -> asio::awaitable<Response> { co_return text_response(200, "ok"); },
        ServerLimits{.read_timeout = std::chrono::seconds(1)});
    server.start(std::max(4U, std::thread::hardware_concurrency()));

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

}  // namespace
}  // namespace vantor::web
