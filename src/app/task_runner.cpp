/*
 * Passes tasks to a private `QThreadPool`, which queues those beyond its thread limit until a
 * thread frees up.
 */
#include "app/task_runner.hpp"

namespace vantor {

TaskRunner::TaskRunner(int threads) {
    pool_.setMaxThreadCount(threads);
}

TaskRunner::~TaskRunner() {
    pool_.waitForDone();
}

void TaskRunner::run(std::function<void()> work) {
    pool_.start(std::move(work));
}

void TaskRunner::wait_for_idle() {
    pool_.waitForDone();
}

}  // namespace vantor
