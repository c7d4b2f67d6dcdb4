/*
 * Splits an absolute URL into normalised parts and joins them again. Parsing strips stray blanks,
 * takes the scheme, then cuts fragment and query off the end, so that only authority and path are
 * left to read. A scheme with a default port here must have a host, which is normalised strictly;
 * with others the host may be empty or absent. A percent sign in a path, query or fragment passes
 * through, so existing escapes aren't encoded twice.
 */
#include "base/url.hpp"

#include "base/text.hpp"
#include "base/url_host.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace vantor {
namespace {

constexpr std::string_view reserved_in_fragment = " \"<>`";
constexpr std::string_view reserved_in_query = " \"#<>";
constexpr std::string_view reserved_in_special_query = " \"#<>'";
constexpr std::string_view reserved_in_path = " \"#<>?`{}";
constexpr std::string_view reserved_in_user = " \"#<>?`{}/:;=@[\\]^|";

// Having a value here is also the test for a special scheme, which changes how slashes, host and
// query are read.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_scheme(std::string_view text) {
    return !text.empty() && is_ascii_letter(text[0]) && std::ranges::all_of(text, [](char c) {
        return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
    });
}

/// Without controls and spaces at the ends, and without tabs and line breaks anywhere.
std::string cleaned(std::string_view text) {
    // Unsigned, or the bytes of a UTF-8 character would be negative where char is signed and count
    // as blank.
    const auto blank = [](unsigned char c) { return c <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string clean(text);
    std::erase_if(clean, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    return clean;
}

/// Takes `mark` and what follows it off `text`.
std::optional<std::string> cut_tail(std::string& text, char mark, std::string_view reserved) {
    const auto at = text.find(mark);
    if (at == std::string::npos) return std::nullopt;
    // Encoded before the resize below, which drops the bytes being read.
    std::string tail = percent_encode(std::string_view(text).substr(at + 1), reserved);
    text.resize(at);
    return tail;
}

/// Resolves the "." and ".." segments of a path that is empty or begins with a slash.
std::string normalize_path(std::string_view path) {
    const auto segments = split(path, '/');
    std::string resolved;
    for (std::size_t i = 1; i < segments.size(); ++i) {
        // An encoded dot counts as a dot, so "%2E%2e" climbs like "..".
        const std::string dots = replace_all(ascii_lower(segments[i]), "%2e", ".");
        // "/a/b/../c" grows to "/a/b", falls back to "/a" and ends as "/a/c"; a ".." at the root
        // climbs no further.
        if (dots == ".." && !resolved.empty()) resolved.resize(resolved.rfind('/'));
        if (dots != "." && dots != "..") {
            resolved.append("/").append(percent_encode(segments[i], reserved_in_path));
        } else if (i + 1 == segments.size()) {
            // A final dot segment names a folder, so "/a/b/.." gives "/a/" with its slash.
            resolved += '/';
        }
    }
    return resolved;
}

bool read_authority(std::string_view text, Url& url) {
    // The last "@" divides; earlier ones belong to the user part and become "%40".
    if (const auto at = text.rfind('@'); at != std::string_view::npos) {
        const auto user = text.substr(0, at);
        const auto [name, password] = split_once(user, ':').value_or(std::pair(user, std::string_view()));
        url.username = percent_encode(name, reserved_in_user);
        url.password = percent_encode(password, reserved_in_user);
        text.remove_prefix(at + 1);
    }
    // For a bracketed IPv6 address the search starts at its "]", as its own colons don't begin a
    // port.
    if (const auto colon = text.find(':', text.starts_with('[') ? text.find(']') : 0);
        colon != std::string_view::npos) {
        const auto digits = text.substr(colon + 1);
        url.port = parse_integer<std::uint16_t>(digits);
        // A colon with nothing after it means no port, while text that doesn't parse as a port
        // fails the whole URL.
        if (!digits.empty() && (!url.port || digits[0] == '+')) return false;
        if (url.port == default_port(url.scheme)) url.port.reset();
        text = text.substr(0, colon);
    }
    url.host = default_port(url.scheme) ? normalize_host(text) : percent_encode(text, "");
    return url.host.has_value();
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    const std::string clean = cleaned(text);
    const auto halves = split_once(clean, ':');
    if (!halves || !is_scheme(halves->first)) return std::nullopt;

    Url url{.scheme = ascii_lower(halves->first)};
    const bool special = default_port(url.scheme).has_value();
    std::string rest(halves->second);
    // The fragment goes first, since a "?" after the "#" belongs to it.
    url.fragment = cut_tail(rest, '#', reserved_in_fragment);
    url.query = cut_tail(rest, '?', special ? reserved_in_special_query : reserved_in_query);

    // Query and fragment are already cut off, so the backslashes in them stay.
    if (special) {
        // Any number of slashes of either kind leads to the host.
        std::ranges::replace(rest, '\\', '/');
        rest.erase(0, rest.find_first_not_of('/'));
    } else if (rest.starts_with("//")) {
        rest.erase(0, 2);
    } else {
        url.path = rest.starts_with('/') ? normalize_path(rest) : percent_encode(rest, "");
        return url;
    }

    const auto path_start = std::min(rest.find('/'), rest.size());
    if (!read_authority(std::string_view(rest).substr(0, path_start), url)) return std::nullopt;
    url.path = normalize_path(std::string_view(rest).substr(path_start));
    // The bare host and the host with a slash thus get the same path.
    if (special && url.path.empty()) url.path = "/";
    return url;
}

std::string Url::text() const {
    std::string text = scheme + ":";
    if (host) {
        text += "//" + username;
        if (!password.empty()) text += ":" + password;
        if (!username.empty() || !password.empty()) text += '@';
        text += *host;
        if (port) text += fmt::format(":{}", *port);
    }
    text += path;
    if (query) text += "?" + *query;
    if (fragment) text += "#" + *fragment;
    return text;
}

}  // namespace vantor
