#include "app/preferences.hpp"

#include "app/eq_presets.hpp"
#include "app/prefs_change.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {

namespace {

template <class Enum>
Enum enum_from(int value, Enum fallback, Enum last) {
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<Enum>(value) : fallback;
}

}  // namespace

float normalised_eq_db(float value_db) {
    return std::isfinite(value_db) ? std::clamp(value_db, -12.0F, 12.0F) : 0.0F;
}

Preferences::Preferences(Prefs prefs, Saver& saver, Notices& notices, QObject* parent)
    : QObject(parent), prefs_(std::move(prefs)), saver_(saver), notices_(notices) {
    connect(&saver_, &Saver::prefs_save_due, this, [this] { saver_.save_prefs(prefs_); });
    connect(&saver_, &Saver::quit_prefs_wanted, this, [this] { saver_.write_prefs_now(prefs_); });
}

void Preferences::persist_prefs() {
    saver_.save_prefs(prefs_);
}

void Preferences::adopt_output_device(std::optional<std::string> device) {
    prefs_.output_device = std::move(device);
    persist_prefs();
    emit prefs_changed(0);
}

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

void Preferences::set_eq_value(int kind, int index, bool switch_on, float value_db) {
    const float value = normalised_eq_db(value_db);
    update_prefs([&](Prefs& prefs) {
        float* gain = nullptr;
        if (kind == 0) {
            gain = &prefs.eq.preamp_db;
        } else if (index >= 0 && static_cast<std::size_t>(index) < prefs.eq.bands_db.size()) {
            gain = &prefs.eq.bands_db[static_cast<std::size_t>(index)];
        }
        // A band that doesn't exist changes nothing, not even the switch.
        if (gain == nullptr) return;
        *gain = value;
        if (switch_on && std::abs(value) >= 0.05F) prefs.eq.enabled = true;
    });
}

void Preferences::toggle_eq() {
    const bool was_on = prefs_.eq.enabled;
    update_prefs([](Prefs& prefs) { prefs.eq.enabled = !prefs.eq.enabled; });
    notices_.show_toast(was_on ? "Equalizer bypassed" : "Equalizer ON");
}

void Preferences::reset_eq_flat() {
    update_prefs([](Prefs& prefs) {
        prefs.eq.preamp_db = 0;
        prefs.eq.bands_db.fill(0);
    });
    notices_.show_toast("EQ reset to Flat");
}

void Preferences::apply_eq_preset(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= eq_presets.size()) return;
    const EqPreset& preset = eq_presets[static_cast<std::size_t>(index)];
    update_prefs([&](Prefs& prefs) {
        prefs.eq.preamp_db = 0;
        prefs.eq.bands_db = preset.bands_db;
        prefs.eq.enabled = true;
    });
    notices_.show_toast(fmt::format("EQ: {}", preset.name));
}

}  // namespace vantor
