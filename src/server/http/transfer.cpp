#include "server/http/transfer.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace vantor::http::detail {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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
    if ((cancel && cancel->cancelled()) || all_transfers_ended()) return 1;
    if (transfer.stall_timeout && steady_clock::now() - transfer.last_byte > *transfer.stall_timeout) {
        transfer.stalled = true;
        return 1;
    }
    return 0;
}

/// libcurl's detail, unless it quotes the address, which may hold credentials. A server that
/// can't be reached is told in plain words, since people read this text.
std::string describe(CURLcode code, const char* detail, const Url& url) {
    const std::string host = url.host.value_or("");
    const std::uint16_t port = url.port.value_or(url.scheme == "https" ? 443 : 80);
    if (code == CURLE_COULDNT_CONNECT) {
        return fmt::format("nothing answers at {}:{}", host, port);
    }
    if (code == CURLE_COULDNT_RESOLVE_HOST) {
        return fmt::format("no address found for {}", host);
    }
    // libcurl's words count milliseconds and bytes received, which tell the user nothing.
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return fmt::format("{}:{} gave no reply in time", host, port);
    }
    std::string_view text = detail;
    const bool quotes_address = contains(text, url.text()) || (url.query && contains(text, *url.query)) ||
                                (!url.password.empty() && contains(text, url.password));
    // A certificate turned down is a failure people can act on, when its words say so.
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        constexpr std::string_view problem = "SSL certificate problem: ";
        if (text.starts_with(problem)) text.remove_prefix(problem.size());
        text = trim_end(text, '\n');
        if (text.empty() || quotes_address)
            return fmt::format("the certificate of {}:{} is not trusted", host, port);
        return fmt::format("the certificate of {}:{} is not trusted: {}", host, port, text);
    }
    if (text.empty() || quotes_address) return curl_easy_strerror(code);
    return std::string(trim_end(text, '\n'));
}

bool is_token_char(char c) {
    return is_ascii_alphanumeric(c) || contains("!#$%&'*+-.^_`|~", {&c, 1});
}

/// libcurl's own bundle and folder of authorities, as it was built; none where it has none.
const char* default_ca_file() {
    return curl_version_info(CURLVERSION_NOW)->cainfo;
}

const char* default_ca_folder() {
    return curl_version_info(CURLVERSION_NOW)->capath;
}

/// The authorities a server's certificate must come from: the system's, or those that OpenSSL's
/// own variables name, as every program built on it reads them. libcurl is built with a bundle of
/// its own that it would take over them, so a server whose authority is a household's or a
/// company's is trusted only where these say so. Read at each transfer, for they may change.
void trust_certificates(CURL* easy) {
    const char* file = std::getenv("SSL_CERT_FILE");
    const char* folder = std::getenv("SSL_CERT_DIR");
    // Set each time, so that a handle kept for reuse forgets what the last transfer was given.
    curl_easy_setopt(easy, CURLOPT_CAINFO, file != nullptr && *file != '\0' ? file : default_ca_file());
    curl_easy_setopt(easy, CURLOPT_CAPATH,
                     folder != nullptr && *folder != '\0' ? folder : default_ca_folder());
}

}  // namespace

void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Transfer::deliver_head(long status) {
    head_delivered = true;
    if (on_head(Head{static_cast<std::uint16_t>(status), headers}) == Flow::Stop) stopped = true;
    return !stopped;
}

bool Transfer::deliver_chunk(std::string_view chunk) {
    if (on_chunk(chunk) == Flow::Stop) stopped = true;
    return !stopped;
}

bool Transfer::end_of_head() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return true;  // an interim answer; the real one follows
    if (is_redirect(status) && headers.find("Location")) {
        held = true;
        return true;
    }
    return deliver_head(status);
}

bool Transfer::header_line(std::string_view line) {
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

bool Transfer::body_chunk(std::string_view chunk) {
    last_byte = steady_clock::now();
    if (held) {
        // The body of a redirect is a line or two; one that goes on is no redirect to follow.
        held_body.append(chunk);
        return held_body.size() <= 65'536;
    }
    if (!head_delivered && !end_of_head()) return false;
    return deliver_chunk(chunk);
}

bool Transfer::release() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    held = false;
    return deliver_head(status) && (held_body.empty() || deliver_chunk(held_body));
}

Failure failure_of(CURLcode code, const char* detail, const Url& url) {
    switch (code) {
        case CURLE_ABORTED_BY_CALLBACK: return {Failure::Cancelled, "cancelled"};
        case CURLE_OPERATION_TIMEDOUT: return {Failure::TimedOut, describe(code, detail, url)};
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return {.kind = Failure::Transport, .message = describe(code, detail, url), .unreached = true};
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

void configure_hop(CURL* easy, const Hop& hop, const Settings& settings, const curl_slist* headers,
                   Transfer& transfer, char* detail, steady_clock::time_point started) {
    const std::string address = hop.url.text();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    trust_certificates(easy);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vantor");
    // Listing pages run to megabytes: fewer, larger reads.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L * 1024);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, const_cast<curl_slist*>(headers));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
    if (settings.total_timeout) {
        const auto spent = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
        const auto left = std::max(milliseconds(1), *settings.total_timeout - spent);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    if (settings.stall_timeout) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stall_timeout->count()));
    }
    switch (hop.method) {
        case Method::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
        case Method::Head: curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); break;
        case Method::Post: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
        case Method::Put: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"); break;
        case Method::Delete: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    }
    if (hop.method != Method::Get && hop.method != Method::Head) {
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

}  // namespace vantor::http::detail
