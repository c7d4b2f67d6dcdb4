#pragma once

#include "base/file.hpp"
#include "base/json.hpp"

#include <string>

namespace vantor {

/// The server connection as `config.json` keeps it, exactly as the user entered it. The password
/// is not here: it lives in the system's keychain (`PasswordStore`).
struct Config {
    std::string server_url;
    std::string username;

    /// The one text that names the account: the trimmed user name, "@", and the normalised server
    /// address without trailing slashes. Two spellings of one address give one key.
    std::string account_key() const;

    friend bool operator==(const Config&, const Config&) = default;
};

constexpr auto json_fields(json::Tag<Config>) {
    return json::fields("Config", json::required("server_url", &Config::server_url),
                        json::required("username", &Config::username));
}

Path config_path();

/// The configuration, or the text that tells why there is none: "can't read {path}: {reason}" or
/// "bad config {path}: {reason} at line {} column {}".
[[nodiscard]] Result<Config> load_config(const Path& path);

/// The file's text: indented by two spaces, without a line break at its end.
std::string config_text(const Config& config);

/// Creates the folders above `path`, then replaces the file in one rename.
[[nodiscard]] Result<void> save_config(const Path& path, const Config& config);

}  // namespace vantor
