#pragma once

#include "web/app_state.hpp"
#include "web/http/message.hpp"

namespace vantor::web {

inline constexpr std::string_view session_cookie_name = "vantor_session";
inline constexpr std::int64_t session_lifetime_secs = 2'592'000;

/// The value of every `vantor_session` cookie of the request, as it stands, in the order sent. A
/// page on another port of this host may plant one of its own, which the browser sends beside ours
/// (and first, when its path is longer): each is a candidate.
std::vector<std::string> session_cookies(const Request& request);

/// 64 lower-case hexadecimal digits of 32 random bytes; none when the system has no randomness.
std::optional<std::string> new_session_id();

/// POST /login: a form of `username` and `password`; answers a 303 to "/" or to "/login?e=N".
asio::awaitable<Response> post_login(AppState& state, Request& request);
/// POST /logout: ends the caller's session.
Response post_logout(AppState& state, const Request& request);

}  // namespace vantor::web
