/*
 * Holds the settings in memory and lets the rest of the app change, save and watch them. Most
 * setters check or limit their input and pass a small edit to update_prefs, which applies it, arms
 * the delayed save and emits prefs_changed with a mask of what differs. The saver later signals
 * that a save is due, and the settings as they stand at that moment are written. Adopting an
 * output device goes around this path: it saves directly and emits an empty mask.
 */
#include "app/preferences.hpp"

#include "app/eq_presets.hpp"
#include "app/prefs_change.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {

namespace {

// Needs an enum whose values run from 0 to last without gaps. The setters pass the current value
// as fallback, so a number out of range, such as -1, leaves the setting as it was.
template <class Enum>
Enum enum_from(int value, Enum fallback, Enum last) {
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<Enum>(value) : fallback;
}

}  // namespace

// The finite check has to come first, since clamp would pass NaN through. So 20 becomes 12, while
// NaN and both infinities become 0.
float normalised_eq_db(float value_db) {
    return std::isfinite(value_db) ? std::clamp(value_db, -12.0F, 12.0F) : 0.0F;
}

// A step of 0 is the reset, not a no-op. The sum is made in int, so it can't wrap in 8 bits before
// it is limited: 5 plus 3 with a high of 6 gives 6.
std::int8_t stepped_db(std::int8_t value, int steps, int low, int high) {
    if (steps == 0) return 0;
    return static_cast<std::int8_t>(std::clamp(static_cast<int>(value) + steps, low, high));
}

Preferences::Preferences(Prefs prefs, Saver& saver, Notices& notices, QObject* parent)
    : QObject(parent), prefs_(std::move(prefs)), saver_(saver), notices_(notices) {
    // Both handlers read prefs_ when the signal arrives, so several edits made before a save is
    // due end in one write of the latest state.
    connect(&saver_, &Saver::prefs_save_due, this, [this] { saver_.save_prefs(prefs_); });
    connect(&saver_, &Saver::quit_prefs_wanted, this, [this] { saver_.write_prefs_now(prefs_); });
}

void Preferences::persist_prefs() {
    saver_.save_prefs(prefs_);
}

void Preferences::write_prefs_now() {
    saver_.write_prefs_now(prefs_);
}

void Preferences::adopt_output_device(std::optional<std::string> device) {
    prefs_.output_device = std::move(device);
    persist_prefs();
    emit prefs_changed(0);
}

// The copy is needed to work out the mask after the edit. The edit runs before this returns, so
// callers may capture locals by reference. Even an edit that changes nothing arms the save and
// emits.
void Preferences::update_prefs(const Edit& edit) {
    const Prefs before = prefs_;
    edit(prefs_);
    const std::uint64_t effects = change_mask(before, prefs_);
    saver_.arm(Debounced::Prefs);
    emit prefs_changed(effects);
}

// Choosing a scheme by hand also clears flip_back, so the next flip isn't steered by the scheme
// remembered from an earlier one.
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

// Both schemes are worked out before the edit overwrites them. The one being left is stored in
// flip_back, which the next flip takes into account.
int Preferences::flip_polarity() {
    const ColorScheme from = prefs_.scheme;
    const ColorScheme to = flipped_scheme(from, prefs_.flip_back);
    update_prefs([&](Prefs& prefs) {
        prefs.flip_back = from;
        prefs.scheme = to;
    });
    return static_cast<int>(to);
}

// Kind 0 sets the preamp and ignores index; any other kind sets the band at index. With switch_on,
// a gain of at least 0.05 dB either way turns the equalizer on: -0.1 does, 0.04 doesn't. It never
// turns it off.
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

// Sets the gains to 0 but leaves the equalizer's switch as it is.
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
        prefs.eq.preamp_db = preset.preamp_db;
        prefs.eq.bands_db = preset.bands_db;
        prefs.eq.enabled = true;
    });
    notices_.show_toast(fmt::format("EQ: {}", preset.name));
}

void Preferences::set_output_device(const QString& name) {
    std::optional<std::string> device;
    // An empty name stands for the system default and is stored as no device at all.
    if (!name.isEmpty()) device = name.toStdString();
    update_prefs([&](Prefs& prefs) { prefs.output_device = device; });
    notices_.show_toast(device ? fmt::format("Output: {}", *device) : std::string("Output: System Default"));
}

void Preferences::step_rg_preamp(int steps) {
    update_prefs([&](Prefs& prefs) { prefs.rg_preamp_db = stepped_db(prefs.rg_preamp_db, steps, -6, 6); });
}

void Preferences::step_rg_fallback(int steps) {
    update_prefs(
        [&](Prefs& prefs) { prefs.rg_fallback_db = stepped_db(prefs.rg_fallback_db, steps, -12, 0); });
}

void Preferences::set_queue_end(int mode) {
    const auto chosen = enum_from(mode, prefs_.queue_end, QueueEnd::PlaySimilar);
    update_prefs([&](Prefs& prefs) { prefs.queue_end = chosen; });
}

void Preferences::set_seek_step(int seconds) {
    // Accepts 1 to 65535, which fits the 16-bit field. Anything else is dropped without a save or
    // a signal.
    if (seconds <= 0 || seconds > UINT16_MAX) return;
    update_prefs([&](Prefs& prefs) { prefs.seek_step_secs = static_cast<std::uint16_t>(seconds); });
}

void Preferences::set_preview_start(int percent) {
    if (percent <= 0 || percent >= 100) return;
    update_prefs([&](Prefs& prefs) { prefs.preview_start_pct = static_cast<std::uint8_t>(percent); });
}

void Preferences::set_startup_page(int page) {
    const auto chosen = enum_from(page, prefs_.startup_page, StartupPage::Favourites);
    update_prefs([&](Prefs& prefs) { prefs.startup_page = chosen; });
}

void Preferences::set_default_view_mode(int mode) {
    const auto chosen = enum_from(mode, prefs_.default_view_mode, ViewMode::Split);
    update_prefs([&](Prefs& prefs) { prefs.default_view_mode = chosen; });
}

void Preferences::toggle_prefetch() {
    update_prefs([](Prefs& prefs) { prefs.prefetch_enabled = !prefs.prefetch_enabled; });
}

void Preferences::toggle_catno() {
    update_prefs([](Prefs& prefs) { prefs.show_catno = !prefs.show_catno; });
}

void Preferences::toggle_dynamic_accent() {
    update_prefs([](Prefs& prefs) { prefs.sleeve_ink = !prefs.sleeve_ink; });
}

void Preferences::toggle_scrobble() {
    update_prefs([](Prefs& prefs) { prefs.scrobble_enabled = !prefs.scrobble_enabled; });
}

void Preferences::toggle_menubar() {
    update_prefs([](Prefs& prefs) { prefs.menubar_enabled = !prefs.menubar_enabled; });
}

// A negative value clears the custom accent. Otherwise the low 24 bits are kept, so 0x1FF8800 is
// stored as 0xFF8800. An unchanged accent returns early, with no save and no signal.
void Preferences::set_custom_accent(int rgb) {
    std::optional<std::uint32_t> accent;
    if (rgb >= 0) accent = static_cast<std::uint32_t>(rgb) & 0xFFFFFFU;
    if (accent == prefs_.custom_accent) return;
    update_prefs([&](Prefs& prefs) { prefs.custom_accent = accent; });
}

void Preferences::reset_defaults() {
    // Replaces the whole struct, output device and accent included, and goes through update_prefs
    // so that listeners get a mask of what differed from the defaults.
    update_prefs([](Prefs& prefs) { prefs = Prefs{}; });
    notices_.show_toast("Settings reset to defaults");
}

}  // namespace vantor
