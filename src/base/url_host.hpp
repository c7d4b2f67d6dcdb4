#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

/// The one spelling of a URL's host: a lower-case ASCII domain, a dotted IPv4 address or a
/// compressed IPv6 address in brackets. Nothing when the text is none of them.
std::optional<std::string> normalize_host(std::string_view text);

}  // namespace vantor
