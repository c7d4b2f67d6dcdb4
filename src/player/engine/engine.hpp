#pragma once

#include "player/engine/audio_worker.hpp"

#include <thread>

namespace vantor {

/// The view's side of the engine: commands out, status and events back, and the shared cells.
/// Starts the worker thread "vantor-audio" and, when dropped, closes its commands and waits for
/// it to let go of the track, the prefetch and the output. Used from one thread.
class EngineHandle {
  public:
    explicit EngineHandle(std::shared_ptr<AudioBackend> backend,
                          std::chrono::milliseconds stall_timeout = std::chrono::seconds(5));
    ~EngineHandle();
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    /// Dropped silently once the worker is gone.
    void send(EngineCommand command) { links_.commands->send(std::move(command)); }
    void prefetch(std::vector<PlaySource> following) { send(command::Prefetch{std::move(following)}); }

    PlaybackStatus status() const { return links_.status->read(); }

    /// The next waiting event, without blocking.
    std::optional<EngineEvent> next_event() { return links_.events->try_receive(); }

    EngineCells& cells() { return *links_.cells; }

  private:
    WorkerLinks links_;
    std::thread worker_;
};

}  // namespace vantor
