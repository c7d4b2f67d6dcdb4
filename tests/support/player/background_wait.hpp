#pragma once

#include "player/engine/background.hpp"

#include <chrono>

namespace vantor::test {

/// Waits, as it goes, for the engine's short-lived threads (prefetch, download, waveform), so that
/// none outlives the objects of a test and runs into a process that is ending. The first member of
/// a fixture that makes an engine of its own, so that it goes last.
struct BackgroundThreadsWait {
    BackgroundThreadsWait() = default;
    ~BackgroundThreadsWait() { wait_for_background_threads(std::chrono::seconds(10)); }
    BackgroundThreadsWait(const BackgroundThreadsWait&) = delete;
    BackgroundThreadsWait& operator=(const BackgroundThreadsWait&) = delete;
};

}  // namespace vantor::test
