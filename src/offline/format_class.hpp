#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor {

/// How the server delivers a file, streamed or kept: unchanged, or transcoded where few players
/// could decode the original.
enum class FormatClass : std::uint8_t { Unchanged, AsMp3, AsFlac };

/// By the suffix, in any case; no suffix is delivered unchanged.
FormatClass suffix_format_class(std::optional<std::string_view> suffix);

}  // namespace vantor
