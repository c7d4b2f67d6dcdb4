#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

/// The Unix seconds of a timestamp such as "2024-03-01T12:00:00.5+01:00". The zone is required.
std::optional<std::int64_t> parse_rfc3339(std::string_view text);

/// The Unix seconds of an HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT"; "UTC" in place of "GMT" is
/// taken too, as some servers write it. Other zones and the obsolete forms give none.
std::optional<std::int64_t> parse_http_date(std::string_view text);

/// "Today", "Yesterday", "3 days ago" or the UTC date, by whole days elapsed. Empty for "never" (0).
std::string relative_day_text(std::int64_t time_secs, std::int64_t now_secs);

}  // namespace vantor
