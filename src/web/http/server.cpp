#include "web/http/server.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "web/http/security_headers.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace vantor::web {

namespace {

using tcp = asio::ip::tcp;
using asio::use_awaitable;

/// Splits "host:port" and "[v6]:port"; none without a port.
std::optional<std::pair<std::string, std::string>> host_and_port(const std::string& address) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon + 1 == address.size()) return std::nullopt;
    std::string host = address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return std::pair(host, address.substr(colon + 1));
}

Response bad_request(std::string text) {
    return text_response(400, std::move(text));
}

/// The status line and headers as Beast writes them, for a body we send ourselves.
std::string head_text(unsigned status, const Response& response, bool chunked, bool keep_alive) {
    bhttp::response<bhttp::empty_body> head{static_cast<bhttp::status>(status), 11};
    for (const auto& [name, value] : response.headers) head.insert(name, value);
    if (chunked) head.set(bhttp::field::transfer_encoding, "chunked");
    head.keep_alive(keep_alive);
    std::ostringstream text;
    text << head.base();
    return text.str();
}

asio::awaitable<bool> send_stream(beast::tcp_stream& stream, Response& response, bool head_only,
                                  bool keep_alive) {
    const bool has_length = response.find("content-length") != nullptr;
    const bool chunked = !has_length && !head_only;
    // Named: g++ 12 may destroy a temporary of a co_await expression twice.
    const std::string head = head_text(response.status, response, chunked, keep_alive);
    co_await asio::async_write(stream, asio::buffer(head), use_awaitable);
    if (head_only) {
        response.stream->stop();
        co_return keep_alive;
    }
    for (;;) {
        BodyStream::Piece piece = co_await response.stream->next();
        if (piece.kind == BodyStream::Piece::Broken) {
            // Without the last chunk, or short of its length: the client must not take it as whole.
            co_return false;
        }
        if (piece.kind == BodyStream::Piece::End) {
            if (chunked)
                co_await asio::async_write(stream, asio::buffer(std::string_view("0\r\n\r\n")),
                                           use_awaitable);
            co_return keep_alive;
        }
        if (piece.bytes.empty()) continue;
        if (chunked) {
            const std::string size = fmt::format("{:x}\r\n", piece.bytes.size());
            const std::array<asio::const_buffer, 3> buffers{asio::buffer(size), asio::buffer(piece.bytes),
                                                            asio::buffer("\r\n", 2)};
            co_await asio::async_write(stream, buffers, use_awaitable);
        } else {
            co_await asio::async_write(stream, asio::buffer(piece.bytes), use_awaitable);
        }
        response.stream->written(std::move(piece.bytes));
    }
}

/// What reading one request came to: the request in the parser, an answer to one that could not be
/// read, or the end of the connection.
struct ReadOutcome {
    enum Kind { Read, Refused, Ended } kind = Read;
    Response refusal;
};

/// Reads one request: its head within the head time-out, then its body within the body time-out.
asio::awaitable<ReadOutcome> read_request(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                          const ServerLimits& limits,
                                          bhttp::request_parser<bhttp::string_body>& parser) {
    parser.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
    parser.body_limit(limits.body_bytes);
    boost::system::error_code error;
    stream.expires_after(limits.head_timeout);
    co_await bhttp::async_read_header(stream, buffer, parser, asio::redirect_error(use_awaitable, error));
    if (!error && !parser.is_done()) {
        stream.expires_after(limits.body_timeout);
        co_await bhttp::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, error));
    }
    stream.expires_never();
    if (!error) co_return ReadOutcome{};
    if (error == bhttp::error::end_of_stream || error == beast::error::timeout || error == asio::error::eof ||
        error == asio::error::connection_reset) {
        co_return ReadOutcome{.kind = ReadOutcome::Ended};
    }
    const unsigned status = error == bhttp::error::body_limit     ? 413
                            : error == bhttp::error::header_limit ? 431
                                                                  : 400;
    co_return ReadOutcome{
        .kind = ReadOutcome::Refused,
        .refusal = text_response(status, status == 413 ? "request body too large" : "bad request")};
}

Response busy_response() {
    Response busy = text_response(503, "too many connections");
    busy.set("retry-after", "1");
    return busy;
}

/// One connection, shared with the tally's request to close it while it waits.
struct Connection {
    explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    /// For its next request; read and written on the connection's strand only.
    bool waiting = true;
};

/// Closes the connection on its own strand, if it still waits by then.
ConnectionTally::Close closer(const std::shared_ptr<Connection>& connection) {
    return [weak = std::weak_ptr(connection), strand = connection->stream.get_executor()] {
        asio::post(strand, [weak] {
            const auto open = weak.lock();
            if (!open || !open->waiting) return;
            boost::system::error_code ignored;
            open->stream.socket().close(ignored);
        });
    };
}

