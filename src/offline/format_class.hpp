#pragma once

#include "server/subsonic_client.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// In which form the server delivers a track, for streaming and for keeping alike.

namespace vantor {

/// How the server delivers a file, streamed or kept: unchanged, or transcoded where few players
/// could decode the original.
enum class FormatClass : std::uint8_t { Unchanged, AsMp3, AsFlac };

/// By the suffix, in any case; no suffix is delivered unchanged.
FormatClass suffix_format_class(std::optional<std::string_view> suffix);

/// The "stream" call for the track in that form.
std::string stream_url_for(const SubsonicClient& client, FormatClass format, std::string_view track_id);

/// The suffix of what arrives: the track's own, as stored, when it comes unchanged.
std::optional<std::string> delivered_suffix(FormatClass format, const std::optional<std::string>& suffix);

/// Only ASCII letters, digits, "-" and "_"; "track" when nothing is left.
std::string sanitize_file_part(std::string_view text);

/// "<id>-<digest of the id>.<suffix>", or without the dot and suffix when there is none. Distinct for
/// distinct ids, even those that sanitise alike.
std::string kept_file_name(std::string_view track_id, const std::optional<std::string>& delivered);

}  // namespace vantor
