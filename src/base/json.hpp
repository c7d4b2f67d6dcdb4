#pragma once

// Strict JSON, read straight into records and written from them.
//
// A record names its keys once, in a function beside it:
//
//     constexpr auto json_fields(json::Tag<Config>) {
//         return json::fields("Config", json::required("server_url", &Config::server_url),
//                             json::defaulted("theme", &Config::theme).tolerant());
//     }
//
// An enumeration gives `json_names` the same way. Any other type specialises `json::Codec`.

#include "base/json/codec.hpp"
#include "base/json/record.hpp"

namespace vantor::json {

/// Reads `text`, which must be one value of type `T` and nothing else.
template <class T, class C = Codec<T>>
[[nodiscard]] Result<T> parse(std::string_view text) {
    T value{};
    const auto outcome = read_document(text, [&](Value root) { C::read(root, value); });
    if (!outcome) return fail_with(outcome.error());
    return value;
}

template <class T>
[[nodiscard]] std::string to_text(const T& value, Layout layout = Layout::Compact) {
    Writer writer(layout);
    write(writer, value);
    return std::move(writer).text();
}

}  // namespace vantor::json
