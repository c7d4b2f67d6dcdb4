#pragma once

#include <atomic>
#include <memory>

namespace vantor {

/// Asks long work to stop at its next checkpoint. Copies share one flag; safe from any thread.
class CancelFlag {
  public:
    void cancel() const { flag_->store(true); }
    [[nodiscard]] bool cancelled() const { return flag_->load(); }

    /// Cancels the work that holds a copy, and becomes a fresh flag for the work that follows.
    void cancel_and_renew() {
        cancel();
        *this = CancelFlag();
    }

  private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vantor
