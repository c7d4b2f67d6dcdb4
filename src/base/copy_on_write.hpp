#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace vantor {

/// To be called when a relaxed read of a share count found no other owner: what the caller changes
/// next is ordered after the reads that owners let go of on other threads had done just before.
inline void order_after_released_reads() {
#ifndef __SANITIZE_THREAD__  // which has no fences, and orders by the count's own operations
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
}

/// A value that its copies share until one of them is changed, which copies it first. Copies may be
/// read on any thread; `edit` only on the one thread that owns the copy being changed.
template <class T>
class CopyOnWrite {
  public:
    CopyOnWrite() : value_(std::make_shared<T>()) {}
    CopyOnWrite(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

    /// The value to change in place, copied first while another copy shares it.
    T& edit() {
        if (value_.use_count() != 1) {
            value_ = std::make_shared<T>(std::as_const(*value_));
        } else {
            order_after_released_reads();
        }
        return *value_;
    }

    friend bool operator==(const CopyOnWrite& a, const CopyOnWrite& b) {
        return a.value_ == b.value_ || *a.value_ == *b.value_;
    }

  private:
    std::shared_ptr<T> value_;
};

}  // namespace vantor
