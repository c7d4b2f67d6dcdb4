/*
 * Turns the player's raw numbers into the texts, levels and fractions that the transport bar and
 * signal panel show. The functions keep no state and share only small helpers, so they can be
 * called in any order. Clock values pass through one rounding rule, and the speed fader's two
 * conversions mirror each other over one range. Input that is absent or not finite mostly ends in
 * a neutral result such as "0:00", an empty optional or a centred thumb.
 */
#include "ui/transport/transport_texts.hpp"

#include "ui/kit/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantor::ui {

namespace {

// The cap sits just under 2^64 (about 1.845e19), because converting a double that doesn't fit the
// integer is undefined behaviour.
std::uint64_t whole_seconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return seconds >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(std::floor(seconds));
}

}  // namespace

std::string format_clock(double seconds) {
    // 3725.9 is cut to 3725, giving 62 and 5, so "62:05".
    const auto whole = whole_seconds(seconds);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

std::string format_total_time(double position_secs, double duration_secs, bool show_remaining) {
    return show_remaining ? format_remaining_time(position_secs, duration_secs) : format_clock(duration_secs);
}

ClockSeconds clock_seconds(double position_secs, double duration_secs, bool show_remaining) {
    // Elapsed and remaining are floored separately: at 30.5 of 200 seconds they are 30 and 169,
    // which add up to 199.
    return {
        .elapsed = whole_seconds(position_secs),
        .total = whole_seconds(show_remaining ? std::max(duration_secs - position_secs, 0.0) : duration_secs),
        .remaining = show_remaining};
}

PlayedSpan played_span(double shown_position_secs, double clock_duration_secs,
                       std::optional<std::uint32_t> item_duration_secs) {
    PlayedSpan span;
    span.position_secs =
        std::isfinite(shown_position_secs) && shown_position_secs > 0 ? shown_position_secs : 0;
    // A clock duration of 0 or NaN falls through to the entry's length: position 30 with an entry
    // of 120 gives 0.25. With neither known the duration stays 0 and the division below is
    // skipped.
    if (std::isfinite(clock_duration_secs) && clock_duration_secs > 0) {
        span.duration_secs = clock_duration_secs;
    } else if (item_duration_secs) {
        span.duration_secs = *item_duration_secs;
    }
    if (span.duration_secs > 0) span.played = static_cast<float>(span.position_secs / span.duration_secs);
    return span;
}

bool eq_active(const EqSettings& eq) {
    if (!eq.enabled) return false;
    if (std::abs(eq.preamp_db) >= 0.0001F) return true;
    return std::ranges::any_of(eq.bands_db, [](float band) { return std::abs(band) >= 0.0001F; });
}

namespace {
std::string signed_percent(float speed) {
    const float percent = (speed - 1.0F) * 100.0F;
    // Smaller changes would print as "+0.0%" or "-0.0%".
    if (std::abs(percent) < 0.05F) return "0.0%";
    return percent > 0 ? fmt::format("+{:.1f}%", percent) : fmt::format("{:.1f}%", percent);
}
}  // namespace

std::optional<std::string> speed_pill_text(float speed) {
    // Negated so that NaN also yields no pill. The threshold is wider than `normal_speed`'s: at
    // 1.0007 the pill is hidden while the readout shows "+0.1% ↺".
    if (!(std::abs(speed - 1.0F) >= 0.001F)) return std::nullopt;
    const float percent = (speed - 1.0F) * 100.0F;
    return percent > 0 ? fmt::format("+{:.1f}%", percent) : fmt::format("{:.1f}%", percent);
}

VolumeLevel volume_level(float volume) {
    if (volume <= 0.001F) return VolumeLevel::Muted;
    return volume < 0.45F ? VolumeLevel::Low : VolumeLevel::High;
}

std::string volume_percent_text(float volume) {
    const float percent = volume * 100.0F;
    // The check keeps NaN and infinity away from `lround`; 0.125 gives 12.5 and reads "13%".
    return fmt::format("{}%", std::isfinite(percent) && percent > 0 ? std::lround(percent) : 0L);
}

std::string signal_format_line(const std::optional<std::string>& suffix, std::optional<std::uint32_t> bits,
                               std::optional<std::uint32_t> shown_rate_hz,
                               std::optional<std::uint32_t> fallback_rate_hz,
                               std::optional<std::uint32_t> channels) {
    std::string codec = suffix.value_or("audio");
    // Only ASCII letters change, whatever the locale; other bytes pass through.
    std::ranges::transform(codec, codec.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    std::string line = codec;
    if (bits) line += fmt::format(" · {}-bit", *bits);
    // The fallback counts only when no shown rate exists; 44100 reads "44.1 kHz".
    if (const auto rate = shown_rate_hz ? shown_rate_hz : fallback_rate_hz) {
        line += fmt::format(" · {:.1f} kHz", static_cast<float>(*rate) / 1000.0F);
    }
    if (channels) {
        line += " · ";
        line += *channels == 1 ? "Mono" : *channels == 2 ? "Stereo" : fmt::format("{} ch", *channels);
    }
    return line;
}

std::string replay_gain_text(ReplayGainMode mode, std::optional<float> gain_db) {
    if (mode == ReplayGainMode::Off) return "Off";
    const char* name = mode == ReplayGainMode::Track ? "Track" : "Album";
    return gain_db ? fmt::format("{} ({:+.1f} dB)", name, *gain_db) : fmt::format("{} (no tag)", name);
}

bool normal_speed(float speed) {
    // The same limit as the 0.05 percent in `signed_percent`, so the two agree on what counts as
    // unchanged.
    return std::abs(speed - 1.0F) < 0.0005F;
}

std::string speed_readout_text(float speed) {
    return normal_speed(speed) ? "1.0x" : signed_percent(speed) + " ↺";
}

std::optional<std::string> heard_bpm_text(std::optional<std::uint16_t> bpm, float speed) {
    if (!bpm || *bpm == 0) return std::nullopt;
    return fmt::format("{:.1f} BPM", static_cast<float>(*bpm) * speed);
}

double speed_fader_fraction(float speed) {
    // Speed 1.0 gives 0.16 / 0.32, the centre. Speeds beyond the range pin the thumb to an end, so
    // `fader_speed` can't recover them.
    const double fraction = (static_cast<double>(speed) - 0.84) / 0.32;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.5;
}

float fader_speed(double fraction) {
    return static_cast<float>(0.84 + 0.32 * (std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.5));
}

std::size_t selected_sleep_choice(const std::optional<std::string>& sleep_label,
                                  std::optional<std::uint32_t> sleep_minutes) {
    if (!sleep_label) return 0;
    if (*sleep_label == "End") return 4;
    // Entries 0 and 4 both hold 0 minutes, so they are settled above by the label. These indexes
    // follow the order of `sleep_choices` and must change with it.
    for (std::size_t i = 1; i < 4; ++i) {
        if (sleep_minutes == sleep_choices[i].minutes) return i;
    }
    // A timer of another length selects none of the choices.
    return std::size(sleep_choices);
}

}  // namespace vantor::ui
