#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor {

/// An absolute URL, normalised as the WHATWG URL Standard says. All parts are percent-encoded.
struct Url {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<std::string> host;
    /// Absent for the scheme's default port.
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    static std::optional<Url> parse(std::string_view text);

    /// "http" or "https", which always have a host.
    bool is_http() const { return scheme == "http" || scheme == "https"; }

    bool same_origin(const Url& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }

    std::string text() const;
};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

/// One name or value as application/x-www-form-urlencoded.
std::string form_encode(std::string_view text);

/// A query or form body: "a=1&b=two+words".
std::string form_encode_pairs(const FormPairs& pairs);

/// The pairs of a query or form body, in order. Bytes that are not UTF-8 become U+FFFD.
FormPairs form_decode_pairs(std::string_view text);

/// Encodes all but letters, digits and "-._~". Callers refuse "." and "..", which no encoding makes safe.
std::string encode_path_segment(std::string_view text);

/// Encodes every byte outside printable ASCII, and those in `reserved`.
std::string percent_encode(std::string_view text, std::string_view reserved);

/// The bytes that the text stands for; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace vantor
