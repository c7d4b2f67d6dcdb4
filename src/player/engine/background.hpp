#pragma once

#include "base/result.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace vantor {

/// Starts `work` on a detached thread named `name` (at most 15 characters). Nothing joins it; the
/// engine's short-lived threads (prefetch, download, waveform) all start here so that a quitting
/// program or a test can wait for them to finish.
[[nodiscard]] Result<void> spawn_detached(std::string name, std::function<void()> work);

/// Waits until every thread started by `spawn_detached` has finished, at most `limit`. True when none runs.
bool wait_for_background_threads(std::chrono::milliseconds limit);

}  // namespace vantor
