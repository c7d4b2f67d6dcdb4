#pragma once

#include "player/engine/cells.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace vantor {

inline constexpr std::array<float, eq_band_count> eq_band_hz = {31.25F, 62.5F, 125,  250,  500,
                                                                1000,   2000,  4000, 8000, 16000};

/// The equaliser as the user set it: gains in dB.
struct EqSettings {
    float preamp_db = 0;
    std::array<float, eq_band_count> bands_db{};
    bool enabled = false;

    /// Every gain within -12..+12 dB, and 0 where it was not finite.
    EqSettings clamped() const;
    /// No gain reaches 0.0001 dB.
    bool flat() const;

    friend bool operator==(const EqSettings&, const EqSettings&) = default;
};

/// Stores `settings` in the shared block and then bumps its generation, for the render callback.
void publish_eq(EqShared& shared, const EqSettings& settings);

/// Reads the shared block's values (after its generation).
EqSettings read_eq(const EqShared& shared);

/// One peaking section in transposed direct form II, normalised by a0.
struct EqBand {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    bool active = false;
};

/// The two memory values of every band, for one channel.
using EqMemory = std::array<std::array<float, 2>, eq_band_count>;

/// The equaliser designed for one output rate. Belongs to the render callback.
class DesignedEq {
  public:
    /// Designs the ten bands from `settings` for `rate_hz`; the filters' memory is not touched.
    void design(const EqSettings& settings, std::uint32_t rate_hz);

    /// Whether `apply` changes anything.
    bool engaged() const { return settings_.enabled && !settings_.flat(); }

    float apply(float x, EqMemory& memory) const {
        x *= preamp_factor_;
        for (std::size_t i = 0; i < eq_band_count; ++i) {
            const EqBand& band = bands_[i];
            if (!band.active) continue;
            auto& [z1, z2] = memory[i];
            const float y = band.b0 * x + z1;
            z1 = band.b1 * x - band.a1 * y + z2;
            z2 = band.b2 * x - band.a2 * y;
            x = y;
        }
        return x;
    }

    const std::array<EqBand, eq_band_count>& bands() const { return bands_; }

  private:
    EqSettings settings_;
    float preamp_factor_ = 1;
    std::array<EqBand, eq_band_count> bands_{};
};

}  // namespace vantor
