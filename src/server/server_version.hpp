#pragma once

#include "server/subsonic_reply.hpp"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Navidrome names its release in every Subsonic reply, as "0.63.2 (a1b2c3d)". Where its releases
// behave differently, the player asks which one it talks to; docs/server-versions.md says what
// differs and where in the server's source it was read.

namespace vantor {

struct ServerVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    friend auto operator<=>(const ServerVersion&, const ServerVersion&) = default;
};

/// The oldest release whose records the player reads.
inline constexpr ServerVersion oldest_supported_version{0, 55, 0};
inline constexpr std::string_view oldest_supported_server = "0.55.0";

/// From 0.61 "songIndexToRemove" counts the stored rows, hidden ones included; before, the rows shown.
inline constexpr ServerVersion removes_by_stored_row{0, 61, 0};

/// From 0.62 a cover's Last-Modified follows its album's folder images, not the album record alone.
inline constexpr ServerVersion cover_dates_follow_images{0, 62, 0};

/// The release number at the start of the server's version text ("0.63.2 (a1b2c3d)"; a build between
/// releases names the last one before it, "0.63.2-SNAPSHOT (a1b2c3d)"); none for a build that names
/// no release, as "dev", "master (a1b2c3d)" or "0.0.0-SNAPSHOT (a1b2c3d)".
std::optional<ServerVersion> parse_server_version(std::string_view text);

/// What the server said of itself: its version text as sent, and the release in it, if any.
struct ServerRelease {
    std::string text;
    std::optional<ServerVersion> version;
};

/// The identity a Subsonic "ping" reply gives; an empty text when it names none.
[[nodiscard]] ServerResult<ServerRelease> read_server_release(std::string_view ping_body);

/// Refuses a server that names a release older than the oldest supported, or none at all, as every
/// release before OpenSubsonic did. A build that names no release number is let through.
[[nodiscard]] ServerResult<void> check_supported(const ServerRelease& identity);

}  // namespace vantor
