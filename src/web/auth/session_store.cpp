/*
 * Reads the state file into a `PersistedState`, turns one back into text, and clears credentials
 * or sessions in the live store. Both clearing methods go through `update`, which calls
 * `save_locked` only when the change returns `Saved{true}`.
 */
#include "web/auth/session_store.hpp"

#include "base/files.hpp"
#include "base/log.hpp"

namespace vantor::web {

PersistedState load_persisted_state(const Path& path) {
    const auto bytes = read_file(path);
    if (!bytes) return {};
    auto state = json::parse<PersistedState>(*bytes);
    return state ? std::move(*state) : PersistedState{};
}

std::string persisted_state_text(const PersistedState& state) {
    return json::to_text(state, json::Layout::Pretty);
}

void SessionStore::forget_subsonic() {
    update([](PersistedState& state) {
        const bool had = state.subsonic.has_value();
        state.subsonic.reset();
        return Saved{had};
    });
}

void SessionStore::forget_account() {
    update([](PersistedState& state) {
        // Sessions count too: with no credentials but one session left, the file is still
        // rewritten.
        const bool had = state.subsonic || !state.sessions.empty();
        state = {};
        return Saved{had};
    });
}

// Runs inside `update` with the mutex held, so `state_` can't change while its text is built.
void SessionStore::save_locked() const {
    // Private from its creation: the file holds session ids and the server's token.
    const auto saved = save_file(path_, persisted_state_text(state_), FileMode::Private);
    if (!saved) log_line("vantor-web", fmt::format("can't save {}: {}", path_text(path_), saved.error()));
}

}  // namespace vantor::web
