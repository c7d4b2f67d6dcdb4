#pragma once

#include "base/function_ref.hpp"
#include "base/text.hpp"
#include "server/native_sessions.hpp"
#include "web/http/message.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace vantor::web {

/// Who is trying to sign in. Forwarding headers count only where the settings trust them.
struct ClientTrust {
    bool trust_cf_ip = false;
    bool trust_proxy = false;
};

/// The address that identifies the other end: the peer's, or a forwarding header's where it is
/// trusted. "unknown" without a peer.
std::string client_address(const Request& request, ClientTrust trust);

/// Whether a peer is a proxy or tunnel whose forwarding header `client_address` takes.
bool forwards_for_clients(const asio::ip::address& peer, ClientTrust trust);

/// An IPv4 address as it is; an IPv6 address by its /64 ("2001:db8:0:1::/64"), a mapped IPv4 address
/// as that address; any other text as it is.
std::string client_key(std::string_view address);

/// "; Secure" when the first X-Forwarded-Proto element is https, else "".
std::string_view secure_cookie_attr(const Request& request);

/// The sign-in rate limit, in memory only. Safe from any thread.
class LoginThrottle {
  public:
    static constexpr std::int64_t throttle_window_secs = 900;
    static constexpr std::size_t max_client_failures = 5;
    static constexpr std::size_t max_total_failures = 20;
    static constexpr std::int64_t known_client_ttl_secs = 7'776'000;
    static constexpr std::size_t max_known_clients = 32;

    enum class Verdict { Allowed, TooManyForClient, TooManyInTotal };

    /// Prunes, decides, and on Allowed records the attempt as a failure until it is cleared.
    Verdict begin_attempt(const std::string& key, std::int64_t now);
    /// The attempt could not be decided (the server was out of reach): it does not count.
    void uncount_attempt(const std::string& key);
    /// Clears the client's failures and remembers it as known.
    void succeeded(const std::string& key, std::int64_t now);

  private:
    bool is_known(const std::string& key, std::int64_t now);

    std::mutex failures_lock_;
    StringMap<std::vector<std::int64_t>> failures_;
    std::mutex known_lock_;
    StringMap<std::int64_t> known_;
};

/// The music server's own limit on sign-in requests from one address, as its limiter counts them:
/// every request, refused ones too, in windows of 20 s; the previous window weighs by the share of
/// it still inside the last 20 s, and a request is turned away with 429 once that count rounds to
/// five. The windows start on the server's clock, unknown here, so the count is the one of the
/// least favourable start. `sent`: when earlier requests came back, oldest first (the server
/// counted each before it answered).
double server_sign_in_count(const std::deque<SteadyTime>& sent, SteadyTime at);

/// The first moment from `now` at which a server that takes `allowed` sign-in requests in 20 s
/// takes one more.
SteadyTime next_server_sign_in_at(const std::deque<SteadyTime>& sent, SteadyTime now,
                                  std::size_t allowed = sign_ins_allowed);

/// The web's sign-ins to the music server, one at a time and paced by its rule, so that none
/// meets its refusal. Safe from any thread.
class ServerSignIns {
  public:
    using Attempt = FunctionRef<ServerResult<NdSession>()>;
    /// For a server that takes `allowed` sign-in requests in 20 s; its own setting, five unless
    /// its owner changed it.
    explicit ServerSignIns(std::size_t allowed = sign_ins_allowed) : allowed_(allowed) {}
    /// A turn that comes this soon is waited for; a later one is left to the person signing in,
    /// who is told how long it is.
    static constexpr std::chrono::seconds longest_quiet_wait{2};
    /// How long the server asks to be left alone when it refused a sign-in all the same: another
    /// program of this address spent its turns.
    static constexpr std::chrono::seconds refused_wait{20};

    struct Outcome {
        /// None when no turn comes within `longest_quiet_wait`.
        std::optional<ServerResult<NdSession>> result;
        /// Then, or after the server refused: how long until the next turn, whole seconds.
        std::chrono::seconds wait{0};
    };
    /// Runs `attempt` once the server would take it, when that is soon. Blocks.
    Outcome run(Attempt attempt);

  private:
    const std::size_t allowed_;
    std::mutex lock_;
    std::deque<SteadyTime> sent_;
    /// Until when the server asked for no more.
    SteadyTime refused_until_{};
};

}  // namespace vantor::web
