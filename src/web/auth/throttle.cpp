/*
 * Works out which client a request comes from, limits password attempts per client and in total,
 * and paces the sign-ins sent on to the server. `client_address` feeds `client_key`, whose text is
 * the key `LoginThrottle` counts under. `begin_attempt` books an attempt as a failure in advance;
 * the caller takes it back with `uncount_attempt`, clears the key with `succeeded`, or leaves it
 * after a wrong password. `ServerSignIns::run` estimates the server's count from the times of
 * earlier requests, then sleeps until a turn is free or returns the wait.
 */
#include "web/auth/throttle.hpp"

#include <boost/asio/ip/address.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <thread>

namespace vantor::web {

namespace {

std::optional<asio::ip::address> parse_address(std::string_view text) {
    boost::system::error_code error;
    auto address = asio::ip::make_address(std::string(text), error);
    if (error) return std::nullopt;
    return address;
}

/// Standard text, a mapped IPv4 address shown as IPv4.
std::string address_text(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

bool is_loopback(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).is_loopback();
    }
    return address.is_loopback();
}

bool is_private_or_loopback(const asio::ip::address& address) {
    if (is_loopback(address)) return true;
    auto v4 = address.is_v4() ? std::optional(address.to_v4()) : std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        v4 = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    if (v4) {
        const auto bytes = v4->to_bytes();
        // The mask keeps the upper four bits: 172.16 to 172.31 give 16 and match, 172.32 gives 32
        // and doesn't.
        return bytes[0] == 10 || (bytes[0] == 172 && (bytes[1] & 0xF0) == 16) ||
               (bytes[0] == 192 && bytes[1] == 168);
    }
    // Unique local addresses, fc00::/7.
    return (address.to_v6().to_bytes()[0] & 0xFE) == 0xFC;
}

}  // namespace

// With `trust_cf_ip` set, `trust_proxy` is not looked at, as in `client_address`.
bool forwards_for_clients(const asio::ip::address& peer, ClientTrust trust) {
    return trust.trust_cf_ip ? is_private_or_loopback(peer) : trust.trust_proxy && is_loopback(peer);
}

std::string client_address(const Request& request, ClientTrust trust) {
    if (!request.peer) return "unknown";
    // A tunnel that sets CF-Connecting-IP runs beside us, so the header counts only from a loopback
    // or private peer, and only when it is an address: a client can't pick its own throttle key.
    if (trust.trust_cf_ip) {
        const auto value = request.header("cf-connecting-ip");
        if (value && is_private_or_loopback(*request.peer)) {
            if (const auto address = parse_address(trim(*value))) return address_text(*address);
        }
    } else if (trust.trust_proxy && is_loopback(*request.peer)) {
        // The proxy appends the address it saw to the last line; what comes before is the client's to write.
        const auto lines = request.headers("x-forwarded-for");
        if (!lines.empty() && is_header_text(lines.back())) {
            const std::string_view line = lines.back();
            const auto comma = line.rfind(',');
            const std::string_view last =
                trim(comma == std::string_view::npos ? line : line.substr(comma + 1));
            if (const auto address = parse_address(last)) return address_text(*address);
        }
    }
    // Also reached when the forwarding header is missing or holds no address: the peer itself is
    // then the client.
    return address_text(*request.peer);
}

// One IPv6 host can often choose among many addresses in its /64, so the key keeps only the first
// four groups: 2001:db8:0:1::5 becomes "2001:db8:0:1::/64". Text that is no address, such as
// "unknown", is returned as it stands.
std::string client_key(std::string_view text) {
    const auto address = parse_address(text);
    if (!address || address->is_v4()) return std::string(text);
    const auto v6 = address->to_v6();
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    const auto bytes = v6.to_bytes();
    const auto group = [&](int i) { return (unsigned(bytes[2 * i]) << 8) | bytes[2 * i + 1]; };
    return fmt::format("{:x}:{:x}:{:x}:{:x}::/64", group(0), group(1), group(2), group(3));
}

std::string_view secure_cookie_attr(const Request& request) {
    const auto value = request.header("x-forwarded-proto");
    if (!value) return "";
    const std::string_view first = trim(value->substr(0, value->find(',')));
    return equals_ignoring_ascii_case(first, "https") ? "; Secure" : "";
}

bool LoginThrottle::is_known(const std::string& key, std::int64_t now) {
    std::lock_guard lock(known_lock_);
    const auto found = known_.find(key);
    return found != known_.end() && found->second > now - known_client_ttl_secs;
}

LoginThrottle::Verdict LoginThrottle::begin_attempt(const std::string& key, std::int64_t now) {
    // Asked before `failures_lock_` is taken: neither here nor in `succeeded` are the two locks
    // held together, so they can't deadlock.
    const bool known = is_known(key, now);
    std::lock_guard lock(failures_lock_);
    std::size_t total = 0;
    for (auto entry = failures_.begin(); entry != failures_.end();) {
        // The sweep covers every client because the total needs them all, and it drops keys with
        // no recent attempt so that the map doesn't keep old clients.
        std::erase_if(entry->second, [&](std::int64_t at) { return at <= now - throttle_window_secs; });
        total += entry->second.size();
        entry = entry->second.empty() ? failures_.erase(entry) : std::next(entry);
    }
    const auto found = failures_.find(key);
    if (found != failures_.end() && found->second.size() >= max_client_failures)
        return Verdict::TooManyForClient;
    // A client that signed in recently passes the total limit, so failures from elsewhere can't
    // shut it out; its own limit above still holds.
    if (total >= max_total_failures && !known) return Verdict::TooManyInTotal;
    // Booked before the password is checked, so attempts running side by side count against each
    // other.
    failures_[key].push_back(now);
    return Verdict::Allowed;
}

