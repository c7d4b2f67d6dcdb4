#pragma once

#include "library/password_store.hpp"

#include <memory>

namespace vantor {

/// The system's keychain: the Secret Service on Linux. It never falls back to a file.
///
/// Needs a `QCoreApplication`. Each call runs an event loop of its own on the calling thread
/// until the keychain answers, so it may be made from any thread but the one that draws.
std::unique_ptr<PasswordStore> system_keychain();

}  // namespace vantor
