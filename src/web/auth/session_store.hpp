#pragma once

#include "base/file.hpp"
#include "base/json.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vantor::web {

/// The Subsonic credentials of the last web sign-in, one set for the whole program. Secrets: no
/// message shows them.
struct StoredAuth {
    std::string base_url;
    std::string username;
    std::string salt;
    std::string token;
    friend bool operator==(const StoredAuth&, const StoredAuth&) = default;
};

constexpr auto json_fields(json::Tag<StoredAuth>) {
    return json::fields("StoredAuth", json::required("base_url", &StoredAuth::base_url),
                        json::required("username", &StoredAuth::username),
                        json::required("salt", &StoredAuth::salt),
                        json::required("token", &StoredAuth::token));
}

/// Everything `web-state.json` holds: session id to its expiry in Unix seconds, and the credentials.
struct PersistedState {
    std::map<std::string, std::int64_t> sessions;
    std::optional<StoredAuth> subsonic;
    friend bool operator==(const PersistedState&, const PersistedState&) = default;
};

constexpr auto json_fields(json::Tag<PersistedState>) {
    return json::fields("PersistedState", json::required("sessions", &PersistedState::sessions),
                        json::defaulted("subsonic", &PersistedState::subsonic));
}

/// The state file's contents, or the empty state for a file that is missing or does not read whole.
PersistedState load_persisted_state(const Path& path);

/// The file's text: pretty, "sessions" then "subsonic", no line break at the end.
std::string persisted_state_text(const PersistedState& state);

/// The sessions and credentials, mirrored whole into the state file after each lasting change.
/// Safe from any thread; every access goes through `lock`.
class SessionStore {
  public:
    SessionStore(Path path, PersistedState state) : path_(std::move(path)), state_(std::move(state)) {}

    const Path& path() const { return path_; }

    /// Runs `change` on the state under the lock. It returns whether the file must be written, which
    /// then happens before the lock is let go, so two saves never interleave.
    template <class Change>
    auto update(Change change) {
        std::lock_guard lock(mutex_);
        auto outcome = change(state_);
        if (outcome.save) save_locked();
        return outcome;
    }

    /// A read under the lock.
    template <class Read>
    auto read(Read read) const {
        std::lock_guard lock(mutex_);
        return read(state_);
    }

    /// Drops the stored credentials and saves; writes nothing when there were none.
    void forget_subsonic();
    /// Drops the credentials and ends every session, for a switch to another server or user: whoever
    /// knew only the old account's password must not read the new one's library.
    void forget_account();

  private:
    /// A failure is reported on standard error and otherwise ignored: the change lives in memory.
    void save_locked() const;

    Path path_;
    mutable std::mutex mutex_;
    PersistedState state_;
};

/// What a change of the store asks for.
struct Saved {
    bool save = false;
};

}  // namespace vantor::web
