#include "app/preferences.hpp"

#include "app/prefs_change.hpp"

namespace vantor {

namespace {

template <class Enum>
Enum enum_from(int value, Enum fallback, Enum last) {
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<Enum>(value) : fallback;
}

}  // namespace

Preferences::Preferences(Prefs prefs, Saver& saver, QObject* parent)
    : QObject(parent), prefs_(std::move(prefs)), saver_(saver) {}

void Preferences::update_prefs(const Edit& edit) {
    const Prefs before = prefs_;
    edit(prefs_);
    const std::uint64_t effects = change_mask(before, prefs_);
    saver_.arm(Debounced::Prefs);
    emit prefs_changed(effects);
}

void Preferences::set_scheme(int scheme) {
    const auto chosen = enum_from(scheme, prefs_.scheme, ColorScheme::SolarizedLight);
    update_prefs([&](Prefs& prefs) {
        prefs.scheme = chosen;
        prefs.flip_back.reset();
    });
}

void Preferences::set_dynamic_accent(bool on) {
    update_prefs([&](Prefs& prefs) { prefs.sleeve_ink = on; });
}

void Preferences::set_replay_gain_mode(int mode) {
    const auto chosen = enum_from(mode, prefs_.replay_gain, ReplayGainMode::Track);
    update_prefs([&](Prefs& prefs) { prefs.replay_gain = chosen; });
}

void Preferences::set_density(int density) {
    const auto chosen = enum_from(density, prefs_.density, Density::Spacious);
    update_prefs([&](Prefs& prefs) { prefs.density = chosen; });
}

int Preferences::flip_polarity() {
    const ColorScheme from = prefs_.scheme;
    const ColorScheme to = flipped_scheme(from, prefs_.flip_back);
    update_prefs([&](Prefs& prefs) {
        prefs.flip_back = from;
        prefs.scheme = to;
    });
    return static_cast<int>(to);
}

}  // namespace vantor
