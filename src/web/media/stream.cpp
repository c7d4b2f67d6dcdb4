#include "base/cancel.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "server/http/client.hpp"
#include "web/api/query.hpp"
#include "web/api/records.hpp"
#include "web/media/media.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>

#include <future>
#include <thread>

namespace vantor::web {

namespace {

using namespace boost::asio::experimental::awaitable_operators;
constexpr auto as_tuple_awaitable = asio::as_tuple(asio::use_awaitable);
constexpr auto head_deadline = std::chrono::seconds(30);
constexpr std::size_t error_body_limit = 65'536;

/// What the upstream transfer hands across, in order: its head once, then pieces, then how it ended.
struct Relayed {
    enum Kind { Head, Data, End, Broken } kind = End;
    std::uint16_t status = 0;
    std::vector<http::Header> headers;
    std::string bytes;
};

using Channel = asio::experimental::concurrent_channel<void(boost::system::error_code, Relayed)>;

/// The upstream transfer runs on a thread of its own with libcurl; each piece waits until the
/// connection has taken the one before, so a slow reader slows the download and memory stays flat.
/// Closing the channel, or the cancel flag, ends the transfer.
void start_upstream(std::shared_ptr<Channel> channel, http::Request request) {
    std::thread([channel = std::move(channel), request = std::move(request)] {
        // The handler runs on the connection's executor; asio's own futures would start a pool of
        // threads for it.
        const auto send = [&](Relayed message) {
            std::promise<bool> taken;
            channel->async_send(boost::system::error_code(), std::move(message),
                                [&taken](boost::system::error_code error) { taken.set_value(!error); });
            return taken.get_future().get();
        };
        static const http::Client client(http::Settings{
            .connect_timeout = std::chrono::seconds(10), .total_timeout = std::nullopt, .max_redirects = 0});
        const auto outcome = client.stream(
            request,
            [&](const http::Head& head) {
                return send(Relayed{Relayed::Head, head.status, head.headers.items()}) ? http::Flow::Continue
                                                                                       : http::Flow::Stop;
            },
            [&](std::string_view chunk) {
                return send(Relayed{Relayed::Data, 0, {}, std::string(chunk)}) ? http::Flow::Continue
                                                                               : http::Flow::Stop;
            });
        send(Relayed{outcome ? Relayed::End : Relayed::Broken});
    }).detach();
}

class RelayStream final : public BodyStream {
  public:
    RelayStream(std::shared_ptr<Channel> channel, CancelFlag cancel, std::string first)
        : channel_(std::move(channel)), cancel_(std::move(cancel)), first_(std::move(first)) {}
    ~RelayStream() override { stop(); }

    asio::awaitable<Piece> next() override {
        if (!first_.empty()) co_return Piece{Piece::Data, std::exchange(first_, {})};
        auto [error, message] = co_await channel_->async_receive(as_tuple_awaitable);
        if (error) co_return Piece{Piece::Broken};
        switch (message.kind) {
            case Relayed::Data: co_return Piece{Piece::Data, std::move(message.bytes)};
            case Relayed::End: co_return Piece{Piece::End};
            default: co_return Piece{Piece::Broken};
        }
    }

    void stop() override {
        cancel_.cancel();
        channel_->close();
    }

  private:
    std::shared_ptr<Channel> channel_;
    CancelFlag cancel_;
    std::string first_;
};

const std::string* find_header(const std::vector<http::Header>& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (equals_ignoring_ascii_case(header.name, name)) return &header.value;
    }
    return nullptr;
}

bool is_error_like(const std::string* type) {
    if (!type || !is_header_text(*type)) return false;
    return type->starts_with("application/json") || type->starts_with("text/") || contains(*type, "xml");
}

std::optional<std::uint32_t> xml_error_code(std::string_view body) {
    if (!is_utf8(body)) return std::nullopt;
    const auto start = body.find("<error");
    if (start == std::string_view::npos) return std::nullopt;
    const auto end = body.find('>', start + 6);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = body.substr(start + 6, end - start - 6);
    auto at = tag.find("code=\"");
    if (at == std::string_view::npos) at = tag.find("code='");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view digits = tag.substr(at + 6);
    digits = digits.substr(0, std::ranges::find_if_not(digits, is_ascii_digit) - digits.begin());
    return parse_integer<std::uint32_t>(digits);
}

}  // namespace

bool needs_conversion(const std::optional<std::string>& suffix, const std::optional<std::string>& transcode) {
    if (transcode == "1") return true;
    if (!suffix) return false;
    const std::string lower = ascii_lower(*suffix);
    for (const std::string_view format : {"wv", "wma", "ape", "mpc", "dsf", "dff"}) {
        if (lower == format) return true;
    }
    return false;
}

