/*
 * Builds the address of a Subsonic call and fetches it through one HTTP client. A call goes from
 * `method_url` to `get_response_body`, which turns a failed transfer or status into a
 * `ServerError`. `call` then checks the envelope as well, since an HTTP success can still carry a
 * refusal.
 */
#include "server/subsonic_client.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace vantor {

std::string SubsonicClient::method_url(std::string_view method, const FormPairs& pairs) const {
    const std::string address = fmt::format("{}/rest/{}", trim_end(base_url, '/'), method);
    auto url = Url::parse(address);
    if (!url || !url->host) return address;

    FormPairs query = {{"u", username}, {"t", token},    {"s", salt},
                       {"v", "1.16.1"}, {"c", "vantor"}, {"f", "json"}};
    query.insert(query.end(), pairs.begin(), pairs.end());
    url->query = form_encode_pairs(query);
    return url->text();
}

ServerResult<void> SubsonicClient::call(std::string_view method, const FormPairs& pairs) const {
    return get_response_body(method_url(method, pairs)).and_then([](const std::string& body) {
        return check_status_response(body);
    });
}

const http::Client& shared_http_client() {
    // Built on the first call and kept for the process; the language makes that first call
    // thread-safe.
    static const http::Client client(
        {.connect_timeout = std::chrono::seconds(10), .total_timeout = std::chrono::seconds(30)});
    return client;
}

ServerError network_error(const http::Failure& failure) {
    return ServerError::network(failure.message);
}

ServerResult<std::string> get_response_body(const std::string& url) {
    auto response = shared_http_client().send({.url = url});
    if (!response) return fail_with(network_error(response.error()));
    if (!response->succeeded()) return fail_with(ServerError::http(response->status));
    return std::move(response->body);
}

void sort_album_songs(std::vector<Track>& tracks) {
    // Two unnumbered tracks of a disc compare equal, so only a stable sort keeps them as the
    // server sent them. Track 2 without a disc comes before track 1 of disc 2.
    std::ranges::stable_sort(tracks, [](const Track& a, const Track& b) {
        const std::uint32_t disc_a = a.discNumber.value_or(1);
        const std::uint32_t disc_b = b.discNumber.value_or(1);
        if (disc_a != disc_b) return disc_a < disc_b;
        if (a.track && b.track) return *a.track < *b.track;
        return a.track.has_value() && !b.track.has_value();
    });
}

}  // namespace vantor
