#pragma once

#include <QThreadPool>

#include <functional>

namespace vantor {

/// Runs blocking work off the main thread on a pool of its own. Work that needs an answer on the
/// main thread posts it there itself. The destructor waits for every task that was started.
class TaskRunner {
  public:
    explicit TaskRunner(int threads);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    /// Safe from any thread.
    void run(std::function<void()> work);

    /// Returns once every task started so far has ended.
    void wait_for_idle();

  private:
    QThreadPool pool_;
};

}  // namespace vantor
