#include "server/native_sessions.hpp"

#include <thread>

namespace vantor {

SteadyTime next_sign_in_at(const std::deque<SteadyTime>& recent, SteadyTime now) {
    std::size_t within = 0;
    for (const SteadyTime at : recent) within += now - at < sign_in_window ? 1 : 0;
    if (within < sign_ins_allowed) return now;
    // The oldest of the last `sign_ins_allowed` must leave the window first.
    return recent[recent.size() - sign_ins_allowed] + sign_in_window;
}

NativeSessions::NativeSessions(Login login) : login_(std::move(login)) {}

ServerResult<NativeSessions::Opened> NativeSessions::open(const std::string& server_url,
                                                          const std::string& username, PasswordFor password) {
    const std::string base_url(trim_end(server_url, '/'));
    const auto kept = [&]() -> std::optional<NdSession> {
        const std::scoped_lock lock(lock_);
        if (!kept_ || kept_->base_url != base_url || kept_->username != username) return std::nullopt;
        return NdSession::resume(*kept_);
    };
    if (auto session = kept()) return Opened{std::move(*session), false};

    const std::scoped_lock signing_in(sign_in_lock_);
    // Another call may have signed in while this one waited.
    if (auto session = kept()) return Opened{std::move(*session), false};
    auto secret = password();
    if (!secret) return fail_with(secret.error());
    SteadyTime at;
    {
        const std::scoped_lock lock(lock_);
        at = next_sign_in_at(sign_ins_, std::chrono::steady_clock::now());
    }
    // A quit meanwhile makes the sign-in fail at once.
    static_cast<void>(http::sleep_unless_ended(at));
    auto session = login_(server_url, username, *secret);
    {
        // Taken when the reply is in, which is no earlier than the server saw the sign-in, so that
        // our window never ends before the server's.
        const std::scoped_lock lock(lock_);
        sign_ins_.push_back(std::chrono::steady_clock::now());
        while (sign_ins_.size() > sign_ins_allowed) sign_ins_.pop_front();
    }
    if (!session) return fail_with(session.error());
    keep(*session);
    return Opened{std::move(*session), true};
}

void NativeSessions::keep(const NdSession& session) {
    const std::scoped_lock lock(lock_);
    kept_ = session.credentials();
}

void NativeSessions::drop(const NdSession& session) {
    const std::scoped_lock lock(lock_);
    if (kept_ && kept_->base_url == session.base_url && kept_->username == session.username &&
        kept_->subsonic_token == session.subsonic_token) {
        kept_.reset();
    }
}

void NativeSessions::forget() {
    const std::scoped_lock lock(lock_);
    kept_.reset();
}

}  // namespace vantor
