#pragma once

#include <chrono>
#include <cstdint>

namespace vantor {

using Instant = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;
using Seconds = std::chrono::duration<double>;

/// Where time comes from, so that a test can move it. Safe from any thread.
class Clock {
  public:
    virtual ~Clock() = default;

    /// For intervals; never goes back.
    virtual Instant now() const = 0;
    virtual WallTime wall() const = 0;

    std::int64_t unix_secs() const { return since_epoch<std::chrono::seconds>(); }
    std::int64_t unix_ms() const { return since_epoch<std::chrono::milliseconds>(); }
    std::int64_t unix_ns() const { return since_epoch<std::chrono::nanoseconds>(); }

  private:
    template <class Unit>
    std::int64_t since_epoch() const {
        return std::chrono::duration_cast<Unit>(wall().time_since_epoch()).count();
    }
};

/// The machine's own time.
const Clock& system_clock();

}  // namespace vantor
