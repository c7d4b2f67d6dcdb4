#include "server/http/client.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "server/http/transfer.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace vantor::http {
namespace {

using namespace detail;

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::atomic<bool> transfers_ended{false};

/// How often a transfer looks up from its wait, to see whether it is still wanted.
constexpr int look_round_ms = 100;

/// The thread's own handles; the multi handle keeps the open connections between requests.
struct ThreadHandle {
    Easy easy;
    Multi multi;
    bool busy = false;
};
thread_local ThreadHandle thread_handle;

/// The thread's handle, or a fresh one when a callback sends a request in the middle of a transfer.
class Lease {
  public:
    Lease() {
        initialise_curl_once();
        if (!thread_handle.busy) {
            if (!thread_handle.easy) thread_handle.easy.reset(curl_easy_init());
            if (!thread_handle.multi) thread_handle.multi.reset(curl_multi_init());
            thread_handle.busy = true;
            easy_ = thread_handle.easy.get();
            multi_ = thread_handle.multi.get();
            shared_ = true;
        } else {
            own_.reset(curl_easy_init());
            own_multi_.reset(curl_multi_init());
            easy_ = own_.get();
            multi_ = own_multi_.get();
        }
    }
    ~Lease() {
        if (shared_) thread_handle.busy = false;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CURL* get() const { return easy_; }
    CURLM* multi() const { return multi_; }

  private:
    Easy own_;
    Multi own_multi_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    bool shared_ = false;
};

bool unwanted(const Request& request) {
    return all_transfers_ended() || (request.cancel && request.cancel->cancelled());
}

/// One hop to its end. libcurl's own wait looks at the callbacks only once a second while nothing
/// arrives; this one looks up every `look_round_ms`, so that a cancel or a quit ends it at once.
CURLcode perform(CURLM* multi, CURL* easy, const Request& request) {
    if (unwanted(request)) return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) code = message->data.result;
            }
            break;
        }
        if (unwanted(request)) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, look_round_ms, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return code;
}

/// Where a redirect leads, when this request may go there.
std::optional<Url> redirect_target(CURL* easy, const Request& request, const Url& from) {
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr) return std::nullopt;
    auto target = Url::parse(location);
    const bool plain = request.headers.empty() && request.body.empty();
    if (!target || !target->is_http() || !(plain || target->same_origin(from))) return std::nullopt;
    return target;
}

}  // namespace

void end_all_transfers() {
    transfers_ended.store(true, std::memory_order_release);
}

bool all_transfers_ended() {
    return transfers_ended.load(std::memory_order_acquire);
}

bool sleep_unless_ended(steady_clock::time_point at) {
    while (!all_transfers_ended()) {
        const auto now = steady_clock::now();
        if (now >= at) return true;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(at - now, milliseconds(look_round_ms)));
    }
    return false;
}

std::optional<std::string_view> Headers::find(std::string_view name) const {
    for (const Header& header : items_) {
        if (equals_ignoring_ascii_case(header.name, name)) return trim(header.value);
    }
    return std::nullopt;
}

bool is_valid_header_value(std::string_view value) {
    return std::ranges::none_of(value, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

Outcome<void> Client::stream(const Request& request, FunctionRef<Flow(const Head&)> on_head,
                             FunctionRef<Flow(std::string_view)> on_chunk) const {
    auto url = Url::parse(request.url);
    // libcurl would guess a scheme for a bare host name, and speak others than these.
    if (!url || !url->is_http()) return fail_with(Failure{Failure::Transport, "invalid server address"});
    if (auto refused = check_request(request)) return fail_with(std::move(*refused));

    const Lease lease;
    CURL* easy = lease.get();
    if (easy == nullptr || lease.multi() == nullptr)
        return fail_with(Failure{Failure::Transport, "can't start a transfer"});
    const Slist headers = header_list(request.headers);
    const auto started = steady_clock::now();
    const std::string no_body;
    Hop hop{request.method, std::move(*url), &request.body};

    for (int hops = 0;; ++hops) {
        if (hops > settings_.max_redirects)
            return fail_with(Failure{Failure::Transport, "too many redirects"});
        Transfer transfer{request, on_head, on_chunk, easy, settings_.stall_timeout};
        char detail[CURL_ERROR_SIZE] = {};
        curl_easy_reset(easy);
        configure_hop(easy, hop, settings_, headers.get(), transfer, detail, started);

        const CURLcode code = perform(lease.multi(), easy, request);
        if (transfer.stopped) return fail_with(Failure{Failure::Stopped, "stopped"});
        if (transfer.stalled) {
            return fail_with(
                Failure{Failure::TimedOut,
                        fmt::format("no data arrived for {} seconds", transfer.stall_timeout->count()),
                        transfer.head_delivered});
        }
        if (code != CURLE_OK) {
            Failure failure = failure_of(code, detail, hop.url);
            failure.in_body = transfer.head_delivered;
            return fail_with(std::move(failure));
        }
        // With no redirects allowed, a redirect is the answer itself, as for a request that may not follow
        // it.
        auto target = transfer.held && settings_.max_redirects > 0 ? redirect_target(easy, request, hop.url)
                                                                   : std::nullopt;
        if (!target) {
            const bool complete =
                transfer.held ? transfer.release() : transfer.head_delivered || transfer.end_of_head();
            if (!complete) return fail_with(Failure{Failure::Stopped, "stopped"});
            return {};
        }

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // As browsers do: a 303 asks for a GET, and so, for a POST, do a 301 and a 302.
        if (status == 303 || ((status == 301 || status == 302) && hop.method == Method::Post)) {
            hop.method = Method::Get;
            hop.body = &no_body;
        }
        hop.url = std::move(*target);
    }
}

Outcome<Response> Client::send(const Request& request) const {
    Response response;
    const auto outcome = stream(
        request,
        [&](const Head& head) {
            response.status = head.status;
            response.headers = head.headers;
            const auto length = head.headers.find("Content-Length");
            const auto expected = length ? parse_integer<std::size_t>(*length) : std::nullopt;
            if (expected) response.body.reserve(std::min<std::size_t>(*expected, 64 << 20));
            return Flow::Continue;
        },
        [&](std::string_view chunk) {
            response.body.append(chunk);
            return Flow::Continue;
        });
    if (!outcome) return fail_with(outcome.error());
    return response;
}

}  // namespace vantor::http
