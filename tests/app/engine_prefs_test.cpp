/*
 * Checks how changed preferences reach the engine: levels go into shared cells, clamped on the
 * way, and the output device goes out as a command. The change mask decides which of them are
 * touched.
 */
#include "app/engine_prefs.hpp"

#include "app/prefs_change.hpp"
#include "player/dsp/equalizer.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor {
namespace {

TEST(EnginePrefs, OnlyWhatChangedReachesTheEngineAndWithinItsRanges) {
    EngineCells cells;
    std::vector<EngineCommand> sent;
    const auto send = [&](EngineCommand command) { sent.push_back(std::move(command)); };

    Prefs prefs;
    prefs.rg_preamp_db = 10;
    prefs.rg_fallback_db = -20;
    prefs.eq.bands_db[0] = 15;
    prefs.eq.bands_db[1] = std::nanf("");
    prefs.output_device = "USB DAC";
    // The device did change, but its bit is masked out, so no command may be sent.
    apply_engine_prefs(cells, send, prefs, change_mask(Prefs{}, prefs) & ~prefs_effect::output_device);
    // 10 is clamped to 6, -20 to -12 and the band's 15 to 12; the NaN band becomes 0.
    EXPECT_EQ(cells.replay_gain_preamp_db.load(), 6.0F);
    EXPECT_EQ(cells.replay_gain_fallback_db.load(), -12.0F);
    const EqSettings heard = read_eq(cells.eq);
    EXPECT_EQ(heard.bands_db[0], 12.0F);
    EXPECT_EQ(heard.bands_db[1], 0.0F);
    EXPECT_EQ(cells.eq.generation.load(), 1U);
    EXPECT_TRUE(sent.empty());
    // Clamping applies to the engine's copy only; the stored preference keeps its value.
    EXPECT_EQ(prefs.rg_preamp_db, 10);

    Prefs system_default = prefs;
    system_default.output_device.reset();
    apply_engine_prefs(cells, send, system_default, change_mask(prefs, system_default));
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(std::get<command::SetOutputDevice>(sent[0]).name, std::nullopt);
    // NaN never equals itself, so comparing two equal equalizer settings still reports a change.
    EXPECT_EQ(cells.eq.generation.load(), 2U) << "the NaN band counts as a change every time";
}

}  // namespace
}  // namespace vantor
