#pragma once

#include "server/subsonic_client.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantor {

/// One line of lyrics as the server sends it.
struct RawLine {
    /// Milliseconds from the start of the track.
    std::optional<std::uint64_t> start;
    std::string value;

    friend bool operator==(const RawLine&, const RawLine&) = default;
};

constexpr auto json_fields(json::Tag<RawLine>) {
    return json::fields("RawLine", json::defaulted("start", &RawLine::start),
                        json::defaulted("value", &RawLine::value));
}

struct Lyrics {
    std::vector<RawLine> lines;
    /// The lines carry usable start times.
    bool synced = false;

    friend bool operator==(const Lyrics&, const Lyrics&) = default;
};

/// A track's lyrics: the server's structured ones, synced first, else the plain ones found by artist
/// and title. None when the server has none. A failure to reach the server, or a server error (5xx), is
/// an error, so that the caller can try again later rather than remember "no lyrics".
[[nodiscard]] ServerResult<std::optional<Lyrics>> fetch_lyrics_task(const SubsonicClient& client,
                                                                    const std::string& track_id,
                                                                    const std::string& artist,
                                                                    const std::string& title);

}  // namespace vantor
