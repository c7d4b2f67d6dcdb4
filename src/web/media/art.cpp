#include "base/files.hpp"
#include "base/text.hpp"
#include "web/api/query.hpp"
#include "web/api/records.hpp"
#include "web/http/blocking.hpp"
#include "web/media/media.hpp"

#include <boost/asio/post.hpp>

#include <atomic>
#include <thread>

namespace vantor::web {

std::uint32_t snap_cover_size(std::uint32_t requested) {
    std::uint32_t best = 150;
    const auto distance = [&](std::uint32_t size) {
        return size > requested ? size - requested : requested - size;
    };
    for (const std::uint32_t size : {300U, 600U, 1200U}) {
        if (distance(size) < distance(best)) best = size;
    }
    return best;
}

std::optional<std::string_view> image_type(std::string_view bytes) {
    if (bytes.size() < 3) return std::nullopt;
    if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
    if (bytes.starts_with("GIF8")) return "image/gif";
    return std::nullopt;
}

std::variant<ArtQuery, Response> read_art_query(const std::optional<std::string>& query) {
    ArtQuery read;
    for (const auto& [name, value] : query_pairs(query)) {
        if (name != "size") continue;
        const auto number = parse_unsigned(value);
        if (read.size || !number || *number > UINT32_MAX) {
            return text_response(
                400, read.size ? "Failed to deserialize query string: duplicate field `size`"
                               : "Failed to deserialize query string: invalid digit found in string");
        }
        read.size = static_cast<std::uint32_t>(*number);
    }
    return read;
}

namespace {

/// Asks the server about the kept covers waiting for it, a few at a time on the cover threads.
void start_cover_checks(AppState& state, const SubsonicClient& client) {
    while (auto next = state.cover_checks.take()) {
        asio::post(state.covers(), [&state, client, question = std::move(*next)] {
            const auto& [id, size] = question.key;
            if (!state.finishing() && state.art.revalidate(client, id, size, question.how, question.round) ==
                                          Revalidation::Replaced) {
                state.covers_replaced();
            }
            state.cover_checks.done();
            start_cover_checks(state, client);
        });
    }
}

/// The validator of the art route's answers: the image's own hash.
std::string image_tag(std::string_view bytes) {
    return fmt::format("\"{:016x}\"", stable_hash(bytes));
}

/// Whether an If-None-Match names the tag: "*", or the tag among others, weak or strong.
bool names_tag(std::string_view if_none_match, std::string_view tag) {
    for (auto part : split(if_none_match, ',')) {
        part = trim(part);
        if (part.starts_with("W/")) part.remove_prefix(2);
        if (part == "*" || part == tag) return true;
    }
    return false;
}

}  // namespace

void check_shown_covers(AppState& state, const SubsonicClient& client, const SyncedArt& art,
                        const std::vector<CoverChecks::Key>& shown) {
    std::atomic<std::size_t> next = 0;
    const auto check = [&] {
        for (std::size_t at = next++; at < shown.size(); at = next++) {
            const auto& [id, size] = shown[at];
            if (state.art.revalidate(client, id, size, art.check, art.round) == Revalidation::Replaced)
                state.covers_replaced();
        }
    };
    // As many at once as the checks of covers asked for later.
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < CoverChecks::in_flight && i < shown.size(); ++i) helpers.emplace_back(check);
    check();
}

asio::awaitable<Response> serve_art(AppState& state, const Request& request, std::string id) {
    const auto read = read_art_query(request.query);
    if (const auto* refusal = std::get_if<Response>(&read)) co_return *refusal;
    const std::uint32_t size = snap_cover_size(std::get<ArtQuery>(read).size.value_or(300));
    const auto auth = state.subsonic_auth();
    // A cover on disk is read at once, beside the library's replies; only a download waits for a
    // turn among the other downloads.
    auto read_cached = [&state, id, size]() -> std::optional<std::string> {
        const auto path = state.art.cached_file(id, size);
        if (!path) return std::nullopt;
        auto read = read_file(*path);
        return read ? std::optional(std::move(*read)) : std::nullopt;
    };
    auto bytes = co_await on_pool(state.work(), std::move(read_cached));
    if (bytes && *bytes && auth) {
        // Served as kept, and asked about once since the last sync.
        state.cover_checks.asked_for({id, size});
        start_cover_checks(state, SubsonicClient{auth->base_url, auth->username, auth->salt, auth->token});
    }
    if (bytes && !*bytes) {
        if (!auth) co_return sign_in_again();
        // Past the downloads that may wait, the cover is missing for now: at once, not remembered
        // as missing, and kept by no cache.
        auto place = state.take_cover_place();
        if (!place) {
            auto busy = error_response(404, "no cover art");
            busy.set("cache-control", "no-store");
            co_return busy;
        }
        auto fetch_cover_art =
            [&state, client = SubsonicClient{auth->base_url, auth->username, auth->salt, auth->token}, id,
             size, place = std::move(*place)]() -> std::optional<std::string> {
            if (state.finishing()) return std::nullopt;
            auto fetched = state.art.fetch(client, id, size);
            if (fetched) state.cover_checks.fetched({id, size});
            return fetched;
        };
        bytes = co_await on_pool(state.covers(), std::move(fetch_cover_art));
    }
    if (!bytes || !*bytes) co_return error_response(404, "no cover art");
    const auto type = image_type(**bytes);
    if (!type) co_return error_response(404, "no cover art");
    // Kept by the browser, but asked about again on each load: a cover replaced on the server
    // replaces the kept one here, and then the browser's too.
    std::string tag = image_tag(**bytes);
    const auto if_none_match = request.header("if-none-match");
    Response response{.status = 200};
    if (if_none_match && names_tag(*if_none_match, tag)) {
        response.status = 304;
    } else {
        response.body = std::move(**bytes);
        response.set("content-type", std::string(*type));
    }
    response.set("cache-control", "private, no-cache");
    response.set("etag", std::move(tag));
    co_return response;
}

}  // namespace vantor::web
