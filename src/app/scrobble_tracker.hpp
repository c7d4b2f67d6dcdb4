#pragma once

#include <optional>
#include <string>

namespace vantor {

/// How long the track being played has really been heard: pauses, seeks and jumps add nothing.
struct ScrobbleTracker {
    std::optional<std::string> track_id;
    /// 0 when unknown, which submits nothing.
    double duration_secs = 0;
    double listened_secs = 0;
    std::optional<double> last_position_secs;
    bool submitted = false;

    static ScrobbleTracker start(std::string track_id, double duration_secs);

    /// Counts a playing position of `playing`. True once, when half the track or four minutes,
    /// whichever is less, have been heard.
    bool hear(const std::optional<std::string>& playing, double position_secs);
};

}  // namespace vantor
