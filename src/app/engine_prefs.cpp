/*
 * Passes on just the settings whose bits are set in `effects`, so an unrelated preference change
 * leaves the engine alone. Gain and equaliser go into shared cells, while the output device
 * travels as a command.
 */
#include "app/engine_prefs.hpp"

#include "app/prefs_change.hpp"

namespace vantor {

void apply_engine_prefs(EngineCells& cells, const std::function<void(EngineCommand)>& send,
                        const Prefs& prefs, std::uint64_t effects) {
    if ((effects & prefs_effect::replay_gain) != 0) {
        store_replay_gain(cells, static_cast<std::uint8_t>(prefs.replay_gain), prefs.rg_preamp_db,
                          prefs.rg_fallback_db);
    }
    if ((effects & prefs_effect::equaliser) != 0) publish_eq(cells.eq, prefs.eq);
    if ((effects & prefs_effect::output_device) != 0) send(command::SetOutputDevice{prefs.output_device});
}

}  // namespace vantor
