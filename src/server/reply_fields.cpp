/*
 * Tells a whole number that doesn't fit from a value that isn't one: the first gives none, the
 * second fails the read.
 */
#include "server/reply_fields.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace vantor::detail {

std::optional<std::uint64_t> unsigned_in_range(json::Value value, std::uint64_t max,
                                               std::string_view expected) {
    if (value.kind() != json::Kind::Number) value.fail_type(expected);
    const std::string_view text = value.raw();
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // "1.5" and "1e3" fail here, even where their value would fit; "-" alone leaves no digits and
    // fails too.
    if (digits.empty() || !std::ranges::all_of(digits, is_ascii_digit)) value.fail_type(expected);
    if (text.starts_with('-')) return std::nullopt;
    const auto number = parse_integer<std::uint64_t>(digits);
    if (!number || *number > max) return std::nullopt;
    return number;
}

}  // namespace vantor::detail