std::optional<std::uint32_t> subsonic_error_code(std::string_view body) {
    std::optional<std::uint64_t> code;
    const auto read = json::read_document(body, [&](json::Value root) {
        if (root.kind() != json::Kind::Object) return root.skip();
        root.members([&](std::string_view key, json::Value envelope) {
            if (key != "subsonic-response" || envelope.kind() != json::Kind::Object) return;
            envelope.members([&](std::string_view name, json::Value error) {
                if (name != "error" || error.kind() != json::Kind::Object) return;
                error.members([&](std::string_view field, json::Value value) {
                    if (field == "code" && value.kind() == json::Kind::Number) {
                        code = value.unsigned_integer(UINT64_MAX, "u64");
                    }
                });
            });
        });
    });
    if (read && code && *code <= UINT32_MAX) return static_cast<std::uint32_t>(*code);
    return xml_error_code(body);
}

asio::awaitable<Response> stream_track(AppState& state, const Request& request, std::string id) {
    std::optional<std::string> suffix;
    std::optional<std::string> transcode;
    for (auto& [name, value] : query_pairs(request.query)) {
        std::optional<std::string>* field = name == "suffix"      ? &suffix
                                            : name == "transcode" ? &transcode
                                                                  : nullptr;
        if (!field) continue;
        if (*field)
            co_return text_response(
                400, fmt::format("Failed to deserialize query string: duplicate field `{}`", name));
        *field = std::move(value);
    }
    const auto auth = state.subsonic_auth();
    if (!auth) co_return sign_in_again();

    FormPairs pairs{{"id", id}};
    if (needs_conversion(suffix, transcode)) {
        pairs.emplace_back("format", "mp3");
        pairs.emplace_back("maxBitRate", "320");
    } else {
        pairs.emplace_back("format", "raw");
    }
    const SubsonicClient client{auth->base_url, auth->username, auth->salt, auth->token};
    CancelFlag cancel;
    http::Request upstream{.url = client.method_url("stream", pairs), .cancel = cancel};
    if (const auto range = request.header("range"))
        upstream.headers.push_back({"Range", std::string(*range)});

    const auto executor = co_await asio::this_coro::executor;
    auto channel = std::make_shared<Channel>(executor, 1);
    start_upstream(channel, std::move(upstream));
    const auto abandon = [&] {
        cancel.cancel();
        channel->close();
    };

    asio::steady_timer deadline(executor, head_deadline);
    auto first =
        co_await (channel->async_receive(as_tuple_awaitable) || deadline.async_wait(as_tuple_awaitable));
    if (first.index() == 1) {
        abandon();
        co_return error_response(504, "couldn't reach Navidrome");
    }
    auto [error, head] = std::get<0>(std::move(first));
    if (error || head.kind != Relayed::Head) {
        abandon();
        co_return error_response(504, "couldn't reach Navidrome");
    }
    if (head.status == 404) {
        abandon();
        co_return error_response(404, "track not found");
    }
    if (head.status != 200 && head.status != 206 && head.status != 416) {
        abandon();
        co_return error_response(504, "Navidrome refused the stream");
    }

    std::string gathered;
    if (head.status == 200 && is_error_like(find_header(head.headers, "content-type"))) {
        // The server reports errors as 200; read a little and look for its error code.
        deadline.expires_after(head_deadline);
        bool done = false;
        while (!done && gathered.size() < error_body_limit) {
            auto piece = co_await (channel->async_receive(as_tuple_awaitable) ||
                                   deadline.async_wait(as_tuple_awaitable));
            if (piece.index() == 1) break;
            auto [piece_error, message] = std::get<0>(std::move(piece));
            if (piece_error || message.kind != Relayed::Data) {
                done = true;
            } else {
                gathered += std::string_view(message.bytes).substr(0, error_body_limit - gathered.size());
            }
        }
        abandon();
        const auto code = subsonic_error_code(gathered);
        if (code && (*code == 50 || (*code >= 40 && *code <= 44))) co_return sign_in_again();
        co_return error_response(404, "track not found");
    }

    Response response{.status = head.status};
    for (const std::string_view name : {"Content-Type", "Content-Length", "Content-Range", "Accept-Ranges"}) {
        if (const auto* value = find_header(head.headers, name)) {
            if (!is_header_text(*value)) {
                abandon();
                co_return error_response(502, "bad upstream");
            }
            response.headers.emplace_back(std::string(name), *value);
        }
    }
    response.stream = std::make_shared<RelayStream>(std::move(channel), std::move(cancel), std::string());
    co_return response;
}

}  // namespace vantor::web
