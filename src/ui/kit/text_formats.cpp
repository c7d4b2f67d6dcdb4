/*
 * Gives QML the shared text formatters: each method converts its plain numbers to the types the
 * formatter takes and the result to a QString.
 */
#include "ui/kit/text_formats.hpp"

#include "base/numbers.hpp"
#include "ui/kit/format.hpp"

namespace vantor::ui {
namespace {

QString to_qt(const std::string& text) {
    return QString::fromStdString(text);
}

// -1, or a number too large for 16 bits, becomes a missing year, while 0 passes as a year.
std::optional<std::uint16_t> year(int value) {
    if (value < 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

QString TextFormats::duration(double seconds) const {
    return to_qt(format_duration(saturating_cast<std::uint32_t>(seconds)));
}

QString TextFormats::remaining(double position_secs, double duration_secs) const {
    return to_qt(format_remaining_time(position_secs, duration_secs));
}

QString TextFormats::byte_size(double bytes) const {
    return to_qt(format_byte_size(saturating_cast<std::uint64_t>(bytes)));
}

QString TextFormats::year_range(int first, int last) const {
    return to_qt(format_year_range(year(first), year(last)));
}

}  // namespace vantor::ui
