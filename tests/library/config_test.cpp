/*
 * Checks the account settings: how their file is read and saved, how a server address and a user
 * name become one account key, and what password failures say. The file tests run in a temporary
 * home and compare error messages whole, with the path and the system's words in them. The key is
 * worked out from the two fields alone, so its test needs no file.
 */
#include "library/config.hpp"

#include "base/system_words.hpp"
#include "library/password_store.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <cstdlib>

namespace vantor {
namespace {

using testing::HasSubstr;

TEST(Config, IsReadFromItsFileOrTellsWhyNot) {
    const test::TempHome home;
    const Path path = config_path();
    EXPECT_EQ(path, home / "Library/Application Support/vantor/config.json");
    EXPECT_EQ(load_config(path).error(),
              fmt::format("can't read {}: No such file or directory (os error 2)", path_text(path)));

    test::put_file(path, "{\n  \"server_url\": \"https://music.example\"\n}");
    // The text spans three lines, but a missing field is reported where the object opens.
    EXPECT_EQ(load_config(path).error(),
              fmt::format("bad config {}: missing field `username` at line 1 column 1", path_text(path)));

    // The byte 0xff can't occur in UTF-8, so this fails as a read error, not as a bad config.
    test::put_file(path, "\xff{}");
    EXPECT_EQ(load_config(path).error(),
              fmt::format("can't read {}: stream did not contain valid UTF-8", path_text(path)));

    test::put_file(path, R"({"username":"ana","theme":{"x":[1]},"server_url":"http://h"})");
    EXPECT_EQ(load_config(path), (Config{"http://h", "ana"}));
    // The array form gives the fields by position. Spaces around the name are kept on loading and
    // only dropped in the account key.
    test::put_file(path, R"(["http://h", " ana "])");
    EXPECT_EQ(load_config(path), (Config{"http://h", " ana "}));
}

TEST(Config, IsSavedIndentedWithoutALineBreakAtTheEnd) {
    const test::TempHome home;
    const Config config{"https://m\u00fcsic.example/nd", "ana \"a\""};
    ASSERT_TRUE(save_config(config_path(), config));
    EXPECT_EQ(
        test::file_bytes(config_path()),
        "{\n  \"server_url\": \"https://m\u00fcsic.example/nd\",\n  \"username\": \"ana \\\"a\\\"\"\n}");
    EXPECT_EQ(load_config(config_path()), config);
}

TEST(Config, WithoutAHomeThePathIsRelative) {
    const test::TempHome home;
    ::unsetenv("HOME");
    EXPECT_EQ(config_path(), "Library/Application Support/vantor/config.json");
}

TEST(AccountKey, OneAddressWrittenManyWaysGivesOneKey) {
    // With a scheme, the host goes to lower case, the default port 443 is dropped and slashes at
    // the end are cut. Without one, "Music.Example" keeps its capitals, but with a port after it
    // the name comes out in lower case. Blank parts leave the "@" in place.
    const std::pair<Config, std::string> cases[] = {
        {{"HTTPS://Music.Example:443//", " ana "}, "ana@https://music.example"},
        {{"https://music.example", "ana"}, "ana@https://music.example"},
        {{"http://music.example:4533/nd/", "ana"}, "ana@http://music.example:4533/nd"},
        {{" Music.Example/ ", "ana"}, "ana@Music.Example"},
        {{"Music.Example:4533", "ana"}, "ana@music.example:4533"},
        {{"192.168.1.2:4533/", "ana"}, "ana@192.168.1.2:4533"},
        {{" ", "ana"}, "ana@"},
        {{"http://h", " "}, "@http://h"},
        {{"http://h", "a b"}, "a b@http://h"},
    };
    for (const auto& [config, key] : cases) EXPECT_EQ(config.account_key(), key) << config.server_url;
}

TEST(PasswordStore, FailuresSayWhatIsMissingInTheSystemsOwnWords) {
#ifdef __APPLE__
    EXPECT_EQ(system_words::password_store, "Keychain");
#else
    // As the connection dialog says it, beside the password field.
    EXPECT_EQ(system_words::password_store, "system keyring");
#endif
    const std::string_view store = system_words::password_store;
    EXPECT_EQ(missing_password_text("ana", "The specified item could not be found."),
              fmt::format("no {} entry 'vantor' for ana: The specified item could not be found.", store));
    EXPECT_EQ(store_password_failure_text("locked"),
              fmt::format("couldn't store password in {}: locked", store));
    // An empty password is a valid one. The byte 0xc3 opens a two-byte letter that never ends, so
    // it is refused.
    EXPECT_EQ(password_from_bytes(""), "");
    EXPECT_EQ(password_from_bytes("\xc3").error(), fmt::format("the password in the {} is not UTF-8", store));
}

}  // namespace
}  // namespace vantor
