/*
 * Turns RFC 3339 and HTTP timestamps into Unix seconds, and a Unix time into a short English day
 * text. Both parsers first match the text against a pattern, which lets them read numbers from
 * fixed offsets afterwards. The HTTP reader only reorders its fields and hands them to the RFC
 * 3339 one, which checks ranges and does the arithmetic.
 */
#include "base/date.hpp"

#include "base/text.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>

namespace vantor {
namespace {

constexpr std::int64_t day_secs = 86'400;

/// Whether `text` has the form of `pattern`, in which "0" stands for a digit and "?" for any byte.
bool has_shape(std::string_view text, std::string_view pattern) {
    return std::ranges::equal(text, pattern, [](char c, char wanted) {
        return wanted == '?' || (wanted == '0' ? is_ascii_digit(c) : c == wanted);
    });
}

int number_at(std::string_view text, std::size_t start, std::size_t digits = 2) {
    return parse_integer<int>(text.substr(start, digits)).value_or(0);
}

std::optional<int> zone_offset_secs(std::string_view zone) {
    if (zone == "Z" || zone == "z") return 0;
    if (!has_shape(zone, "+00:00") && !has_shape(zone, "-00:00")) return std::nullopt;
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800. The caller subtracts it, so a zone west of
    // Greenwich yields a later UTC time.
    return (zone[0] == '-' ? -1 : 1) * (number_at(zone, 1) * 3600 + number_at(zone, 4) * 60);
}

/// Counts in 400-year eras that begin in March. `std::chrono::year` ends at 32767; a cached time need not.
std::string utc_date_text(std::int64_t time_secs) {
    // Needs a time that is not negative, since division here cuts toward zero. For 951,782,400 the
    // days are 11,016 + 719,468 = 730,484, which is day 146,096 of era 4, year 399, day 365, month
    // 11 from March: 2000-02-29.
    const std::int64_t days = time_secs / day_secs + 719'468;
    const std::int64_t in_era = days % 146'097;
    const std::int64_t year = (in_era - in_era / 1460 + in_era / 36'524 - in_era / 146'096) / 365;
    const std::int64_t in_year = in_era - (365 * year + year / 4 - year / 100);
    const std::int64_t from_march = (5 * in_year + 2) / 153;
    return fmt::format("{:04}-{:02}-{:02}", days / 146'097 * 400 + year + (from_march >= 10 ? 1 : 0),
                       (from_march + 2) % 12 + 1, in_year - (153 * from_march + 2) / 5 + 1);
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339(std::string_view text) {
    constexpr std::string_view shape = "0000-00-00?00:00:00";
    // The shape is checked first because `substr(10, 1)` throws on a text shorter than ten bytes.
    if (!has_shape(text.substr(0, shape.size()), shape) || !contains("Tt ", text.substr(10, 1)))
        return std::nullopt;

    const int month = number_at(text, 5);
    const int day = number_at(text, 8);
    const int hour = number_at(text, 11);
    const int minute = number_at(text, 14);
    const int second = number_at(text, 17);
    // Second 60 admits a leap second, which counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    std::string_view zone = text.substr(shape.size());
    if (zone.starts_with('.')) {
        const auto end = zone.find_first_not_of("0123456789", 1);
        // A fraction needs at least one digit and a zone after it; its value is dropped.
        if (end == 1 || end == std::string_view::npos) return std::nullopt;
        zone.remove_prefix(end);
    }
    const auto offset_secs = zone_offset_secs(zone);
    if (!offset_secs) return std::nullopt;

    const std::chrono::sys_days first_of_month = std::chrono::year(number_at(text, 0, 4)) / month / 1;
    const std::int64_t days = first_of_month.time_since_epoch().count() + day - 1;
    // "2024-03-01T12:00:00+01:00" is day 19,783, so 1,709,251,200 + 43,200 - 3,600 =
    // 1,709,290,800.
    return days * day_secs + hour * 3600 + minute * 60 + second - *offset_secs;
}

std::optional<std::int64_t> parse_http_date(std::string_view text) {
    constexpr std::string_view shape = "???, 00 ??? 0000 00:00:00 ";
    if (!has_shape(text.substr(0, shape.size()), shape)) return std::nullopt;
    if (const auto zone = text.substr(shape.size()); zone != "GMT" && zone != "UTC") return std::nullopt;
    constexpr std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto month = months.find(text.substr(8, 3));
    // A match must begin on a multiple of three: "Nov" at 30 gives month 11, while "anF" at 1 is
    // no month.
    if (month == std::string_view::npos || month % 3 != 0) return std::nullopt;
    // The same numbers as an RFC 3339 time, whose reader checks their ranges.
    return parse_rfc3339(fmt::format("{}-{:02}-{}T{}Z", text.substr(12, 4), month / 3 + 1, text.substr(5, 2),
                                     text.substr(17, 8)));
}

std::string relative_day_text(std::int64_t time_secs, std::int64_t now_secs) {
    if (time_secs <= 0) return {};
    // Counts spans of 24 hours, not calendar days: 172,799 seconds ago is still "Yesterday". A
    // time in the future counts as today.
    const std::int64_t days = time_secs < now_secs ? (now_secs - time_secs) / day_secs : 0;
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    if (days < 7) return fmt::format("{} days ago", days);
    return utc_date_text(time_secs);
}

}  // namespace vantor
