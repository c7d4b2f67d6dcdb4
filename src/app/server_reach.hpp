#pragma once

#include "base/clock.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace vantor {

/// Whether the signed-in server answers, as the calls made while music plays find out: a call that
/// can't reach it marks it gone, and the first that reaches it again marks it back. While it is
/// gone, a probe is due every `probe_interval` from the first look after the loss, so that its
/// return is noticed without a play.
/// Pure; main thread only.
class ServerReach {
  public:
    static constexpr std::chrono::seconds probe_interval{20};

    enum class Change : std::uint8_t { None, Lost, Back };

    /// The outcome of one call: `reached` when the server answered at all, refusals included.
    Change note(bool reached);

    bool gone() const { return gone_; }

    /// While gone: true once per `probe_interval`.
    bool probe_due(Instant now);

  private:
    bool gone_ = false;
    std::optional<Instant> next_probe_;
};

}  // namespace vantor
