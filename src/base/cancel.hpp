#pragma once

#include <atomic>
#include <cstddef>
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

/// Whether `stop`, when there is one, is set, looked at on every 4,096th `step` of a loop only: cheap
/// enough for a loop over each track.
inline bool stopped_at(const CancelFlag* stop, std::size_t step) {
    return stop != nullptr && step % 4096 == 0 && stop->cancelled();
}

}  // namespace vantor
