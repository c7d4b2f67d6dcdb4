/*
 * Clamps or replaces out-of-range settings before they reach the shared cells.
 */
#include "player/engine/cells.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

float within(float value, float low, float high, float otherwise) {
    // Tested first because `std::clamp` lets NaN through; infinity gives `otherwise` too, so an
    // infinite speed becomes 1, not 1.16.
    return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
}

}  // namespace

void store_volume(EngineCells& cells, float volume) {
    cells.volume.store(std::isnan(volume) ? 1.0F : std::clamp(volume, 0.0F, 1.0F));
}

void store_speed(EngineCells& cells, float speed) {
    cells.speed.store(within(speed, 0.84F, 1.16F, 1.0F));
}

void store_replay_gain(EngineCells& cells, std::uint8_t mode, float preamp_db, float fallback_db) {
    // Three separate stores: a reader may briefly pair the new mode with the old preamp.
    cells.replay_gain_mode.store(mode);
    cells.replay_gain_preamp_db.store(within(preamp_db, -6.0F, 6.0F, 0.0F));
    cells.replay_gain_fallback_db.store(within(fallback_db, -12.0F, 0.0F, 0.0F));
}

}  // namespace vantor
