/*
 * Turns call outcomes into changes of state and spaces out the probes while the server is gone.
 */
#include "app/server_reach.hpp"

namespace vantor {

ServerReach::Change ServerReach::note(bool reached) {
    if (reached == !gone_) return Change::None;
    gone_ = !reached;
    next_probe_.reset();
    return gone_ ? Change::Lost : Change::Back;
}

bool ServerReach::probe_due(Instant now) {
    if (!gone_) return false;
    // The first look only sets the time, 20 seconds ahead.
    if (!next_probe_) {
        next_probe_ = now + probe_interval;
        return false;
    }
    if (now < *next_probe_) return false;
    next_probe_ = now + probe_interval;
    return true;
}

}  // namespace vantor
