/*
 * Reads and checks query parameters for the route handlers. The pairs stay in the order sent;
 * lookups take the first of a name, so a handler calls `refuse_repeated` beforehand where a second
 * value must not be silently dropped.
 */
#include "web/api/query.hpp"

#include "base/text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::web {

FormPairs query_pairs(const std::optional<std::string>& query) {
    return query ? form_decode_pairs(*query) : FormPairs{};
}

std::optional<Response> refuse_repeated(const FormPairs& pairs,
                                        std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (std::ranges::count(pairs, name, [](const auto& pair) { return std::string_view(pair.first); }) >
            1)
            return error_response(400, fmt::format("bad {}: given twice", name));
    }
    return std::nullopt;
}

std::optional<std::string_view> first_value(const FormPairs& pairs, std::string_view name) {
    for (const auto& [key, value] : pairs) {
        // The result is a view into `pairs`, which must outlive it and stay unchanged.
        if (key == name) return value;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    // Just one sign is dropped: "+5" gives 5, while "++5" and a lone "+" give none.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, is_ascii_digit)) return std::nullopt;
    return parse_integer<std::uint64_t>(text);
}

std::variant<std::optional<std::uint64_t>, Response> query_number(const FormPairs& pairs,
                                                                  std::string_view name) {
    const auto value = first_value(pairs, name);
    // Absent is a successful answer holding none, so the caller picks the default.
    if (!value) return std::optional<std::uint64_t>();
    if (const auto number = parse_unsigned(*value)) return number;
    return error_response(400, fmt::format("bad {}: {}", name, *value));
}

}  // namespace vantor::web
