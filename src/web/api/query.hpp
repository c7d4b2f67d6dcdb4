#pragma once

#include "base/url.hpp"
#include "web/http/message.hpp"

#include <initializer_list>
#include <variant>

namespace vantor::web {

/// The query as ordered pairs, form-decoded; none gives none.
FormPairs query_pairs(const std::optional<std::string>& query);

/// A 400 "bad {name}: given twice" when one of these parameters, each of which takes one value,
/// comes more than once: which was meant is not ours to guess, and a proxy in front may read the
/// other. The stream and cover routes refuse a repeated parameter as well.
std::optional<Response> refuse_repeated(const FormPairs& pairs,
                                        std::initializer_list<std::string_view> names);

/// The value of the first pair of that name.
std::optional<std::string_view> first_value(const FormPairs& pairs, std::string_view name);

/// The first pair of that name as an unsigned number ("+" allowed): none when absent, a 400
/// "bad {name}: {value}" when it is not one.
std::variant<std::optional<std::uint64_t>, Response> query_number(const FormPairs& pairs,
                                                                  std::string_view name);

/// An unsigned decimal with an optional "+", no overflow.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);

}  // namespace vantor::web
