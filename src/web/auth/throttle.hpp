#pragma once

#include "base/function_ref.hpp"
#include "base/text.hpp"
#include "server/native_sessions.hpp"
#include "web/http/message.hpp"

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

/// The music server's own limit on sign-ins from this address: it answers a sixth accepted one
/// within 20 s with 429, and counts no refused one. The web's sign-ins go out one at a time and
/// wait for their turn, as long as 20 s, rather than meet that refusal. Safe from any thread.
class ServerSignIns {
  public:
    using Attempt = FunctionRef<ServerResult<NdSession>()>;
    /// Runs `attempt` once the server would take it. Blocks.
    ServerResult<NdSession> run(Attempt attempt);

  private:
    std::mutex lock_;
    /// When the accepted sign-ins came back, oldest first: the server counted each before that.
    std::deque<SteadyTime> accepted_;
};

}  // namespace vantor::web
