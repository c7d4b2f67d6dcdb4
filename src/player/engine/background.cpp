/*
 * Counts detached threads in and out under one mutex, so that a caller can wait, up to a limit,
 * until none is left.
 */
#include "player/engine/background.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vantor {
namespace {

struct Census {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

Census& census() {
    // Never destroyed: a detached thread may still leave after the program's statics are gone.
    static auto* instance = new Census();
    return *instance;
}

}  // namespace

Result<void> spawn_detached(std::string name, std::function<void()> work) {
    Census& c = census();
    {
        const std::lock_guard lock(c.mutex);
        // Counted before the thread exists, so that a wait begun right after this call can't miss
        // it.
        ++c.running;
    }
    try {
        std::thread([name = std::move(name), work = std::move(work), &c]() mutable {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            work();
            // Destroys what `work` captured before the count drops, so that a finished wait covers
            // those destructors too.
            work = nullptr;
            const std::lock_guard lock(c.mutex);
            if (--c.running == 0) c.idle.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        // No thread started, so its count is taken back; otherwise later waits would run to their
        // limit.
        const std::lock_guard lock(c.mutex);
        if (--c.running == 0) c.idle.notify_all();
        return fail("{}", error.what());
    }
    return {};
}

bool wait_for_background_threads(std::chrono::milliseconds limit) {
    Census& c = census();
    std::unique_lock lock(c.mutex);
    return c.idle.wait_for(lock, limit, [&] { return c.running == 0; });
}

}  // namespace vantor
