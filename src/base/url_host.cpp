/*
 * Brings a host to one spelling, so that equal hosts compare equal as strings. Text in brackets is
 * read as IPv6. Anything else is percent-decoded, turned into an ASCII domain and checked for
 * forbidden characters; only then does its last label decide whether it is an IPv4 address. Once
 * that label looks numeric, a malformed address fails instead of passing as a domain.
 */
#include "base/url_host.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "base/url.hpp"

#include <arpa/inet.h>
#include <fmt/core.h>
#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vantor {
namespace {

std::optional<std::string> normalize_ipv6(std::string_view text) {
    std::array<std::uint16_t, 8> groups{};
    if (::inet_pton(AF_INET6, std::string(text).c_str(), groups.data()) != 1) return std::nullopt;

    // Not inet_ntop, which writes some addresses with a dotted tail.
    std::string address = ":";
    // The groups arrive in network byte order. A colon on both sides of each lets the search below
    // match whole groups only.
    for (const auto group : groups) address += fmt::format("{:x}:", ntohs(group));
    // Tries runs of eight zero groups down to two, so the longest wins, and the leftmost among
    // equals. A single zero group stays written out.
    for (std::string zeros = ":0:0:0:0:0:0:0:0:"; zeros.size() >= 5; zeros.resize(zeros.size() - 2)) {
        if (const auto at = address.find(zeros); at != std::string::npos) {
            address.replace(at, zeros.size(), "::");
            break;
        }
    }
    // The outer colons were only for the search, unless they belong to a "::". For seven zeros and
    // a one, "::1:" loses just its last colon.
    if (!address.starts_with("::")) address.erase(0, 1);
    if (!address.ends_with("::")) address.pop_back();
    return fmt::format("[{}]", address);
}

/// A part of an IPv4 address, which may be decimal, octal or hexadecimal.
std::optional<std::uint64_t> ipv4_number(std::string_view text) {
    const int base = text.starts_with("0x") ? 16 : text.starts_with('0') ? 8 : 10;
    if (base == 16) text.remove_prefix(2);
    // "0x" alone counts as zero.
    if (text.empty()) return base == 16 ? std::optional<std::uint64_t>(0) : std::nullopt;
    // On overflow from_chars consumes the digits but leaves the value alone, so this maximum
    // remains and fails the caller's range check.
    std::uint64_t value = UINT64_MAX;
    if (std::from_chars(text.data(), text.data() + text.size(), value, base).ptr !=
        text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> normalize_ipv4(const std::vector<std::string_view>& parts) {
    if (parts.size() > 4) return std::nullopt;
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part fills whatever the others leave.
        const std::size_t bits = i + 1 < parts.size() ? 8 : 32 - 8 * i;
        const auto number = ipv4_number(parts[i]);
        if (!number || *number >> bits != 0) return std::nullopt;
        address = address << bits | *number;
    }
    return fmt::format("{}.{}.{}.{}", address >> 24, address >> 16 & 255, address >> 8 & 255, address & 255);
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
    if (is_ascii(domain)) return ascii_lower(domain);

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::IDNA> idna(icu::IDNA::createUTS46Instance(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, status));
    if (U_FAILURE(status)) return std::nullopt;

    std::string ascii;
    icu::StringByteSink<std::string> sink(&ascii);
    icu::IDNAInfo info;
    idna->nameToASCII_UTF8(domain, sink, info, status);
    // Empty labels and oddly placed hyphens are accepted; any other error refuses the name.
    constexpr std::uint32_t tolerated = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LEADING_HYPHEN |
                                        UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if (U_FAILURE(status) || (info.getErrors() & ~tolerated) != 0) return std::nullopt;
    return ascii;
}

bool is_forbidden_in_domain(char c) {
    // Bytes above ASCII fail one of the first two tests, whether char is signed or not.
    return c <= ' ' || c > '~' || contains("#%/:<>?@[\\]^|", {&c, 1});
}

}  // namespace

std::optional<std::string> normalize_host(std::string_view text) {
    if (text.starts_with('[')) {
        return text.ends_with(']') ? normalize_ipv6(text.substr(1, text.size() - 2)) : std::nullopt;
    }
    // Decoded first, so that the checks below also see characters that were written as escapes.
    auto domain = domain_to_ascii(percent_decode(text));
    if (!domain || domain->empty() || std::ranges::any_of(*domain, is_forbidden_in_domain))
        return std::nullopt;

    auto parts = split(*domain, '.');
    // One trailing dot is ignored for the IPv4 test, but a domain keeps it.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    const std::string_view last = parts.back();
    // The digit test catches "09", which isn't valid octal: it must fail as an address, not pass
    // as a domain.
    const bool numeric = ipv4_number(last) || (!last.empty() && std::ranges::all_of(last, is_ascii_digit));
    return numeric ? normalize_ipv4(parts) : domain;
}

}  // namespace vantor
