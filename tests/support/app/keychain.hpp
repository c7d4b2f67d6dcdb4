#pragma once

#include "library/password_store.hpp"

#include <string>

namespace vantor::test {

/// A keychain in memory holding at most one password, for every account; empty holds none.
class Keychain final : public PasswordStore {
  public:
    explicit Keychain(std::string password = {}) : password_(std::move(password)) {}

    Result<std::string> password(std::string_view account) override {
        if (password_.empty()) return fail_with(missing_password_text(account, "not found"));
        return password_;
    }
    Result<void> store_password(std::string_view, std::string_view password) override {
        password_ = password;
        return {};
    }

  private:
    std::string password_;
};

}  // namespace vantor::test
