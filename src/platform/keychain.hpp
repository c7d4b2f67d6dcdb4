#pragma once

#include "library/password_store.hpp"

#include <chrono>
#include <memory>

namespace vantor {

/// The system's keychain: the Secret Service on Linux. It never falls back to a file.
///
/// Needs a `QCoreApplication`, and answers no call once it is gone. Every call of the process
/// runs in turn on one thread kept for the keychain, and the caller waits for it, so calls may come
/// from any thread but the one that draws. A call that gets no answer within `answer_within` (an
/// unlock prompt included) fails with "the keyring did not answer", and while that call still
/// hangs, later ones fail at once.
std::unique_ptr<PasswordStore> system_keychain(
    std::chrono::milliseconds answer_within = std::chrono::seconds(30));

}  // namespace vantor
