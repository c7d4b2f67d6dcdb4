/*
 * Checks a typed server address step by step and brings it to one form, so that addresses can be
 * compared as text. Validation yields either that form or a message. Normalising falls back to the
 * trimmed text, and the account comparison normalises both sides first.
 */
#include "app/server_url.hpp"

#include "base/text.hpp"
#include "base/url.hpp"

namespace vantor {

namespace {

std::string_view trimmed(std::string_view text) {
    return trim_end(trim(text), '/');
}

}  // namespace

Result<std::string> validate_server_url(std::string_view typed) {
    const std::string_view text = trimmed(typed);
    constexpr std::string_view invalid = "Enter a valid http:// or https:// Server URL";
    if (text.empty()) return fail_with(std::string(invalid));
    const auto url = Url::parse(text);
    if (!url) return fail_with(std::string(invalid));
    if (!url->is_http() || !url->host) {
        return fail_with(std::string("Server URL must start with http:// or https:// and include a host"));
    }
    if (!url->username.empty() || !url->password.empty()) {
        return fail_with(std::string("Server URL must not include a username or password"));
    }
    if (url->query || url->fragment) {
        return fail_with(std::string("Server URL must not include a query string or fragment"));
    }
    return std::string(trim_end(url->text(), '/'));
}

std::string normalize_server_url(std::string_view text) {
    auto valid = validate_server_url(text);
    // An address that fails validation can still be compared, as trimmed text.
    return valid ? *std::move(valid) : std::string(trimmed(text));
}

ServerIdentity compare_server_identity(const std::optional<Config>& stored, const Config& next) {
    if (!stored) return ServerIdentity::NoneStored;
    // The stored address is normalised too, so one kept with a trailing slash still matches.
    const bool same = normalize_server_url(stored->server_url) == normalize_server_url(next.server_url) &&
                      stored->username == next.username;
    return same ? ServerIdentity::SameAccount : ServerIdentity::OtherAccount;
}

}  // namespace vantor
