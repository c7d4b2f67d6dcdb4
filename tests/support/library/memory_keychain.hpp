#pragma once

#include "library/password_store.hpp"

#include <map>
#include <string>

namespace vantor::test {

/// A keychain in memory, for starts that sign in without the system's.
class MemoryKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view account) override {
        const auto found = passwords.find(std::string(account));
        if (found == passwords.end()) return fail_with(missing_password_text(account, "not found"));
        return found->second;
    }
    Result<void> store_password(std::string_view account, std::string_view password) override {
        passwords[std::string(account)] = password;
        return {};
    }

    std::map<std::string, std::string> passwords;
};

}  // namespace vantor::test
