/*
 * Carries the equaliser's settings to the render callback through a shared block and turns them
 * into filter coefficients. `publish_eq` clamps and stores them, `read_eq` copies them out, and
 * `design` computes what `apply` then runs on each sample.
 */
#include "player/dsp/equalizer.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

float clamp_db(float value) {
    // Infinity becomes 0 here, not 12, since the finite test comes before the clamp.
    return std::isfinite(value) ? std::clamp(value, -12.0F, 12.0F) : 0.0F;
}

}  // namespace

EqSettings EqSettings::clamped() const {
    EqSettings out = *this;
    out.preamp_db = clamp_db(preamp_db);
    for (float& band : out.bands_db) band = clamp_db(band);
    return out;
}

bool EqSettings::flat() const {
    const auto tiny = [](float db) { return std::abs(db) < 0.0001F; };
    return tiny(preamp_db) && std::all_of(bands_db.begin(), bands_db.end(), tiny);
}

void publish_eq(EqShared& shared, const EqSettings& settings) {
    const EqSettings values = settings.clamped();
    for (std::size_t i = 0; i < eq_band_count; ++i) shared.bands_db[i].store(values.bands_db[i]);
    shared.preamp_db.store(values.preamp_db);
    shared.enabled.store(values.enabled, std::memory_order_relaxed);
    // Last, so that a reader who catches the values half stored sees the generation move
    // afterwards and can read again.
    shared.generation.fetch_add(1, std::memory_order_seq_cst);
}

EqSettings read_eq(const EqShared& shared) {
    EqSettings out;
    for (std::size_t i = 0; i < eq_band_count; ++i) out.bands_db[i] = shared.bands_db[i].load();
    out.preamp_db = shared.preamp_db.load();
    out.enabled = shared.enabled.load(std::memory_order_relaxed);
    return out;
}

void DesignedEq::design(const EqSettings& settings, std::uint32_t rate_hz) {
    settings_ = settings.clamped();
    preamp_factor_ = std::pow(10.0F, settings_.preamp_db / 20.0F);
    if (!std::isfinite(preamp_factor_)) preamp_factor_ = 1;

    const auto fs = static_cast<float>(rate_hz);
    for (std::size_t i = 0; i < eq_band_count; ++i) {
        EqBand& band = bands_[i];
        // Back to inactive first, so a band skipped below keeps no coefficients from an earlier
        // design.
        band = EqBand{};
        const float gain = settings_.bands_db[i];
        const float centre = eq_band_hz[i];
        // Bands too near half the rate are left out: at 32000 Hz the limit is 15680, so the 16000
        // Hz band drops.
        if (rate_hz == 0 || std::abs(gain) < 0.0001F || centre >= 0.98F * fs / 2) continue;

        // The square root of the band's gain, as the peak reaches a * a: +12 dB gives about 1.995,
        // and so 3.98 at the centre.
        const float a = std::pow(10.0F, gain / 40.0F);
        const float w0 = 6.2831855F * centre / fs;
        const float alpha = std::sin(w0) / 2.828427F;
        const float a0 = 1 + alpha / a;
        if (!std::isfinite(a0) || a0 == 0.0F) continue;
        const float cos_w0 = std::cos(w0);
        band = EqBand{
            .b0 = (1 + alpha * a) / a0,
            .b1 = (-2 * cos_w0) / a0,
            .b2 = (1 - alpha * a) / a0,
            .a1 = (-2 * cos_w0) / a0,
            .a2 = (1 - alpha / a) / a0,
            .active = true,
        };
    }
}

}  // namespace vantor
