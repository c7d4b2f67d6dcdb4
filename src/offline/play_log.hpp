#pragma once

#include "offline/offline_store.hpp"
#include "server/subsonic_client.hpp"

// Sending the plays that the server missed, as timed scrobbles, oldest first.

namespace vantor {

struct PlayReport {
    /// Plays the server took; 0 when the batch stopped at an error.
    std::uint64_t reported = 0;
    /// Plays still waiting.
    std::uint64_t remaining = 0;

    friend bool operator==(const PlayReport&, const PlayReport&) = default;
};

/// Sends the log one play at a time, holding the store's lock throughout. A play the server refuses
/// is dropped; one that can't reach it stops the batch, and it and every later play wait for the next.
PlayReport report_offline_plays(SharedOfflineStore& shared, const SubsonicClient& client);

/// "Reported 3 offline plays to Navidrome", when any were.
std::optional<std::string> reported_plays_toast(std::uint64_t reported);

}  // namespace vantor
