#pragma once

#include "base/cancel.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vantor {

/// What keeps the saves of one file in order: the newest request wins, and two writes of the
/// file never overlap. Shared by the main thread and every task that saves the file.
class SaveSlot {
  public:
    /// On the main thread: a new save is wanted; every earlier one that has not begun writing
    /// becomes void.
    std::uint64_t request() { return generation_.fetch_add(1) + 1; }

    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    /// Runs `write` when `generation` is still the newest request and `cancel` (when given) is
    /// lowered, checking both again once the file's lock is held. True when it wrote.
    template <class Write>
    bool write_if_current(std::uint64_t generation, const std::optional<CancelFlag>& cancel, Write&& write) {
        const auto current = [&] {
            return !(cancel && cancel->cancelled()) && this->generation() == generation;
        };
        if (!current()) return false;
        const std::scoped_lock held(lock_);
        if (!current()) return false;
        write();
        return true;
    }

  private:
    std::atomic<std::uint64_t> generation_{0};
    std::mutex lock_;
};

}  // namespace vantor
