#pragma once

#include "base/result.hpp"

#include <string>
#include <string_view>

namespace vantor {

/// Where the server password lives: the system's keychain, as an item of the service "vantor"
/// whose account is the user name. It is never cached and never written to a file.
///
/// Every call blocks until the keychain answers, or until a time limit passes, so call it from a
/// background task.
class PasswordStore {
  public:
    virtual ~PasswordStore() = default;

    /// The password, or "no Keychain entry 'vantor' for {account}: {reason}", with the system's
    /// own word for its keychain. An empty
    /// password is a password.
    [[nodiscard]] virtual Result<std::string> password(std::string_view account) = 0;

    /// Adds the item, or replaces the password of the one there; else "couldn't store password
    /// in Keychain: {reason}".
    [[nodiscard]] virtual Result<void> store_password(std::string_view account,
                                                      std::string_view password) = 0;

    /// From now on no call waits more than a moment, those under way included: for the quit,
    /// which must not wait on a keychain that hangs. Safe from any thread.
    virtual void stop_waiting() {}
};

inline constexpr std::string_view keychain_service = "vantor";

/// The texts of the failures, the same on every system.
std::string missing_password_text(std::string_view account, std::string_view reason);
std::string store_password_failure_text(std::string_view reason);

/// The password that the keychain holds as bytes; "Keychain password is not UTF-8" when it is not text.
[[nodiscard]] Result<std::string> password_from_bytes(std::string bytes);

}  // namespace vantor
