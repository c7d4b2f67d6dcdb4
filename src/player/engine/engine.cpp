#include "player/engine/engine.hpp"

#include <pthread.h>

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
    worker_ = std::thread([links = links_] {
        pthread_setname_np(pthread_self(), "vantor-audio");
        AudioWorker(links).run();
    });
}

EngineHandle::~EngineHandle() {
    links_.commands->close();
    worker_.join();
}

}  // namespace vantor
