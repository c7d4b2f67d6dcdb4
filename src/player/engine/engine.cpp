/*
 * Runs the audio worker on its own thread and ends that thread with the handle; both sides work on
 * the same links.
 */
#include "player/engine/engine.hpp"

#include "base/log.hpp"

#include <pthread.h>

#include <cstdlib>
#include <system_error>

namespace vantor {

EngineHandle::EngineHandle(std::shared_ptr<AudioBackend> backend, std::chrono::milliseconds stall_timeout)
    : links_{
          .commands = std::make_shared<Channel<EngineCommand>>(),
          .events = std::make_shared<Channel<EngineEvent>>(),
          .status = std::make_shared<StatusBoard>(),
          .cells = std::make_shared<EngineCells>(),
          .backend = std::move(backend),
          .stall_timeout = stall_timeout,
      } {
    // A program without its audio worker has no reason to run: the thread's failure ends it.
    try {
        // The capture copies the links, so the worker holds its own share of them instead of
        // reaching back into the handle.
        worker_ = std::thread([links = links_] {
            pthread_setname_np(pthread_self(), "vantor-audio");
            AudioWorker(links).run();
        });
    } catch (const std::system_error& error) {
        log_error("spawn audio worker: {}", error.what());
        std::abort();
    }
}

EngineHandle::~EngineHandle() {
    // Must come before the join, which blocks until the worker's run() has returned.
    links_.commands->close();
    worker_.join();
}

}  // namespace vantor
