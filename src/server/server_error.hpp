#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantor {

/// The failure of a call to the music server. Its text is shown inside toasts, and holds no URL,
/// token or password.
struct ServerError {
    enum Kind {
        /// No answer: the transfer failed. Carries the HTTP client's description.
        Network,
        /// An answer with a status outside 200 to 299.
        Http,
        /// The server refused the credentials.
        SignInRejected,
        /// Signed in, but this account may not do this: an administrator's call, another user's
        /// playlist. The session stays good.
        NotAllowed,
        /// A server release older than the player supports. Carries the version it named.
        Unsupported,
        /// An answer that can't be used. Carries what was wrong with it.
        Unexpected,
    };

    Kind kind = Network;
    std::string detail;
    std::uint16_t status = 0;
    /// For an HTTP 429: the seconds its "Retry-After" asked to wait, when it said.
    std::optional<std::uint32_t> retry_after_s = std::nullopt;

    static ServerError network(std::string detail) { return {Network, std::move(detail)}; }
    static ServerError http(std::uint16_t status) { return {Http, {}, status}; }
    static ServerError sign_in_rejected() { return {SignInRejected}; }
    static ServerError not_allowed() { return {NotAllowed}; }
    static ServerError unsupported(std::string version) { return {Unsupported, std::move(version)}; }
    static ServerError unexpected(std::string detail) { return {Unexpected, std::move(detail)}; }

    std::string text() const;
    /// `text()`, except that a failed transfer is told in its own words ("the server doesn't
    /// answer: …") without "network error" before them, for a line that says what failed already.
    std::string told() const;

    friend bool operator==(const ServerError&, const ServerError&) = default;
};

/// The call got no answer from the server itself: the transfer failed, or an HTTP error came in
/// its place, as a proxy in front of a stopped server gives.
inline bool server_unreached(const ServerError& error) {
    return error.kind == ServerError::Network || error.kind == ServerError::Http;
}

}  // namespace vantor
