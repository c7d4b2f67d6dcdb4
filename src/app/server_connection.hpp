#pragma once

#include "base/cancel.hpp"
#include "library/config.hpp"
#include "library/password_store.hpp"
#include "server/nd_session.hpp"

#include <optional>
#include <string>
#include <variant>

namespace vantor {

struct ConnectRequest {
    /// The address as validated, the user name trimmed.
    Config config;
    /// Typed in the form; none uses the keychain's.
    std::optional<std::string> password;
    CancelFlag cancel;
};

struct SaveOutcome {
    struct Saved {
        Config config;
        NdSession session;
    };
    struct Failed {
        std::string text;
    };
    struct Cancelled {};
    std::variant<Saved, Failed, Cancelled> value;
};

/// Proves the credentials by signing in, then stores a typed password and writes `config.json`,
/// nothing before the server accepted them. An attempt that fails or is cancelled after storing
/// the password puts the keychain's previous item back. Blocks on the network, the keychain and
/// the disk.
SaveOutcome save_server_connection(const ConnectRequest& request, PasswordStore& passwords,
                                   const Path& config_file);

}  // namespace vantor
