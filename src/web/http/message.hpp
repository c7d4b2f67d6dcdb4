#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

using HttpRequest = bhttp::request<bhttp::string_body>;

/// One request as it arrived. `path` and `query` are the target split at its first "?", still
/// percent-encoded: every check and the router read this same raw path.
struct Request {
    HttpRequest http;
    std::string path;
    std::optional<std::string> query;
    /// The other end of the connection, when known.
    std::optional<asio::ip::address> peer;

    /// The first value of a header, when it is valid header text (tabs and 0x20 to 0x7E).
    std::optional<std::string_view> header(std::string_view name) const;
    /// Every value of a header, in order.
    std::vector<std::string_view> headers(std::string_view name) const;
};

/// Whether a header value is plain visible ASCII, tabs allowed.
bool is_header_text(std::string_view value);

/// A body that arrives while it is sent, such as relayed audio.
class BodyStream {
  public:
    struct Piece {
        enum Kind { Data, End, Broken } kind = End;
        std::string bytes;
    };
    virtual ~BodyStream() = default;
    /// The next piece; after End or Broken, no more.
    virtual asio::awaitable<Piece> next() = 0;
    /// The reader has gone: end what feeds the body.
    virtual void stop() = 0;
    /// Hands back the bytes of a piece once they are written, for the stream to fill again.
    virtual void written(std::string bytes) { static_cast<void>(bytes); }
};

struct Response {
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// When set, the body is this stream and `body` is unused.
    std::shared_ptr<BodyStream> stream;
    /// When set, the body is this text, shared with other answers, and `body` is unused.
    std::shared_ptr<const std::string> shared_body;

    /// Adds a header, or replaces the first of the same name (in any case).
    void set(std::string_view name, std::string value);
    const std::string* find(std::string_view name) const;
};

Response empty_response(unsigned status);
Response redirect(std::string location);
/// A JSON body, "application/json".
Response json_response(std::string body, unsigned status = 200);
/// A JSON body that other answers share, sent as it is.
Response json_response(std::shared_ptr<const std::string> body);
/// {"error": message}.
Response error_response(unsigned status, std::string_view message);
/// A plain-text refusal of a request that could not be read.
Response text_response(unsigned status, std::string body);

}  // namespace vantor::web
