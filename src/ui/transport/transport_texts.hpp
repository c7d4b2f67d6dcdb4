#pragma once

#include "app/prefs.hpp"
#include "player/dsp/equalizer.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The small texts and rules of the transport bar and its signal panel. Pure; safe from any thread.

namespace vantor::ui {

/// "m:ss" of the whole seconds, minutes unbounded ("62:05"); not a positive number reads "0:00".
std::string format_clock(double seconds);

/// The text beside the elapsed time: what is left to play when `show_remaining`, else the length.
std::string format_total_time(double position_secs, double duration_secs, bool show_remaining);

/// The whole seconds the elapsed and the total (or remaining) texts show: the texts read the same
/// while these do, so a view that follows the position formats them again only when these change,
/// once a second while a track plays rather than on every tick.
struct ClockSeconds {
    std::uint64_t elapsed = 0;
    std::uint64_t total = 0;
    bool remaining = false;

    bool operator==(const ClockSeconds&) const = default;
};
ClockSeconds clock_seconds(double position_secs, double duration_secs, bool show_remaining);

/// The position, duration and played part every view of the playing track shows alike.
struct PlayedSpan {
    double position_secs = 0;
    double duration_secs = 0;
    /// Not bounded: a position past the end gives more than 1.
    float played = 0;
};

/// From the clock's shown position and duration, with the entry's own length where the clock
/// doesn't know one.
PlayedSpan played_span(double shown_position_secs, double clock_duration_secs,
                       std::optional<std::uint32_t> item_duration_secs);

/// The equaliser changes the sound: on, with some gain away from 0.
bool eq_active(const EqSettings& eq);

/// "+4.0%" or "-8.5%"; none at normal speed, where the pill is hidden.
std::optional<std::string> speed_pill_text(float speed);

enum class VolumeLevel : std::uint8_t { Muted, Low, High };
VolumeLevel volume_level(float volume);
/// "44%", halves away from zero; what isn't a positive number reads "0%".
std::string volume_percent_text(float volume);

/// "FLAC · 24-bit · 96.0 kHz · Stereo": what the decoder reads, "AUDIO" when nothing is known.
std::string signal_format_line(const std::optional<std::string>& suffix, std::optional<std::uint32_t> bits,
                               std::optional<std::uint32_t> shown_rate_hz,
                               std::optional<std::uint32_t> fallback_rate_hz,
                               std::optional<std::uint32_t> channels);

/// "Off", "Album (-6.2 dB)" or "Track (no tag)".
std::string replay_gain_text(ReplayGainMode mode, std::optional<float> gain_db);

/// Within half a thousandth of 1.
bool normal_speed(float speed);
/// "1.0x", else the change in percent with a reset arrow: "+2.5% ↺".
std::string speed_readout_text(float speed);
/// "130.6 BPM" of the tempo heard; none without a known tempo.
std::optional<std::string> heard_bpm_text(std::optional<std::uint16_t> bpm, float speed);
/// Where the speed fader's thumb sits, 0 at 0.84 and 1 at 1.16.
double speed_fader_fraction(float speed);
/// The speed a fraction of the fader asks for.
float fader_speed(double fraction);

/// The sleep choices of the panel: Off, 15m, 30m, 60m, End.
struct SleepChoice {
    const char* label;
    std::uint32_t minutes;
    bool end_of_track;
};
inline constexpr SleepChoice sleep_choices[] = {
    {"Off", 0, false}, {"15m", 15, false}, {"30m", 30, false}, {"60m", 60, false}, {"End", 0, true}};

/// The one choice that shows as selected for the running timer (its pill text and minutes).
std::size_t selected_sleep_choice(const std::optional<std::string>& sleep_label,
                                  std::optional<std::uint32_t> sleep_minutes);

}  // namespace vantor::ui
