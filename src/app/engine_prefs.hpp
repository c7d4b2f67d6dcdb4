#pragma once

#include "app/prefs.hpp"
#include "player/engine/commands.hpp"

#include <functional>

namespace vantor {

/// Carries the sound-shaping part of a preference change to the engine: the ReplayGain cells, the
/// equaliser block (published once, after all its values) and the output device. Out-of-range and
/// non-finite values are limited on the way and stay as they are in `prefs`. Prefetch needs the
/// queue and is its owner's to send.
void apply_engine_prefs(EngineCells& cells, const std::function<void(EngineCommand)>& send,
                        const Prefs& prefs, std::uint64_t effects);

}  // namespace vantor