/// The app's answer. A handler that fails with an exception fails its own request with a 500, and
/// the server goes on serving everyone else; the log names the route, never its query.
asio::awaitable<Response> answer(const App& app, Request& request) {
    try {
        co_return co_await app(request);
    } catch (const boost::system::system_error&) {
        throw;
    } catch (const std::exception& error) {
        log_line("vantor-web", fmt::format("{} {} failed: {}", std::string_view(request.http.method_string()),
                                           request.path, error.what()));
    }
    co_return text_response(500, "internal error");
}

/// Serves one admitted connection; it stays counted until this frame ends.
asio::awaitable<void> serve_connection(std::shared_ptr<Connection> connection, const App& app,
                                       ServerLimits limits, const ClientsOf& clients, asio::ip::address peer,
                                       std::shared_ptr<ConnectionTally> tally,
                                       std::unique_ptr<ConnectionTally::Slot> slot) {
    beast::tcp_stream& stream = connection->stream;
    beast::flat_buffer buffer;
    const bool forwards = clients.forwards(peer);
    const std::string client = peer.to_string();
    try {
        for (;;) {
            bhttp::request_parser<bhttp::string_body> parser;
            connection->waiting = true;
            ReadOutcome read = co_await read_request(stream, buffer, limits, parser);
            connection->waiting = false;
            if (read.kind == ReadOutcome::Ended) break;
            Response response;
            Request request;
            bool keep_alive = false;
            if (read.kind == ReadOutcome::Refused) {
                response = std::move(read.refusal);
            } else {
                request.http = parser.release();
                request.peer = peer;
                keep_alive = request.http.keep_alive();
                const bool admitted = tally->working(*slot, forwards ? clients.request(request) : client);
                const std::string_view target = request.http.target();
                const auto question = target.find('?');
                request.path = std::string(target.substr(0, question));
                if (question != std::string_view::npos)
                    request.query = std::string(target.substr(question + 1));
                // One Host names the page's address, which the origin check compares; a request of
                // HTTP/1.1 must carry it.
                const std::size_t hosts = request.http.count(bhttp::field::host);
                if (!admitted) {
                    response = busy_response();
                    keep_alive = false;
                } else if (!request.path.starts_with('/')) {
                    response = bad_request("bad request target");
                } else if (hosts > 1 || (hosts == 0 && request.http.version() >= 11)) {
                    response = bad_request("bad request: one Host header is needed");
                    keep_alive = false;
                } else {
                    response = co_await answer(app, request);
                }
            }
            add_security_headers(response);
            const bool head_only = request.http.method() == bhttp::verb::head;
            if (response.stream) {
                keep_alive = co_await send_stream(stream, response, head_only, keep_alive);
            } else if (response.shared_body) {
                // Written from the shared text itself: a kept reply of megabytes is not copied.
                const std::string_view body = *response.shared_body;
                response.set("content-length", std::to_string(body.size()));
                const std::string head = head_text(response.status, response, false, keep_alive);
                const std::array<asio::const_buffer, 2> buffers{
                    asio::buffer(head), asio::buffer(head_only ? std::string_view() : body)};
                co_await asio::async_write(stream, buffers, use_awaitable);
            } else {
                bhttp::response<bhttp::string_body> reply{static_cast<bhttp::status>(response.status), 11};
                for (const auto& [name, value] : response.headers) reply.insert(name, value);
                reply.body() = std::move(response.body);
                reply.prepare_payload();
                reply.keep_alive(keep_alive);
                if (head_only) {
                    bhttp::response_serializer<bhttp::string_body> serializer(reply);
                    serializer.split(true);
                    co_await bhttp::async_write_header(stream, serializer, use_awaitable);
                } else {
                    co_await bhttp::async_write(stream, reply, use_awaitable);
                }
            }
            if (!keep_alive) break;
            tally->waiting(*slot);
        }
    } catch (const boost::system::system_error&) {
        // The client went away mid-answer; a stream in flight was told so by its owner's destructor.
    }
    boost::system::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

/// The answer to a connection past a cap, written without waiting: whatever the socket takes at
/// once, then the close.
void refuse_connection(tcp::socket& socket) {
    Response busy = busy_response();
    add_security_headers(busy);
    bhttp::response<bhttp::string_body> reply{bhttp::status::service_unavailable, 11};
    for (const auto& [name, value] : busy.headers) reply.insert(name, value);
    reply.body() = std::move(busy.body);
    reply.prepare_payload();
    reply.keep_alive(false);
    std::ostringstream text;
    text << reply;
    boost::system::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(text.str()), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

/// Failures of one connection only are skipped; others (out of descriptors) pause accepting.
/// Each connection runs on a strand of its own: the server has several threads, and a connection's
/// time-out closes its socket from a timer, which must not run beside the connection's own work.
asio::awaitable<void> accept_loop(tcp::acceptor& listener, const App& app, ServerLimits limits,
                                  const ClientsOf& clients, std::shared_ptr<ConnectionTally> tally) {
    for (;;) {
        boost::system::error_code error;
        tcp::socket socket = co_await listener.async_accept(asio::make_strand(listener.get_executor()),
                                                            asio::redirect_error(use_awaitable, error));
        if (error == asio::error::operation_aborted) co_return;
        if (error) {
            if (error != asio::error::connection_aborted && error != asio::error::connection_refused &&
                error != asio::error::connection_reset) {
                asio::steady_timer pause(listener.get_executor(), std::chrono::seconds(1));
                co_await pause.async_wait(use_awaitable);
            }
            continue;
        }
        const auto peer = socket.remote_endpoint(error);
        if (error) continue;
        auto connection = std::make_shared<Connection>(std::move(socket));
        auto slot = ConnectionTally::admit(tally, peer.address().to_string(),
                                           clients.forwards(peer.address()), closer(connection));
        if (!slot) {
            refuse_connection(connection->stream.socket());
            continue;
        }
        const auto strand = connection->stream.get_executor();
        asio::co_spawn(strand,
                       serve_connection(std::move(connection), app, limits, clients, peer.address(), tally,
                                        std::move(slot)),
                       asio::detached);
    }
}

}  // namespace

Result<tcp::acceptor> bind_listener(asio::io_context& context, const std::string& address) {
    const auto parts = host_and_port(address);
    std::vector<tcp::endpoint> candidates;
    boost::system::error_code error;
    if (parts) {
        const auto ip = asio::ip::make_address(parts->first, error);
        const auto port = parse_integer<std::uint16_t>(parts->second);
        if (!error && port && address.find(':') != std::string::npos) {
            candidates.emplace_back(ip, *port);
        } else {
            tcp::resolver resolver(context);
            const auto results = resolver.resolve(parts->first, parts->second, error);
            if (error) return fail("{}", error.message());
            for (const auto& entry : results) candidates.push_back(entry.endpoint());
        }
    } else {
        return fail("invalid socket address");
    }
    if (candidates.empty()) return fail("could not resolve to any address");
    for (const auto& endpoint : candidates) {
        tcp::acceptor listener(context);
        error = {};
        if (listener.open(endpoint.protocol(), error); error) continue;
        listener.set_option(tcp::acceptor::reuse_address(true), error);
        if (listener.bind(endpoint, error); error) continue;
        // A burst of connections waits in the system's queue rather than retrying after a second.
        if (listener.listen(asio::socket_base::max_listen_connections, error); error) continue;
        return listener;
    }
    return fail("{}", error.message());
}

ServerLimits limits_for_open_files(std::uint64_t open_files) {
    // Each connection may hold an upstream transfer; the rest is for files, covers and the pool.
    constexpr std::uint64_t reserved = 128;
    const std::uint64_t usable = open_files > 2 * reserved ? (open_files - reserved) / 2 : reserved / 2;
    ServerLimits limits;
    limits.connections = static_cast<std::size_t>(std::min<std::uint64_t>(usable, 65536));
    limits.connections_per_peer =
        std::max<std::size_t>(limits.connections / 4, std::min<std::size_t>(limits.connections, 64));
    return limits;
}

std::uint64_t raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);
}

HttpServer::HttpServer(tcp::acceptor listener, App app, ServerLimits limits, ClientsOf clients)
    : app_(std::move(app)),
      limits_(limits),
      clients_(std::move(clients)),
      tally_(std::make_shared<ConnectionTally>(limits.connections, limits.connections_per_peer)) {
    context_ = std::make_unique<asio::io_context>();
    // The listener moves onto our own context, keeping its socket.
    const auto protocol = listener.local_endpoint().protocol();
    port_ = listener.local_endpoint().port();
    listener_ = std::make_unique<tcp::acceptor>(*context_, protocol, listener.release());
    asio::co_spawn(*context_, accept_loop(*listener_, app_, limits_, clients_, tally_), asio::detached);
}

HttpServer::~HttpServer() {
    stop();
    for (auto& thread : threads_) thread.join();
}

void HttpServer::start(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { context_->run(); });
}

void HttpServer::run() {
    context_->run();
}

void HttpServer::stop() {
    context_->stop();
}

}  // namespace vantor::web
