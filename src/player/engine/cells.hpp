#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

namespace vantor {

/// A 32-bit float that one thread writes and another reads without a lock.
class AtomicF32 {
  public:
    explicit AtomicF32(float initial = 0.0F) : bits_(std::bit_cast<std::uint32_t>(initial)) {}

    float load(std::memory_order order = std::memory_order_relaxed) const {
        return std::bit_cast<float>(bits_.load(order));
    }
    void store(float value, std::memory_order order = std::memory_order_relaxed) {
        bits_.store(std::bit_cast<std::uint32_t>(value), order);
    }

  private:
    std::atomic<std::uint32_t> bits_;
};

inline constexpr std::size_t eq_band_count = 10;

/// The equaliser settings shared with the render callback. The view stores the values, then bumps
/// `generation` (sequentially consistent); the callback redesigns when it sees a new generation.
/// The worker bumps `reset_count` on every play, which clears the filters' memory.
struct EqShared {
    std::array<AtomicF32, eq_band_count> bands_db;
    AtomicF32 preamp_db;
    std::atomic<bool> enabled{false};
    std::atomic<std::uint64_t> generation{0};
    std::atomic<std::uint64_t> reset_count{0};
};

/// The last 96 stereo points the listener heard, and the smoothed left/right correlation.
struct ScopeShared {
    static constexpr std::size_t point_count = 96;

    /// (left as i16 << 16) | (right as i16 & 0xffff).
    std::array<std::atomic<std::uint32_t>, point_count> points{};
    /// Point i was written at `written` modulo `point_count`.
    std::atomic<std::uint64_t> written{0};
    AtomicF32 correlation{1.0F};

    void clear() {
        for (auto& point : points) point.store(0, std::memory_order_relaxed);
        correlation.store(1.0F);
    }
};

enum class ReplayGainMode : std::uint8_t { Off = 0, Album = 1, Track = 2 };

/// Every value that the view, the worker and the render callback share. Each is read and written
/// with single atomic operations; the render callback never locks.
struct EngineCells {
    /// Linear, 0 to 1.
    AtomicF32 volume{1.0F};
    /// 0.84 to 1.16.
    AtomicF32 speed{1.0F};
    /// 0 Off, 1 Album, 2 Track; any other value acts as Album.
    std::atomic<std::uint8_t> replay_gain_mode{1};
    AtomicF32 replay_gain_preamp_db{0.0F};
    AtomicF32 replay_gain_fallback_db{0.0F};
    EqShared eq;
    AtomicF32 level_left{0.0F};
    AtomicF32 level_right{0.0F};
    ScopeShared scope;
};

/// The view's writes, kept within the cells' ranges: volume 0..1 (not a number: 1), speed
/// 0.84..1.16 (not finite: 1), ReplayGain preamp -6..+6 dB and fallback -12..0 dB (not finite: 0).
void store_volume(EngineCells& cells, float volume);
void store_speed(EngineCells& cells, float speed);
void store_replay_gain(EngineCells& cells, std::uint8_t mode, float preamp_db, float fallback_db);

}  // namespace vantor
