#pragma once

#include "base/function_ref.hpp"
#include "server/nd_session.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The server allows five sign-ins per 20 s from one address, and a session token lives for as long
// as replies keep renewing it. So one sign-in serves every native call of a run: syncs, playlist
// reads and moves take the kept session, and sign in again only when the server refuses it.

namespace vantor {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr std::size_t sign_ins_allowed = 5;
inline constexpr std::chrono::seconds sign_in_window{20};
/// The longest a sign-in waits in all when the server says to wait; a longer ask fails at once.
inline constexpr std::chrono::seconds longest_sign_in_wait{60};

/// How to wait out the server's sign-in limit after a 429: the waits, in order, each as long as
/// the reply asked, while they fit in `longest_sign_in_wait` together; none when the reply named no
/// wait or asked too much. `waited` is what the tries before this one waited already.
std::optional<std::chrono::seconds> sign_in_retry_wait(const ServerError& refusal,
                                                       std::chrono::seconds waited);

/// When the next sign-in may go out, given when the recent ones did, oldest first: `now`, unless
/// as many as the server allows lie within its window.
SteadyTime next_sign_in_at(const std::deque<SteadyTime>& recent, SteadyTime now);

/// The account's password, or the error to report when there is none.
using PasswordFor = FunctionRef<ServerResult<std::string>()>;

/// The native session of one account, kept between the calls that need it. Safe from any thread:
/// uses run at the same time on copies of the session, and only one sign-in runs at a time.
class NativeSessions {
  public:
    using Login = std::function<ServerResult<NdSession>(
        std::string_view server_url, std::string_view username, std::string_view password)>;
    explicit NativeSessions(Login login = [](std::string_view server_url, std::string_view username,
                                             std::string_view password) {
        return navidrome_login(server_url, username, password);
    });

    struct Opened {
        NdSession session;
        /// Signed in just now, so a refusal is the server's last word.
        bool fresh = false;
    };

    /// The kept session of the account, or a new sign-in, spaced so that no more go out than the
    /// server allows. Blocks, for as long as 20 s when sign-ins came quickly.
    [[nodiscard]] ServerResult<Opened> open(const std::string& server_url, const std::string& username,
                                            PasswordFor password);
    /// Keeps the session as it is now, with its latest token.
    void keep(const NdSession& session);
    /// Forgets the kept session when it is `session`, which the server refused.
    void drop(const NdSession& session);
    /// Forgets everything kept, for another account.
    void forget();

    /// Told, on the signing-in thread, each time a sign-in waits for the server's limit, and with
    /// zero once it goes on. Set it before the first use.
    void set_wait_notice(std::function<void(std::chrono::seconds)> notice);
    /// Ends every wait at once, for the quit: the sign-in then fails with its 429.
    void stop_waiting();

  private:
    ServerResult<NdSession> sign_in(const std::string& server_url, const std::string& username,
                                    const std::string& password);

    Login login_;
    std::function<void(std::chrono::seconds)> wait_notice_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::mutex sign_in_lock_;
    std::mutex lock_;
    std::optional<NdSession::Credentials> kept_;
    std::deque<SteadyTime> sign_ins_;
};

/// Runs `use` with the account's session and keeps its refreshed token. When the server refuses a
/// kept session, signs in once more and runs `use` again.
template <class T>
ServerResult<T> with_native_session(NativeSessions& sessions, const std::string& server_url,
                                    const std::string& username, PasswordFor password,
                                    FunctionRef<ServerResult<T>(NdSession&)> use) {
    auto opened = sessions.open(server_url, username, password);
    if (!opened) return fail_with(opened.error());
    auto result = use(opened->session);
    if (!result && result.error().kind == ServerError::SignInRejected && !opened->fresh) {
        sessions.drop(opened->session);
        opened = sessions.open(server_url, username, password);
        if (!opened) return fail_with(opened.error());
        result = use(opened->session);
    }
    if (!result && result.error().kind == ServerError::SignInRejected) {
        sessions.drop(opened->session);
    } else {
        sessions.keep(opened->session);
    }
    return result;
}

}  // namespace vantor
