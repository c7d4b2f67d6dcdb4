#pragma once

#include "base/clock.hpp"

#include <atomic>

namespace vantor::test {

/// A clock that moves only when told to. Safe from any thread.
class ManualClock final : public Clock {
  public:
    Instant now() const override { return Instant{} + std::chrono::hours(1) + elapsed_.load(); }
    WallTime wall() const override { return WallTime{std::chrono::seconds(1'750'000'000)} + elapsed_.load(); }

    void advance(std::chrono::microseconds step) { elapsed_ = elapsed_.load() + step; }

  private:
    std::atomic<std::chrono::microseconds> elapsed_{};
};

}  // namespace vantor::test
