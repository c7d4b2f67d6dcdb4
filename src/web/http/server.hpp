#pragma once

#include "base/result.hpp"
#include "web/http/connection_tally.hpp"
#include "web/http/message.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vantor::web {

using App = std::function<asio::awaitable<Response>(Request&)>;

/// Whom the caps per client count a connection for: its peer, unless the peer is a proxy trusted to
/// forward for many, whose requests each count for the client they name.
struct ClientsOf {
    std::function<bool(const asio::ip::address& peer)> forwards = [](const asio::ip::address&) {
        return false;
    };
    /// The client of a request that came through such a proxy.
    std::function<std::string(const Request&)> request;
};

/// The limits that keep a hostile client from holding memory or connections.
struct ServerLimits {
    /// Cookies for localhost pile up; 8 KiB is too tight for them.
    std::size_t header_bytes = 64 * 1024;
    std::size_t body_bytes = 2 * 1024 * 1024;
    /// Until a whole request head has arrived, on a new connection and between the requests of a
    /// kept one: a connection that says nothing gives its descriptor back soon.
    std::chrono::milliseconds head_timeout = std::chrono::seconds(10);
    /// For a request's body once its head is in. Answers have no time-out: a browser may pause an
    /// audio stream for minutes.
    std::chrono::milliseconds body_timeout = std::chrono::seconds(30);
    /// Connections served at once, in all and for one client. Past either, the connection that has
    /// waited longest for its next request is closed to make room; a new one is answered 503 and
    /// closed at once only when all in the way are at work, so that nobody waits behind silent ones.
    std::size_t connections = 4096;
    std::size_t connections_per_peer = 1024;
};

/// Limits for a process that may hold `open_files` descriptors: room for the upstream transfer
/// of each connection and for the files it reads, and a quarter of it for one peer address.
ServerLimits limits_for_open_files(std::uint64_t open_files);

/// Raises the soft limit of open files to the hard one; the soft limit then in force.
std::uint64_t raise_open_file_limit();

/// Binds "host:port", "[v6]:port" or "name:port" (resolved), trying each address in turn.
/// Fails with the system's text for the last one tried.
Result<asio::ip::tcp::acceptor> bind_listener(asio::io_context& context, const std::string& address);

/// Serves HTTP/1.1 on the listener, one coroutine per connection, on `threads` threads.
class HttpServer {
  public:
    HttpServer(asio::ip::tcp::acceptor listener, App app, ServerLimits limits = {}, ClientsOf clients = {});
    ~HttpServer();

    /// Starts the threads; returns at once.
    void start(std::size_t threads);
    /// Runs on the calling thread as well, until `stop`.
    void run();
    void stop();
    std::uint16_t port() const { return port_; }
    asio::io_context& context() { return *context_; }
    /// Connections being served now.
    std::size_t connections() const { return tally_->total(); }

  private:
    std::unique_ptr<asio::io_context> context_;
    std::unique_ptr<asio::ip::tcp::acceptor> listener_;
    App app_;
    ServerLimits limits_;
    ClientsOf clients_;
    /// Shared with the connections, whose frames the context destroys after the members here.
    std::shared_ptr<ConnectionTally> tally_;
    std::uint16_t port_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace vantor::web
