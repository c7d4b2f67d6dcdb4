#pragma once

#include "base/cancel.hpp"
#include "base/function_ref.hpp"
#include "base/result.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A blocking HTTP client over libcurl. Each thread keeps one connection handle of its own, so the
// requests that one thread makes in a row reuse their connections. Certificates are checked against the
// system's trust store. Only http and https are spoken, in redirects as well.
//
// No URL ever appears in a failure's text: the Subsonic URLs carry the user's credentials.

namespace vantor::http {

struct Header {
    std::string name;
    std::string value;

    friend bool operator==(const Header&, const Header&) = default;
};

/// Response headers in the order they came. Names are matched in any case.
class Headers {
  public:
    Headers() = default;
    explicit Headers(std::vector<Header> items) : items_(std::move(items)) {}

    /// The first value of that name, without blanks at its ends.
    std::optional<std::string_view> find(std::string_view name) const;

    void add(std::string name, std::string value) { items_.push_back({std::move(name), std::move(value)}); }
    void clear() { items_.clear(); }
    const std::vector<Header>& items() const { return items_; }

  private:
    std::vector<Header> items_;
};

/// `Head` asks for the head of the answer alone: its body is never sent.
enum class Method { Get, Head, Post, Put, Delete };

struct Request {
    Method method = Method::Get;
    /// An absolute http or https URL; anything else fails before a byte is sent.
    std::string url;
    std::vector<Header> headers;
    std::string body;
    /// Looked at every tenth of a second while the transfer runs; a set flag ends it as
    /// `Failure::Cancelled`.
    std::optional<CancelFlag> cancel;
};

/// A transfer that did not complete.
struct Failure {
    enum Kind {
        /// No answer, a broken connection, a refused certificate, a body cut short.
        Transport,
        TimedOut,
        Cancelled,
        /// The caller's callback asked to stop.
        Stopped,
    };

    Kind kind = Transport;
    /// What went wrong, for the user. Never holds the URL.
    std::string message;
    /// The head of the answer had arrived: the body failed.
    bool in_body = false;
    /// Nothing answered at the address: the connection was refused, or the name has none.
    bool unreached = false;
};

template <class T>
using Outcome = Result<T, Failure>;

struct Response {
    std::uint16_t status = 0;
    Headers headers;
    std::string body;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

/// The status line and headers of the final response, before its body.
struct Head {
    std::uint16_t status = 0;
    const Headers& headers;
};

enum class Flow { Continue, Stop };

struct Settings {
    std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
    /// Bounds the whole exchange; for requests whose answer is small. None for downloads.
    std::optional<std::chrono::milliseconds> total_timeout = std::chrono::seconds(30);
    /// Ends a transfer in which no byte has arrived for this long, however long it runs in all.
    std::optional<std::chrono::seconds> stall_timeout;
    /// A redirect to another origin is followed only by a request without headers or body of its own,
    /// since those may carry a secret; other requests see the redirect as their answer. A redirect that
    /// keeps the origin is always followed.
    /// 0 hands every redirect over as the answer.
    int max_redirects = 10;
};

/// A set of settings. Cheap to copy and safe to share: the connections belong to the calling thread.
class Client {
  public:
    explicit Client(Settings settings = {}) : settings_(settings) {}

    /// The whole answer, whatever its status. Blocks until it is complete.
    [[nodiscard]] Outcome<Response> send(const Request& request) const;

    /// Hands over the head of the final answer, then its body as it arrives. Either callback may stop
    /// the transfer, which then fails as `Stopped`. A body that ends early is a `Transport` failure.
    [[nodiscard]] Outcome<void> stream(const Request& request, FunctionRef<Flow(const Head&)> on_head,
                                       FunctionRef<Flow(std::string_view chunk)> on_chunk) const;

    const Settings& settings() const { return settings_; }

  private:
    Settings settings_;
};

/// Whether a header value may be sent: no control character but the tab, and no DEL.
bool is_valid_header_value(std::string_view value);

/// Ends every transfer of the process, those under way within moments and those asked for later
/// at once, each as `Failure::Cancelled`: for a program that is quitting, which waits for no
/// server. There is no way back. Safe from any thread.
void end_all_transfers();
bool all_transfers_ended();

/// Sleeps until `at`, or only until `end_all_transfers`: a wait before a request that would fail.
/// False when the transfers ended.
bool sleep_unless_ended(std::chrono::steady_clock::time_point at);

}  // namespace vantor::http
