#pragma once

#include "base/url.hpp"
#include "server/http/client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <memory>

// What the blocking and the streaming client share: one hop of a request on a libcurl handle, and
// the reading of its answer's head and body. Internal to the two clients.

namespace vantor::http::detail {

void initialise_curl_once();

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using Multi = std::unique_ptr<CURLM, MultiCleanup>;

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistCleanup>;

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
    std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();
    bool stalled = false;
    bool head_delivered = false;
    /// A redirect, whose target libcurl names only once the transfer is over: held back until then.
    bool held = false;
    std::string held_body;
    bool stopped = false;

    bool deliver_head(long status);
    bool deliver_chunk(std::string_view chunk);
    bool end_of_head();
    bool header_line(std::string_view line);
    bool body_chunk(std::string_view chunk);
    /// Hands over a redirect that is not followed as the answer it is.
    bool release();
};

/// The request's own faults, found before anything is sent.
std::optional<Failure> check_request(const Request& request);
Slist header_list(const std::vector<Header>& headers);

/// Sets `easy` up for one hop whose callbacks report to `transfer`; `detail` receives libcurl's text.
/// `started` is when the request began, against which a total time-out counts.
void configure_hop(CURL* easy, const Hop& hop, const Settings& settings, const curl_slist* headers,
                   Transfer& transfer, char* detail, std::chrono::steady_clock::time_point started);

/// How a hop that libcurl ended with `code` failed, in words without the address.
Failure failure_of(CURLcode code, const char* detail, const Url& url);

}  // namespace vantor::http::detail
