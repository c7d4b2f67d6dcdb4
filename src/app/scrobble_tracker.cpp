/*
 * Adds up the small forward steps between reported positions of one track and reports once that
 * enough was heard.
 */
#include "app/scrobble_tracker.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {

ScrobbleTracker ScrobbleTracker::start(std::string track_id, double duration_secs) {
    ScrobbleTracker tracker;
    tracker.track_id = std::move(track_id);
    tracker.duration_secs = std::isfinite(duration_secs) && duration_secs > 0 ? duration_secs : 0;
    return tracker;
}

bool ScrobbleTracker::hear(const std::optional<std::string>& playing, double position_secs) {
    if (duration_secs <= 0 || !std::isfinite(position_secs) || submitted) return false;
    if (!playing || !track_id || *playing != *track_id) {
        last_position_secs.reset();
        return false;
    }
    if (last_position_secs) {
        // A step longer than a tick or two is a seek, not listening.
        const double delta = position_secs - *last_position_secs;
        // From 10.0 to 10.5 adds 0.5; from 10 to 50 adds nothing, yet 50 becomes the base for the
        // next step.
        if (delta > 0 && delta <= 2) listened_secs += delta;
    }
    last_position_secs = position_secs;
    // A 180-second track needs 90, a 600-second one 240.
    if (listened_secs < std::min(duration_secs * 0.5, 240.0)) return false;
    submitted = true;
    return true;
}

}  // namespace vantor
