#include "web/routes.hpp"

#include "base/memory.hpp"
#include "web/api/records.hpp"
#include "web/api/routes.hpp"
#include "web/assets/web_assets.hpp"
#include "web/auth/sign_in.hpp"
#include "web/http/blocking.hpp"
#include "web/http/router.hpp"
#include "web/media/media.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace vantor::web {

namespace {

Response serve_asset(std::string_view path) {
    const WebAsset* asset = find_asset(path);
    if (!asset) return empty_response(404);
    Response response{.status = 200, .body = std::string(asset->bytes)};
    response.set("content-type", std::string(asset->content_type));
    response.set("cache-control", "no-cache");
    return response;
}

Response serve_index() {
    // The page shows the library: kept by no cache, the browser's back/forward cache included, it
    // can't be brought back after sign-out.
    Response page = serve_asset("index.html");
    page.set("cache-control", "no-store");
    return page;
}
Response serve_login_page() {
    return serve_asset("login.html");
}
Response serve_static(std::string_view path) {
    return serve_asset(path);
}

bool has_valid_session(AppState& state, const Request& request) {
    const auto ids = session_cookies(request);
    if (ids.empty()) return false;
    // A switch of account in the desktop program ends every session before this one is looked up.
    state.reload_config_if_changed();
    const std::int64_t now = unix_now();
    return state.sessions
        .update([&](PersistedState& persisted) {
            // Pruned in memory only; the next save writes the shorter map.
            std::erase_if(persisted.sessions, [&](const auto& entry) { return entry.second <= now; });
            struct Found {
                bool save = false;
                bool found = false;
            };
            return Found{false, std::ranges::any_of(ids, [&](const std::string& id) {
                             return persisted.sessions.contains(id);
                         })};
        })
        .found;
}

/// Paths that need no session: the sign-in page, its form, and the files below "/static/".
bool is_public(std::string_view path) {
    return path == "/login" || path.starts_with("/static/");
}

Router route_table(std::shared_ptr<AppState> state) {
    using bhttp::verb;
    Router router;
    AppState& s = *state;
    const auto sync = [](auto handle) {
        return [handle](Request& request, const Captures& captures) -> asio::awaitable<Response> {
            co_return handle(request, captures);
        };
    };
    // A reply built from the whole library takes milliseconds: it goes to the work pool, and the
    // connection's thread stays free for the streams it relays.
    const auto worked = [&s](auto handle) {
        return [&s, handle](Request& request, const Captures& captures) -> asio::awaitable<Response> {
            auto reply = [&] { return handle(request, captures); };
            auto built = co_await on_pool(s.work(), std::move(reply));
            co_return built ? std::move(*built) : background_failed();
        };
    };
    router.add(verb::get, "/login", sync([](Request&, const Captures&) { return serve_login_page(); }));
    router.add(verb::post, "/login",
               [&s](Request& request, const Captures&) { return post_login(s, request); });
    router.add(verb::post, "/logout",
               sync([&s](Request& request, const Captures&) { return post_logout(s, request); }));
    router.add(verb::get, "/", sync([](Request&, const Captures&) { return serve_index(); }));
    router.add(verb::get, "/static/{*path}",
               sync([](Request&, const Captures& captures) { return serve_static(captures[0]); }));
    router.add(verb::get, "/api/browse",
               worked([&s](Request& request, const Captures&) { return api_browse(s, request); }));
    router.add(verb::get, "/api/facets/{kind}",
               worked([&s](Request&, const Captures& captures) { return api_facets(s, captures[0]); }));
    router.add(verb::get, "/api/shelves/{kind}",
               worked([&s](Request&, const Captures& captures) { return api_shelves(s, captures[0]); }));
    router.add(verb::get, "/api/album/{id}",
               [&s](Request&, const Captures& captures) { return api_album(s, captures[0]); });
    router.add(verb::get, "/api/tracks",
               [&s](Request& request, const Captures&) { return api_tracks(s, request); });
    router.add(verb::get, "/api/search",
               worked([&s](Request& request, const Captures&) { return api_search(s, request); }));
    router.add(verb::get, "/api/mix",
               worked([&s](Request& request, const Captures&) { return api_mix(s, request); }));
    router.add(verb::get, "/api/playlists", [&s](Request&, const Captures&) { return api_playlists(s); });
    router.add(verb::get, "/api/playlist/{id}",
               [&s](Request&, const Captures& captures) { return api_playlist(s, captures[0]); });
    router.add(verb::post, "/api/star",
               [&s](Request& request, const Captures&) { return api_star(s, request); });
    router.add(verb::post, "/api/scrobble",
               [&s](Request& request, const Captures&) { return api_scrobble(s, request); });
    router.add(verb::get, "/api/sync", sync([&s](Request&, const Captures&) { return api_sync_status(s); }));
    router.add(verb::post, "/api/sync", [&s](Request&, const Captures&) { return api_sync_start(s); });
    router.add(verb::get, "/stream/{id}", [&s](Request& request, const Captures& captures) {
        return stream_track(s, request, captures[0]);
    });
    router.add(verb::get, "/art/{id}", [&s](Request& request, const Captures& captures) {
        return serve_art(s, request, captures[0]);
    });
    return router;
}

/// The session layer: a page without a valid session goes to the sign-in page, an API call gets 401.
std::optional<Response> require_session(AppState& state, const Request& request) {
    const std::string& path = request.path;
    if (is_public(path) || has_valid_session(state, request)) return std::nullopt;
    const bool api = path.starts_with("/api/") || path.starts_with("/stream/") || path.starts_with("/art/");
    return api ? empty_response(401) : redirect("/login");
}

/// The same-origin layer: a POST from another page's address is refused.
std::optional<Response> require_same_origin(const Request& request) {
    if (request.http.method() != bhttp::verb::post || is_same_origin(request)) return std::nullopt;
    return error_response(403, "refused: the request didn't come from this page's address");
}

asio::awaitable<Response> route(const Router& router, Request& request) {
    Router::Match match = router.match(request.http.method(), request.path);
    if (match.allow.empty()) co_return empty_response(404);
    if (!match.handler) {
        Response refused = empty_response(405);
        refused.set("allow", match.allow);
        co_return refused;
    }
    if (match.bad_capture) co_return text_response(400, "Invalid URL: the path is not UTF-8");
    co_return co_await (*match.handler)(request, match.captures);
}

}  // namespace

