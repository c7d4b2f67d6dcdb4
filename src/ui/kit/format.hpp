#pragma once

#include "library/album.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The short texts the pages show for numbers and records. Decimals round to nearest, exact ties to
// the even digit. Pure; safe from any thread.

namespace vantor::ui {

/// "4:05", or "1:02:03" from an hour on.
std::string format_duration(std::uint32_t seconds);

/// A row's length: "75:03", minutes not split into hours; empty when the length is unknown.
std::string format_track_length(std::optional<std::uint32_t> seconds);

/// "-4:05" of what is left; minutes are not split into hours, and the past end reads "-0:00".
std::string format_remaining_time(double position_secs, double duration_secs);

/// "1023 B", "2 KB", "1.0 MB", "1.00 GB".
std::string format_byte_size(std::uint64_t bytes);

/// "1971–1979", one year when both are the same, nothing when either is missing.
std::string format_year_range(std::optional<std::uint16_t> first, std::optional<std::uint16_t> last);

/// "FLAC · 24/96k", "MP3 · 44.1k", "16/44.1k"; without a rate only the codec shows.
std::optional<std::string> format_audio_quality(std::optional<std::string_view> codec,
                                                std::optional<std::uint32_t> bit_depth,
                                                std::optional<std::uint32_t> sample_rate_hz);

/// `format_audio_quality` of what is actually streamed: "OPUS → MP3 · 48k" for a transcoded file.
std::optional<std::string> format_stream_quality(std::optional<std::string_view> suffix,
                                                 std::optional<std::uint32_t> bit_depth,
                                                 std::optional<std::uint32_t> sample_rate_hz);

/// "Artist — Title (Label · CAT 001 · 1999-04-12)", the brackets only when there is something in them.
std::string format_album_info(const Album& album);

/// A release type as the pages name it: the usual types in their own spelling ("EP", "Album",
/// "DJ-mix", "Spoken Word"), however the tags wrote them; any other as written.
std::string release_type_name(std::string_view written);

}  // namespace vantor::ui
