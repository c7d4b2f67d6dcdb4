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

#include <atomic>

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

/// Feeds the channel from the shared streaming client. While a piece waits for the connection to take
/// it, the transfer pauses, so a slow reader slows the download and memory stays flat. Closing the
/// channel ends the transfer.
http::StreamingClient::Id start_upstream(http::StreamingClient& client, std::shared_ptr<Channel> channel,
                                         http::Request request) {
    using Take = http::StreamingClient::Take;
    const auto id = client.reserve();
    // Set while a piece waits for room; the pieces after it are held back by libcurl meanwhile.
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    auto hand_over = [&client, id, channel, waiting](Relayed message) {
        if (channel->try_send(boost::system::error_code(), std::move(message))) return;
        waiting->store(true);
        // A refused try_send leaves the message as it was.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        channel->async_send(boost::system::error_code(), std::move(message),
                            [&client, id, waiting](boost::system::error_code error) {
                                waiting->store(false);
                                if (error) {
                                    client.stop(id);
                                } else {
                                    client.resume(id);
                                }
                            });
    };
    client.start(id, std::move(request),
                 http::StreamingClient::Callbacks{
                     .on_head =
                         [channel](const http::Head& head) {
                             // The reader waits for the head first, so there is room for it unless the reader
                             // left.
                             return channel->try_send(
                                        boost::system::error_code(),
                                        Relayed{Relayed::Head, head.status, head.headers.items()})
                                        ? http::Flow::Continue
                                        : http::Flow::Stop;
                         },
                     .on_chunk =
                         [channel, waiting, hand_over](std::string_view chunk) {
                             if (!channel->is_open()) return Take::Stop;
                             if (waiting->load()) return Take::Paused;
                             hand_over(Relayed{Relayed::Data, 0, {}, std::string(chunk)});
                             return Take::Taken;
                         },
                     .on_end =
                         [channel, hand_over](http::Outcome<void> outcome) {
                             if (channel->is_open())
                                 hand_over(Relayed{outcome ? Relayed::End : Relayed::Broken});
                         },
                 });
    return id;
}

class RelayStream final : public BodyStream {
  public:
    RelayStream(std::shared_ptr<Channel> channel, http::StreamingClient& client, http::StreamingClient::Id id)
        : channel_(std::move(channel)), client_(client), id_(id) {}
    ~RelayStream() override { stop(); }

    asio::awaitable<Piece> next() override {
        auto [error, message] = co_await channel_->async_receive(as_tuple_awaitable);
        if (error) co_return Piece{Piece::Broken};
        switch (message.kind) {
            case Relayed::Data: co_return Piece{Piece::Data, std::move(message.bytes)};
            case Relayed::End: co_return Piece{Piece::End};
            default: co_return Piece{Piece::Broken};
        }
    }

    void stop() override {
        channel_->close();
        client_.stop(id_);
    }

  private:
    std::shared_ptr<Channel> channel_;
    http::StreamingClient& client_;
    http::StreamingClient::Id id_;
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

std::variant<StreamQuery, Response> read_stream_query(const std::optional<std::string>& query) {
    StreamQuery read;
    for (auto& [name, value] : query_pairs(query)) {
        std::optional<std::string>* field = name == "suffix"      ? &read.suffix
                                            : name == "transcode" ? &read.transcode
                                                                  : nullptr;
        if (!field) continue;
        if (*field)
            return text_response(
                400, fmt::format("Failed to deserialize query string: duplicate field `{}`", name));
        *field = std::move(value);
    }
    return read;
}

asio::awaitable<Response> stream_track(AppState& state, const Request& request, std::string id) {
    auto read = read_stream_query(request.query);
    if (auto* refusal = std::get_if<Response>(&read)) co_return std::move(*refusal);
    const StreamQuery& query = std::get<StreamQuery>(read);
    const auto auth = state.subsonic_auth();
    if (!auth) co_return sign_in_again();

    FormPairs pairs{{"id", id}};
    if (needs_conversion(query.suffix, query.transcode)) {
        pairs.emplace_back("format", "mp3");
        pairs.emplace_back("maxBitRate", "320");
    } else {
        pairs.emplace_back("format", "raw");
    }
    const SubsonicClient client{auth->base_url, auth->username, auth->salt, auth->token};
    http::Request upstream{.url = client.method_url("stream", pairs)};
    if (const auto range = request.header("range"))
        upstream.headers.push_back({"Range", std::string(*range)});

    const auto executor = co_await asio::this_coro::executor;
    auto channel = std::make_shared<Channel>(executor, 1);
    const auto transfer = start_upstream(state.streams, channel, std::move(upstream));
    const auto abandon = [&] {
        channel->close();
        state.streams.stop(transfer);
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
    response.stream = std::make_shared<RelayStream>(std::move(channel), state.streams, transfer);
    co_return response;
}

}  // namespace vantor::web
