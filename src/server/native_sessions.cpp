/*
 * Keeps one account's sign-in credentials and hands out sessions built from them, signing in only
 * when none match. A call to open looks for kept credentials, then queues behind other sign-ins,
 * looks again, and only then asks for the password and waits for its turn. Two mutexes split the
 * work: one is held through a whole sign-in, the other only briefly around the shared fields.
 */
#include "server/native_sessions.hpp"

#include <thread>

namespace vantor {

SteadyTime next_sign_in_at(const std::deque<SteadyTime>& recent, SteadyTime now) {
    std::size_t within = 0;
    // A sign-in exactly 20 s old no longer counts, as the comparison is strict.
    for (const SteadyTime at : recent) within += now - at < sign_in_window ? 1 : 0;
    // Past this return at least five entries exist, so the index below cannot underflow. With
    // sign-ins at 0, 1, 2, 3 and 4 s and now at 10 s, the next may go at 20 s.
    if (within < sign_ins_allowed) return now;
    // The oldest of the last `sign_ins_allowed` must leave the window first.
    return recent[recent.size() - sign_ins_allowed] + sign_in_window;
}

std::optional<std::chrono::seconds> sign_in_retry_wait(const ServerError& refusal,
                                                       std::chrono::seconds waited) {
    if (refusal.kind != ServerError::Http || refusal.status != 429 || !refusal.retry_after_s)
        return std::nullopt;
    // At least a second: "0" from a server whose window just ended would make the next try too early.
    const std::chrono::seconds wait{std::max<std::uint32_t>(*refusal.retry_after_s, 1)};
    // After 40 s waited, an ask of 20 s still fits the 60 s limit; one of 21 s does not.
    if (waited + wait > longest_sign_in_wait) return std::nullopt;
    return wait;
}

NativeSessions::NativeSessions(Login login) : login_(std::move(login)) {}

void NativeSessions::set_wait_notice(std::function<void(std::chrono::seconds)> notice) {
    const std::scoped_lock lock(lock_);
    wait_notice_ = std::move(notice);
}

void NativeSessions::stop_waiting() {
    {
        // Set under the lock so that a sign-in about to sleep cannot miss the wake-up. Nothing
        // resets the flag, so later waits end at once too.
        const std::scoped_lock lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
}

ServerResult<NdSession> NativeSessions::sign_in(const std::string& server_url, const std::string& username,
                                                const std::string& password) {
    std::chrono::seconds waited{0};
    for (;;) {
        auto session = login_(server_url, username, password);
        {
            // Taken when the reply is in, which is no earlier than the server saw the sign-in, so
            // that our window never ends before the server's.
            const std::scoped_lock lock(lock_);
            // Refused and failed tries are recorded as well, and so is each retry.
            sign_ins_.push_back(std::chrono::steady_clock::now());
            while (sign_ins_.size() > sign_ins_allowed) sign_ins_.pop_front();
        }
        const auto wait = session ? std::nullopt : sign_in_retry_wait(session.error(), waited);
        // Copied out so that the callback runs without the lock held.
        const auto notice = [&] {
            const std::scoped_lock lock(lock_);
            return wait_notice_;
        }();
        if (!wait) {
            if (waited.count() > 0 && notice) notice(std::chrono::seconds{0});
            return session;
        }
        if (notice) notice(*wait);
        std::unique_lock lock(lock_);
        // The wait releases the lock while it sleeps and returns true only on stopping; a timeout
        // leads to the next try.
        if (wake_.wait_for(lock, *wait, [&] { return stopping_; })) return session;
        waited += *wait;
    }
}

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
    auto session = sign_in(server_url, username, *secret);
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
    // Compares the Subsonic token because the native one changes with refreshes.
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