void LoginThrottle::uncount_attempt(const std::string& key) {
    std::lock_guard lock(failures_lock_);
    const auto found = failures_.find(key);
    // The newest time may belong to a parallel attempt with the same key, but it is the number
    // left that matters. The key may already be gone, erased by `succeeded` or by a sweep.
    if (found != failures_.end() && !found->second.empty()) found->second.pop_back();
}

void LoginThrottle::succeeded(const std::string& key, std::int64_t now) {
    {
        std::lock_guard lock(failures_lock_);
        failures_.erase(key);
    }
    std::lock_guard lock(known_lock_);
    std::erase_if(known_, [&](const auto& entry) { return entry.second <= now - known_client_ttl_secs; });
    // At the limit, a new key pushes out the one whose last sign-in is oldest; a key already held
    // only gets a new time.
    if (known_.size() >= max_known_clients && !known_.contains(key)) {
        known_.erase(std::ranges::min_element(known_, {}, [](const auto& entry) { return entry.second; }));
    }
    known_[key] = now;
}

// The highest count the server may hold at `at`, whatever the unknown start of its fixed windows;
// the previous window weighs in by the share still covered. Four requests at one moment count 4
// for a whole window; half a window after that, they count 4 × 0.5 = 2.
double server_sign_in_count(const std::deque<SteadyTime>& sent, SteadyTime at) {
    using Duration = SteadyTime::duration;
    const Duration window = sign_in_window;
    // The current window began `into` before `at`. Between the moments where a request crosses a
    // window's edge the count only falls as `into` grows, so the largest is at one of those edges.
    std::vector<Duration> starts{Duration::zero()};
    for (const SteadyTime request : sent) {
        // The first value starts the current window at the request, the second starts the previous
        // window there.
        for (const Duration into : {at - request, at - request - window}) {
            if (into >= Duration::zero() && into < window) starts.push_back(into);
        }
    }
    double most = 0;
    for (const Duration into : starts) {
        const SteadyTime current = at - into;
        const SteadyTime previous = current - window;
        double in_current = 0;
        double in_previous = 0;
        for (const SteadyTime request : sent) {
            if (request > at) continue;
            if (request >= current) {
                ++in_current;
            } else if (request >= previous) {
                ++in_previous;
            }
        }
        const double share = 1 - std::chrono::duration<double>(into) / std::chrono::duration<double>(window);
        most = std::max(most, in_previous * share + in_current);
    }
    return most;
}

SteadyTime next_server_sign_in_at(const std::deque<SteadyTime>& sent, SteadyTime now, std::size_t allowed) {
    // A count that rounds below five lets one more in; the count never rises while nobody asks.
    const auto takes_one_more = [&](SteadyTime at) {
        // With `allowed` at 5, a count of 4 passes, as 4.5 < 5. Five requests at one moment block
        // until their share falls below 0.9, just over 1.1 windows after them.
        return server_sign_in_count(sent, at) + 0.5 < double(allowed);
    };
    SteadyTime at = now;
    // Two windows from now, every request already sent has left both windows and the count is 0,
    // so searching further gains nothing.
    const SteadyTime latest = now + 2 * sign_in_window;
    while (at < latest && !takes_one_more(at)) at += std::chrono::milliseconds(100);
    return at;
}

ServerSignIns::Outcome ServerSignIns::run(Attempt attempt) {
    // Held through the sleep and the attempt: callers go one at a time, and each finds the
    // previous request in `sent_`.
    const std::scoped_lock lock(lock_);
    auto now = std::chrono::steady_clock::now();
    while (!sent_.empty() && sent_.front() < now - 2 * sign_in_window) sent_.pop_front();
    const SteadyTime turn = std::max(next_server_sign_in_at(sent_, now, allowed_), refused_until_);
    if (turn - now > longest_quiet_wait) {
        // Rounded up, 1.2 s to 2, so that a caller who waits as told doesn't come back early. The
        // attempt hasn't run and `result` stays empty.
        return {.wait = std::chrono::ceil<std::chrono::seconds>(turn - now)};
    }
    std::this_thread::sleep_until(turn);
    auto outcome = attempt();
    // Read again because the sleep and the attempt took time; the request is booked at its end,
    // which keeps it in the estimate longer than its start would.
    now = std::chrono::steady_clock::now();
    sent_.push_back(now);
    // The server refused despite the estimate, so `refused_until_` holds back later turns whatever
    // `sent_` says.
    if (!outcome && outcome.error().kind == ServerError::Http && outcome.error().status == 429) {
        refused_until_ = now + refused_wait;
        return {.result = std::move(outcome), .wait = refused_wait};
    }
    return {.result = std::move(outcome)};
}

}  // namespace vantor::web
