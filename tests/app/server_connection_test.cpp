#include "app/server_connection.hpp"

#include "base/system_words.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

// Holds a single password whatever the account is called; while it is empty, reading fails with
// the text for a missing password.
class Keychain final : public PasswordStore {
  public:
    std::optional<std::string> stored;
    Result<std::string> password(std::string_view account) override {
        if (!stored) return fail_with(missing_password_text(account, "not found"));
        return *stored;
    }
    Result<void> store_password(std::string_view, std::string_view password) override {
        stored = password;
        return {};
    }
};

TEST(ServerConnection, AnAttemptGivenUpAfterStoringThePasswordPutsTheOldOneBack) {
    const test::StandIn server;
    const test::TempDir folder;
    Keychain keychain;
    keychain.stored = "the old one";
    // A file where the config's folder should be: writing the config fails after the keychain step.
    test::put_file(folder / "blocked", "");
    const auto outcome = save_server_connection({Config{server.url(), "demo"}, "demo", CancelFlag()},
                                                keychain, folder / "blocked" / "config.json");
    ASSERT_TRUE(std::holds_alternative<SaveOutcome::Failed>(outcome.value));
    EXPECT_THAT(std::get<SaveOutcome::Failed>(outcome.value).text,
                testing::StartsWith("can't create config dir: "));
    EXPECT_EQ(keychain.stored, "the old one");

    // The same request with a folder that can be written goes through, which pins the failure
    // above on the path alone.
    const auto saved = save_server_connection({Config{server.url(), "demo"}, "demo", CancelFlag()}, keychain,
                                              folder / "config.json");
    ASSERT_TRUE(std::holds_alternative<SaveOutcome::Saved>(saved.value));
    EXPECT_EQ(keychain.stored, "demo");
    EXPECT_EQ(load_config(folder / "config.json")->username, "demo");
}

TEST(ServerConnection, WithoutATypedOrStoredPasswordNothingIsTried) {
    const test::TempDir folder;
    Keychain keychain;
    // The refusal speaks of the missing password and not of the address, so the password is looked
    // for before a connection is tried.
    const auto outcome = save_server_connection(
        {Config{"http://127.0.0.1:9", "demo"}, std::nullopt, CancelFlag()}, keychain, folder / "config.json");
    ASSERT_TRUE(std::holds_alternative<SaveOutcome::Failed>(outcome.value));
    EXPECT_EQ(std::get<SaveOutcome::Failed>(outcome.value).text,
              fmt::format("No saved {} password found — enter your password", system_words::password_store));
}

}  // namespace
}  // namespace vantor
