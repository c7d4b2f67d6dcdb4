/*
 * Reads time from the standard library's clocks through one shared, stateless object.
 */
#include "base/clock.hpp"

namespace vantor {
namespace {

class SystemClock final : public Clock {
  public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
    WallTime wall() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

const Clock& system_clock() {
    // Built on the first call, thread-safely, so other statics' initialisers may use it.
    static const SystemClock clock;
    return clock;
}

}  // namespace vantor
