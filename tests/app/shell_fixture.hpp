#pragma once

#include "app/vantor_view.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <QCoreApplication>

#include <map>
#include <memory>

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

/// A player started in a fresh home, with no sound card and an empty keychain.
class PlayerStart {
  public:
    std::unique_ptr<VantorView> start() {
        return std::make_unique<VantorView>(Platform{clock, std::make_shared<FakeAudio>(), keychain});
    }

    TempHome home;
    ManualClock clock;
    MemoryKeychain keychain;
};

}  // namespace vantor::test
