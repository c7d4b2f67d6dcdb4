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

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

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

/// A channel's buffer of at most `Capacity` messages, held in place. The standard buffer takes a
/// block of memory every few messages on the sending thread and frees it on the receiving one.
template <class Element, std::size_t Capacity>
class MessageRing {
  public:
    std::size_t size() const { return count_; }
    void push_back(Element element) {
        slots_[(first_ + count_) % Capacity].emplace(std::move(element));
        ++count_;
    }
    Element& front() { return *slots_[first_]; }
    void pop_front() {
        slots_[first_].reset();
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    void clear() {
        while (count_ > 0) pop_front();
    }

  private:
    std::array<std::optional<Element>, Capacity> slots_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

/// How many messages wait for the reader at most: the head, then two pieces.
constexpr std::size_t relay_room = 2;

template <class... Signatures>
struct RelayTraits : asio::experimental::channel_traits<Signatures...> {
    template <class... Others>
    struct rebind {
        using other = RelayTraits<Others...>;
    };
    template <class Element>
    struct container {
        using type = MessageRing<Element, relay_room>;
    };
};

using Channel = asio::experimental::basic_concurrent_channel<asio::any_io_executor, RelayTraits<>,
                                                             void(boost::system::error_code, Relayed)>;

/// The buffers of one relay's pieces, each filled again once it is written, so that a stream of any
/// length goes through the same few. Safe from any thread.
class PieceBuffers {
  public:
    PieceBuffers() { free_.reserve(kept); }

    /// A buffer holding `bytes`: one handed back, when there is one.
    std::string fill(std::string_view bytes) {
        std::string buffer;
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            }
        }
        buffer.assign(bytes);
        return buffer;
    }

    void give_back(std::string buffer) {
        const std::lock_guard lock(mutex_);
        if (free_.size() < kept) free_.push_back(std::move(buffer));
    }

  private:
    /// The pieces waiting in the channel, the one being written, and one handed back late.
    static constexpr std::size_t kept = 4;
    std::mutex mutex_;
    std::vector<std::string> free_;
};

/// One upstream transfer relayed to one reader, shared by both sides. A piece goes across when
/// there is room for it; when there is none, the transfer pauses, and the reader lets it read on once
/// it took the piece before. So a slow reader slows the download and memory stays flat, and no piece
/// costs memory taken on the transfer's thread and freed on a reader's: with the server's threads
/// taking turns at the reader, each would keep some of that memory for itself.
class Relay {
  public:
    using Take = http::StreamingClient::Take;

    Relay(const asio::any_io_executor& executor, http::StreamingClient& client)
        : channel_(executor, relay_room), client_(client), id_(client.reserve()) {}

    /// Starts the transfer. Closing the channel, or `stop`, ends it.
    void start(const std::shared_ptr<Relay>& self, http::Request request) {
        client_.start(
            id_, std::move(request),
            http::StreamingClient::Callbacks{
                .on_head = [self](const http::Head& head) { return self->hand_head(head); },
                .on_chunk = [self](std::string_view chunk) { return self->offer(chunk); },
                .on_end = [self](http::Outcome<void> outcome) { self->finish(outcome.has_value()); },
            });
    }

    /// The next message, once there is one.
    asio::awaitable<std::tuple<boost::system::error_code, Relayed>> receive() {
        auto received = co_await channel_.async_receive(as_tuple_awaitable);
        // There is room again.
        if (paused_.exchange(false)) client_.resume(id_);
        co_return received;
    }

    void stop() {
        channel_.close();
        client_.stop(id_);
    }

    void written(std::string bytes) { buffers_.give_back(std::move(bytes)); }

  private:
    http::Flow hand_head(const http::Head& head) {
        // The reader waits for the head first, so there is room for it unless the reader left.
        return channel_.try_send(boost::system::error_code(),
                                 Relayed{Relayed::Head, head.status, head.headers.items()})
                   ? http::Flow::Continue
                   : http::Flow::Stop;
    }

    Take offer(std::string_view chunk) {
        if (!channel_.is_open()) return Take::Stop;
        Relayed piece{Relayed::Data, 0, {}, buffers_.fill(chunk)};
        // A refused message stays as it was.
        // NOLINTBEGIN(bugprone-use-after-move)
        if (channel_.try_send(boost::system::error_code(), std::move(piece))) return Take::Taken;
        paused_.store(true);
        // The reader may have made room before it saw the flag, and would then let no one go on.
        if (channel_.try_send(boost::system::error_code(), std::move(piece))) return Take::Taken;
        buffers_.give_back(std::move(piece.bytes));
        // NOLINTEND(bugprone-use-after-move)
        return Take::Paused;
    }

    void finish(bool whole) {
        if (!channel_.is_open()) return;
        Relayed last{whole ? Relayed::End : Relayed::Broken};
        if (channel_.try_send(boost::system::error_code(), std::move(last))) return;
        // Once per transfer: the end waits behind the piece before it.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        channel_.async_send(boost::system::error_code(), std::move(last), [](boost::system::error_code) {});
    }

    Channel channel_;
    PieceBuffers buffers_;
    http::StreamingClient& client_;
    const http::StreamingClient::Id id_;
    /// Set while the transfer waits for the reader to make room.
    std::atomic<bool> paused_{false};
};

class RelayStream final : public BodyStream {
  public:
    explicit RelayStream(std::shared_ptr<Relay> relay) : relay_(std::move(relay)) {}
    ~RelayStream() override { stop(); }

    asio::awaitable<Piece> next() override {
        auto [error, message] = co_await relay_->receive();
        if (error) co_return Piece{Piece::Broken};
        switch (message.kind) {
            case Relayed::Data: co_return Piece{Piece::Data, std::move(message.bytes)};
            case Relayed::End: co_return Piece{Piece::End};
            default: co_return Piece{Piece::Broken};
        }
    }

    void stop() override { relay_->stop(); }

    void written(std::string bytes) override { relay_->written(std::move(bytes)); }

  private:
    std::shared_ptr<Relay> relay_;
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
    auto relay = std::make_shared<Relay>(executor, state.streams);
    relay->start(relay, std::move(upstream));
    const auto abandon = [&] { relay->stop(); };

    asio::steady_timer deadline(executor, head_deadline);
    auto first = co_await (relay->receive() || deadline.async_wait(as_tuple_awaitable));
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
            auto piece = co_await (relay->receive() || deadline.async_wait(as_tuple_awaitable));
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
    response.stream = std::make_shared<RelayStream>(std::move(relay));
    co_return response;
}

}  // namespace vantor::web
