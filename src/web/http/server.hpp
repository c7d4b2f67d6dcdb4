#pragma once

#include "base/result.hpp"
#include "web/http/message.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace vantor::web {

using App = std::function<asio::awaitable<Response>(Request&)>;

/// The limits that keep a hostile client from holding memory or connections.
struct ServerLimits {
    /// Cookies for localhost pile up; 8 KiB is too tight for them.
    std::size_t header_bytes = 64 * 1024;
    std::size_t body_bytes = 2 * 1024 * 1024;
    /// For a request's head and for an idle connection. Answers have no time-out: a browser may
    /// pause an audio stream for minutes.
    std::chrono::seconds read_timeout = std::chrono::seconds(30);
};

/// Binds "host:port", "[v6]:port" or "name:port" (resolved), trying each address in turn.
/// Fails with the system's text for the last one tried.
Result<asio::ip::tcp::acceptor> bind_listener(asio::io_context& context, const std::string& address);

/// Serves HTTP/1.1 on the listener, one coroutine per connection, on `threads` threads.
class HttpServer {
  public:
    HttpServer(asio::ip::tcp::acceptor listener, App app, ServerLimits limits = {});
    ~HttpServer();

    /// Starts the threads; returns at once.
    void start(std::size_t threads);
    /// Runs on the calling thread as well, until `stop`.
    void run();
    void stop();
    std::uint16_t port() const { return port_; }
    asio::io_context& context() { return *context_; }

  private:
    std::unique_ptr<asio::io_context> context_;
    std::unique_ptr<asio::ip::tcp::acceptor> listener_;
    App app_;
    ServerLimits limits_;
    std::uint16_t port_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace vantor::web
