#pragma once

#include "server/subsonic_client.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The user's small write-backs, each one blocking call: ratings, stars and scrobbles. A task answers
// with the error's text when the server did not take the change, so that the caller can roll back.

namespace vantor {

/// Nothing when the server took it, else the text to show.
using WriteBackError = std::optional<std::string>;

WriteBackError set_album_rating_task(const SubsonicClient& client, const std::string& album_id,
                                     std::uint8_t rating);
WriteBackError set_track_rating_task(const SubsonicClient& client, const std::string& track_id,
                                     std::uint8_t rating);
WriteBackError set_album_star_task(const SubsonicClient& client, const std::string& album_id, bool starred);
WriteBackError set_track_star_task(const SubsonicClient& client, const std::string& track_id, bool starred);

/// Where a counted play waits when it can't be sent now: the account's offline play log.
class PlayLog {
  public:
    virtual ~PlayLog() = default;

    /// Appends the play and answers how many plays wait now. Takes the log's own lock, and so is safe
    /// from any thread.
    virtual std::size_t record_play(const std::string& track_id, std::uint64_t at_ms) = 0;
};

struct ScrobbleOutcome {
    /// The play was put in the log to be sent later.
    bool kept = false;
    /// Plays in the log after it.
    std::size_t waiting = 0;
    /// The server answered, if only to refuse: false for no answer, or an HTTP error in its place.
    bool reached = true;

    friend bool operator==(const ScrobbleOutcome&, const ScrobbleOutcome&) = default;
};

/// Sends a play (`submission`) or a now-playing notice. A play that fails to arrive for any reason but
/// the server's refusal or a garbled reply goes to `later`, with the time it was played.
ScrobbleOutcome scrobble_task(const SubsonicClient& client, const std::string& track_id, std::uint64_t at_ms,
                              bool submission, PlayLog* later);

}  // namespace vantor
