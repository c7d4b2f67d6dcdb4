#include "server/http/client.hpp"

#include "base/text.hpp"
#include "base/url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace vantor::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistCleanup>;

/// The thread's own handle, which keeps its open connections between requests.
struct ThreadHandle {
    Easy easy;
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
            thread_handle.busy = true;
            easy_ = thread_handle.easy.get();
            shared_ = true;
        } else {
            own_.reset(curl_easy_init());
            easy_ = own_.get();
        }
    }
    ~Lease() {
        if (shared_) thread_handle.busy = false;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CURL* get() const { return easy_; }

  private:
    Easy own_;
    CURL* easy_ = nullptr;
    bool shared_ = false;
};

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// Where one hop of a request goes.
struct Hop {
    Method method;
    Url url;
    const std::string* body;
};

/// What the callbacks of one hop share with the code around the transfer.
struct Transfer {
    const Request& request;
    FunctionRef<Flow(const Head&)> on_head;
    FunctionRef<Flow(std::string_view)> on_chunk;
    CURL* easy;
    std::optional<std::chrono::seconds> stall_timeout;

    Headers headers;
    steady_clock::time_point last_byte = steady_clock::now();
    bool stalled = false;
    bool head_delivered = false;
    /// A redirect, whose target libcurl names only once the transfer is over: held back until then.
    bool held = false;
    std::string held_body;
    bool stopped = false;

    bool deliver_head(long status) {
        head_delivered = true;
        if (on_head(Head{static_cast<std::uint16_t>(status), headers}) == Flow::Stop) stopped = true;
        return !stopped;
    }

    bool deliver_chunk(std::string_view chunk) {
        if (on_chunk(chunk) == Flow::Stop) stopped = true;
        return !stopped;
    }

    bool end_of_head() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200) return true;  // an interim answer; the real one follows
        if (is_redirect(status) && headers.find("Location")) {
            held = true;
            return true;
        }
        return deliver_head(status);
    }

    bool header_line(std::string_view line) {
        last_byte = steady_clock::now();
        if (head_delivered || held) return true;  // trailers
        if (line.starts_with("HTTP/")) {
            headers.clear();
            return true;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty()) return end_of_head();
        if (const auto parts = split_once(line, ':')) {
            headers.add(std::string(parts->first), std::string(trim(parts->second)));
        }
        return true;
    }

    bool body_chunk(std::string_view chunk) {
        last_byte = steady_clock::now();
        if (held) {
            // The body of a redirect is a line or two; one that goes on is no redirect to follow.
            held_body.append(chunk);
            return held_body.size() <= 65'536;
        }
        if (!head_delivered && !end_of_head()) return false;
        return deliver_chunk(chunk);
    }

    /// Hands over a redirect that is not followed as the answer it is.
    bool release() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        held = false;
        return deliver_head(status) && (held_body.empty() || deliver_chunk(held_body));
    }
};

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

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.header_line({data, size * count}) ? size * count : 0;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.body_chunk({data, size * count}) ? size * count : 0;
}

// Called about once a second while nothing arrives, and more often while bytes flow. libcurl's own
// low-speed limit averages over several seconds, which would let a stall run on far past its time.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto& cancel = transfer.request.cancel;
    if (cancel && cancel->cancelled()) return 1;
    if (transfer.stall_timeout && steady_clock::now() - transfer.last_byte > *transfer.stall_timeout) {
        transfer.stalled = true;
        return 1;
    }
    return 0;
}

/// libcurl's detail, unless it quotes the address, which may hold credentials.
std::string describe(CURLcode code, const char* detail, const Url& url) {
    const std::string_view text = detail;
    const bool quotes_address = contains(text, url.text()) || (url.query && contains(text, *url.query)) ||
                                (!url.password.empty() && contains(text, url.password));
    if (text.empty() || quotes_address) return curl_easy_strerror(code);
    return std::string(trim_end(text, '\n'));
}

Failure failure_of(CURLcode code, const char* detail, const Url& url) {
    switch (code) {
        case CURLE_ABORTED_BY_CALLBACK: return {Failure::Cancelled, "cancelled"};
        case CURLE_OPERATION_TIMEDOUT: return {Failure::TimedOut, describe(code, detail, url)};
        default: return {Failure::Transport, describe(code, detail, url)};
    }
}

Slist header_list(const std::vector<Header>& headers) {
    // An empty "Expect:" keeps libcurl from waiting for a "100 Continue" before a large body.
    Slist list(curl_slist_append(nullptr, "Expect:"));
    for (const Header& header : headers) {
        list.reset(
            curl_slist_append(list.release(), fmt::format("{}: {}", header.name, header.value).c_str()));
    }
    return list;
}

bool is_token_char(char c) {
    return is_ascii_alphanumeric(c) || contains("!#$%&'*+-.^_`|~", {&c, 1});
}

std::optional<Failure> check_request(const Request& request) {
    for (const Header& header : request.headers) {
        if (header.name.empty() || !std::ranges::all_of(header.name, is_token_char) ||
            !is_valid_header_value(header.value)) {
            return Failure{Failure::Transport, fmt::format("invalid value for header {}", header.name)};
        }
    }
    return std::nullopt;
}

}  // namespace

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
    if (easy == nullptr) return fail_with(Failure{Failure::Transport, "can't start a transfer"});
    const Slist headers = header_list(request.headers);
    const auto started = steady_clock::now();
    const std::string no_body;
    Hop hop{request.method, std::move(*url), &request.body};

    for (int hops = 0;; ++hops) {
        if (hops > settings_.max_redirects)
            return fail_with(Failure{Failure::Transport, "too many redirects"});
        Transfer transfer{request, on_head, on_chunk, easy, settings_.stall_timeout};
        char detail[CURL_ERROR_SIZE] = {};
        const std::string address = hop.url.text();

        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "vantor");
        // Listing pages run to megabytes: fewer, larger reads.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L * 1024);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(settings_.connect_timeout.count()));
        if (settings_.total_timeout) {
            const auto spent = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
            const auto left = std::max(milliseconds(1), *settings_.total_timeout - spent);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        }
        if (settings_.stall_timeout) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                             static_cast<long>(settings_.stall_timeout->count()));
        }
        switch (hop.method) {
            case Method::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
            case Method::Post: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
            case Method::Put: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"); break;
        }
        if (hop.method != Method::Get) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, hop.body->data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
        }
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

        const CURLcode code = curl_easy_perform(easy);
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
