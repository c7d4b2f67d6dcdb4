#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace vantor {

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
#ifndef __SANITIZE_THREAD__  // which has no fences, and orders by the count's own operations
            // The count is read relaxed: a copy let go of on another thread may have read the
            // value just before, and its reads must be done before this changes it.
            std::atomic_thread_fence(std::memory_order_acquire);
#endif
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
