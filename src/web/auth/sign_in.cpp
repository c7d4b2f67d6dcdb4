#include "web/auth/sign_in.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "web/http/blocking.hpp"

#include <fmt/format.h>
#include <sys/random.h>

namespace vantor::web {

std::vector<std::string> session_cookies(const Request& request) {
    std::vector<std::string> values;
    for (const std::string_view value : request.headers("cookie")) {
        // Each cookie on its own: one that another page planted with bytes beyond plain text, which
        // the browser sends in the same header, must not hide ours.
        for (const auto piece : split(value, ';')) {
            if (!is_header_text(piece)) continue;
            const auto pair = split_once(trim(piece), '=');
            if (pair && pair->first == session_cookie_name) values.emplace_back(pair->second);
        }
    }
    return values;
}

std::optional<std::string> new_session_id() {
    std::array<unsigned char, 32> bytes{};
    if (::getentropy(bytes.data(), bytes.size()) != 0) return std::nullopt;
    std::string id;
    for (const unsigned char byte : bytes) id += fmt::format("{:02x}", byte);
    return id;
}

namespace {

struct LoginForm {
    std::string username;
    std::string password;
};

/// The form, or the refusal of a body that is not one.
std::variant<LoginForm, Response> read_login_form(const Request& request) {
    const auto type = request.header("content-type");
    const std::string_view media = type ? trim(type->substr(0, type->find(';'))) : std::string_view();
    if (!equals_ignoring_ascii_case(media, "application/x-www-form-urlencoded")) {
        return text_response(415, "Expected request with `Content-Type: application/x-www-form-urlencoded`");
    }
    std::optional<std::string> username;
    std::optional<std::string> password;
    for (auto& [name, value] : form_decode_pairs(request.http.body())) {
        std::optional<std::string>* field = name == "username"   ? &username
                                            : name == "password" ? &password
                                                                 : nullptr;
        if (!field) continue;
        if (*field)
            return text_response(422,
                                 fmt::format("Failed to deserialize form body: duplicate field `{}`", name));
        *field = std::move(value);
    }
    if (!username) return text_response(422, "Failed to deserialize form body: missing field `username`");
    if (!password) return text_response(422, "Failed to deserialize form body: missing field `password`");
    return LoginForm{std::move(*username), std::move(*password)};
}

std::string outage_text(const std::optional<ServerError>& error) {
    if (!error) return "check failed";
    switch (error->kind) {
        case ServerError::Network: return "network error";
        case ServerError::Http: return fmt::format("HTTP {}", error->status);
        default: return "unexpected response";
    }
}

struct Attempt {
    std::uint64_t generation = 0;
    Config config;
    ServerResult<NdSession> outcome;
};

}  // namespace

asio::awaitable<Response> post_login(AppState& state, Request& request) {
    auto form = read_login_form(request);
    if (auto* refusal = std::get_if<Response>(&form)) co_return std::move(*refusal);
    LoginForm login = std::get<LoginForm>(std::move(form));

    const std::string key = client_key(client_address(request, state.trust));
    co_await reload_config_on_pool(state);

    switch (state.throttle.begin_attempt(key, unix_now())) {
        case LoginThrottle::Verdict::TooManyForClient: co_return redirect("/login?e=2");
        case LoginThrottle::Verdict::TooManyInTotal: co_return redirect("/login?e=4");
        case LoginThrottle::Verdict::Allowed: break;
    }

    const std::uint64_t generation = state.config_generation();
    const Config config = state.config();
    // Only the account that the desktop program is set up for may sign in. Decided before the
    // server is asked: another account's password spends none of the server's turns for this
    // address, and its answer can't tell whether that password was right.
    if (login.username != config.username) co_return redirect("/login?e=1");
    auto check = [&state, config, login] {
        return state.server_sign_ins.run([&] {
            return state.login(config.server_url, login.username, login.password)
                .and_then([](NdSession session) -> ServerResult<NdSession> {
                    // A release older than the player reads is refused before anything is stored.
                    const auto identity = session.subsonic_client().server_release();
                    if (!identity) return fail_with(identity.error());
                    if (auto supported = check_supported(*identity); !supported)
                        return fail_with(supported.error());
                    return session;
                });
        });
    };
    auto turn = co_await on_pool(state.blocking(), std::move(check));
    if (turn && turn->wait.count() > 0) {
        // The server takes no more sign-ins from here for now: the page says for how long.
        state.throttle.uncount_attempt(key);
        co_return redirect(fmt::format("/login?e=5&wait={}", turn->wait.count()));
    }
    auto checked = turn ? std::move(turn->result) : std::nullopt;
    if (checked && !*checked && checked->error().kind == ServerError::Unsupported) {
        state.throttle.uncount_attempt(key);
        co_return redirect(fmt::format("/login?e=6&v={}", form_encode(checked->error().detail)));
    }
    if (!checked || (!*checked && checked->error().kind != ServerError::SignInRejected)) {
        state.throttle.uncount_attempt(key);
        const std::optional<ServerError> error = checked ? std::optional(checked->error()) : std::nullopt;
        log_line("vantor-web", fmt::format("login couldn't reach Navidrome ({})", outage_text(error)));
        co_return redirect("/login?e=3");
    }
    if (!*checked) co_return redirect("/login?e=1");
    NdSession session = std::move(**checked);
    const auto id = new_session_id();
    if (!id) {
        log_line("vantor-web", "system randomness unavailable");
        state.release_session(std::move(session));
        co_return text_response(500, "system randomness unavailable");
    }

    // A server switch while the password was checked makes these the old account's credentials. The
    // desktop may have written it meanwhile without any request noticing, so the config is read
    // again here. The switch raises the generation before it clears the store, so a check under the
    // store's lock either sees it or is cleared after.
    co_await reload_config_on_pool(state);
    const std::int64_t now = unix_now();
    StoredAuth auth{session.base_url, session.username, session.subsonic_salt, session.subsonic_token};
    const Saved stored = state.sessions.update([&](PersistedState& persisted) {
        if (state.config_generation() != generation) return Saved{false};
        persisted.subsonic = auth;
        std::erase_if(persisted.sessions, [&](const auto& entry) { return entry.second <= now; });
        persisted.sessions[*id] = now + session_lifetime_secs;
        return Saved{true};
    });
    if (!stored.save || !state.store_auth_unless_switched(std::move(auth), generation)) {
        state.throttle.uncount_attempt(key);
        state.release_session(std::move(session));
        co_return redirect("/login?e=3");
    }
    state.throttle.succeeded(key, now);
    state.keep_sync_session(std::move(session));

    Response response = redirect("/");
    response.set("set-cookie",
                 fmt::format("{}={}; HttpOnly{}; SameSite=Strict; Path=/; Max-Age={}", session_cookie_name,
                             *id, secure_cookie_attr(request), session_lifetime_secs));
    co_return response;
}

Response post_logout(AppState& state, const Request& request) {
    if (const auto ids = session_cookies(request); !ids.empty()) {
        state.sessions.update([&](PersistedState& persisted) {
            std::size_t erased = 0;
            for (const auto& id : ids) erased += persisted.sessions.erase(id);
            return Saved{erased > 0};
        });
    }
    Response response = redirect("/login");
    response.set("set-cookie", fmt::format("{}=; HttpOnly{}; SameSite=Strict; Path=/; Max-Age=0",
                                           session_cookie_name, secure_cookie_attr(request)));
    return response;
}

}  // namespace vantor::web
