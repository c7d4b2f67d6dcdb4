/*
 * Reads and writes the connection settings as JSON and derives the account key from them.
 * `load_config` checks in turn that the file can be read, is UTF-8 and parses; the first failure
 * becomes the message.
 */
#include "library/config.hpp"

#include "base/files.hpp"
#include "base/paths.hpp"
#include "base/unicode.hpp"
#include "base/url.hpp"

namespace vantor {

std::string Config::account_key() const {
    const std::string_view user = trim(username);
    const std::string_view address = trim_end(trim(server_url), '/');
    const auto url = Url::parse(address);
    // Slashes are trimmed again because the parsed address may end in one of its own. An address
    // that doesn't parse still gives a key, from the text without its outer spaces and trailing
    // slashes.
    const std::string normalised = url ? std::string(trim_end(url->text(), '/')) : std::string(address);
    return fmt::format("{}@{}", user, normalised);
}

Path config_path() {
    return support_folder() / "config.json";
}

Result<Config> load_config(const Path& path) {
    const auto text = read_file(path);
    if (!text) return fail("can't read {}: {}", path_text(path), describe(text.error()));
    if (!is_utf8(*text)) return fail("can't read {}: stream did not contain valid UTF-8", path_text(path));
    auto config = json::parse<Config>(*text);
    if (!config) return fail("bad config {}: {}", path_text(path), config.error());
    return config;
}

std::string config_text(const Config& config) {
    return json::to_text(config, json::Layout::Pretty);
}

Result<void> save_config(const Path& path, const Config& config) {
    return save_file(path, config_text(config));
}

}  // namespace vantor
