#include "server/server_version.hpp"

#include "base/text.hpp"

#include <charconv>

namespace vantor {

std::optional<ServerVersion> parse_server_version(std::string_view text) {
    text = trim(text);
    if (text.starts_with('v')) text.remove_prefix(1);
    std::uint32_t parts[3] = {};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, parts[i]);
        if (error != std::errc()) return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != '.') return std::nullopt;
            ++at;
        }
    }
    // A digit straight after the third number would make it another number.
    if (at != end && *at >= '0' && *at <= '9') return std::nullopt;
    // A build from a tree without release tags (a shallow clone, an unpacked archive) is written
    // "0.0.0-SNAPSHOT": it names no release, however new its code.
    const ServerVersion version{parts[0], parts[1], parts[2]};
    if (version == ServerVersion{}) return std::nullopt;
    return version;
}

ServerResult<ServerRelease> read_server_release(std::string_view ping_body) {
    // "serverVersion" sits beside "status" in the envelope, where the payload of other calls does.
    auto text = read_payload_reply<std::string>(ping_body, "serverVersion");
    if (!text) return fail_with(text.error());
    ServerRelease identity{text->value_or(std::string())};
    identity.version = parse_server_version(identity.text);
    return identity;
}

ServerResult<void> check_supported(const ServerRelease& identity) {
    if (identity.text.empty()) return fail_with(ServerError::unsupported({}));
    if (identity.version && *identity.version < oldest_supported_version) {
        const std::string_view text = identity.text;
        return fail_with(ServerError::unsupported(std::string(text.substr(0, text.find(' ')))));
    }
    return {};
}

}  // namespace vantor
