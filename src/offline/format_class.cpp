#include "offline/format_class.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <array>

namespace vantor {

FormatClass suffix_format_class(std::optional<std::string_view> suffix) {
    if (!suffix) return FormatClass::Unchanged;
    constexpr std::array<std::string_view, 5> as_mp3 = {"ogg", "oga", "wma", "mpc", "opus"};
    constexpr std::array<std::string_view, 4> as_flac = {"wv", "ape", "dsf", "dff"};
    const auto is = [&](std::string_view name) { return equals_ignoring_ascii_case(*suffix, name); };
    if (std::any_of(as_mp3.begin(), as_mp3.end(), is)) return FormatClass::AsMp3;
    if (std::any_of(as_flac.begin(), as_flac.end(), is)) return FormatClass::AsFlac;
    return FormatClass::Unchanged;
}

}  // namespace vantor
