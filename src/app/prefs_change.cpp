/*
 * Compares two states of the preferences to tell which parts of the program must react, and picks
 * the scheme for a dark/light flip. Both are pure functions of their arguments; storing the result
 * and remembering where a flip came from is left to the caller.
 */
#include "app/prefs_change.hpp"

#include <algorithm>
#include <ranges>

namespace vantor {

namespace {

bool eq_differs(const EqSettings& a, const EqSettings& b) {
    const auto differ = [](float x, float y) { return !(x == y); };
    return a.enabled != b.enabled || differ(a.preamp_db, b.preamp_db) ||
           std::ranges::any_of(std::views::iota(std::size_t{0}, a.bands_db.size()),
                               [&](std::size_t i) { return differ(a.bands_db[i], b.bands_db[i]); });
}

// Several dark schemes share one light partner, so this alone doesn't lead back: Nord gives
// PlainLight, and PlainLight gives PlainDark.
ColorScheme counterpart(ColorScheme scheme) {
    switch (scheme) {
        case ColorScheme::PlainDark:
        case ColorScheme::Monokai:
        case ColorScheme::Dracula:
        case ColorScheme::Nord: return ColorScheme::PlainLight;
        case ColorScheme::GruvboxDark: return ColorScheme::GruvboxLight;
        case ColorScheme::SolarizedDark: return ColorScheme::SolarizedLight;
        case ColorScheme::PlainLight: return ColorScheme::PlainDark;
        case ColorScheme::GruvboxLight: return ColorScheme::GruvboxDark;
        case ColorScheme::SolarizedLight: return ColorScheme::SolarizedDark;
    }
    return ColorScheme::PlainDark;
}

}  // namespace

// A result of 0 doesn't mean that the two are equal: density, `show_catno` or the seek step, for
// example, set no bit.
std::uint64_t change_mask(const Prefs& before, const Prefs& after) {
    std::uint64_t mask = 0;
    if (before.replay_gain != after.replay_gain || before.rg_preamp_db != after.rg_preamp_db ||
        before.rg_fallback_db != after.rg_fallback_db) {
        mask |= prefs_effect::replay_gain;
    }
    if (eq_differs(before.eq, after.eq)) mask |= prefs_effect::equaliser;
    if (before.output_device != after.output_device) mask |= prefs_effect::output_device;
    if (before.prefetch_enabled != after.prefetch_enabled) mask |= prefs_effect::prefetch;
    if (before.menubar_enabled != after.menubar_enabled) mask |= prefs_effect::menu_bar;
    if (before.scheme != after.scheme || before.custom_accent != after.custom_accent ||
        before.sleeve_ink != after.sleeve_ink) {
        mask |= prefs_effect::theme;
    }
    return mask;
}

ColorScheme flipped_scheme(ColorScheme scheme, std::optional<ColorScheme> flip_back) {
    // A remembered scheme on the same side is ignored, or the flip wouldn't change sides. From
    // PlainLight with Nord remembered the result is Nord; from Dracula with Nord it is PlainLight.
    if (flip_back && is_dark(*flip_back) != is_dark(scheme)) return *flip_back;
    return counterpart(scheme);
}

}  // namespace vantor