bool is_same_origin(const Request& request) {
    // The sign-in form is checked too: a foreign page must not spend the owner's attempts.
    const auto fetch_site = request.header("sec-fetch-site");
    if (request.path == "/login")
        return !fetch_site || (*fetch_site != "cross-site" && *fetch_site != "same-site");
    if (fetch_site) return *fetch_site == "same-origin";
    const auto origin = request.header("origin");
    const auto host = request.header("host");
    if (!origin || !host) return false;
    const auto scheme_end = origin->find("://");
    if (scheme_end == std::string_view::npos) return false;
    // This page is served over http, or https behind a proxy; no other scheme is its address.
    const std::string_view scheme = origin->substr(0, scheme_end);
    return (scheme == "http" || scheme == "https") && origin->substr(scheme_end + 3) == *host;
}

namespace {

/// Gives the memory a burst of requests used back to the system once the server has been quiet
/// for a moment: the threads' arenas keep what their replies freed, some 45 MB after a few
/// thousand requests, for as long as the process runs otherwise.
class QuietTrim : public std::enable_shared_from_this<QuietTrim> {
  public:
    static constexpr auto quiet = std::chrono::seconds(2);

    void began() { ++in_flight_; }
    /// After each answer: once none is in flight, a check waits for the quiet, at most one at a time.
    void ended(AppState& state, const asio::any_io_executor& executor) {
        ++answered_;
        if (--in_flight_ != 0 || waiting_.exchange(true)) return;
        asio::co_spawn(executor, wait_for_quiet(shared_from_this(), state), asio::detached);
    }

  private:
    static asio::awaitable<void> wait_for_quiet(std::shared_ptr<QuietTrim> self, AppState& state) {
        for (;;) {
            const std::uint64_t seen = self->answered_;
            asio::steady_timer timer(co_await asio::this_coro::executor, quiet);
            co_await timer.async_wait(asio::use_awaitable);
            if (self->in_flight_ == 0 && self->answered_ == seen) break;
        }
        self->waiting_ = false;
        asio::post(state.blocking(), [] { return_free_memory(); });
    }

    std::atomic<std::int64_t> in_flight_ = 0;
    std::atomic<std::uint64_t> answered_ = 0;
    std::atomic<bool> waiting_ = false;
};

}  // namespace

App build_router(std::shared_ptr<AppState> state) {
    auto router = std::make_shared<const Router>(route_table(state));
    auto trim = std::make_shared<QuietTrim>();
    return [state, router, trim](Request& request) -> asio::awaitable<Response> {
        trim->began();
        std::optional<Response> refusal = require_session(*state, request);
        if (!refusal) refusal = require_same_origin(request);
        Response response;
        if (refusal) {
            response = std::move(*refusal);
        } else {
            response = co_await route(*router, request);
        }
        trim->ended(*state, co_await asio::this_coro::executor);
        co_return response;
    };
}

}  // namespace vantor::web
