#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace vantor {

/// An unbounded queue between threads, ordered per sender. Once closed, sends are dropped and
/// receivers learn it when the queue is empty. Safe from any thread.
template <class T>
class Channel {
  public:
    /// False when the channel is closed and `value` was dropped.
    bool send(T value) {
        {
            const std::lock_guard lock(mutex_);
            if (closed_) return false;
            items_.push_back(std::move(value));
        }
        ready_.notify_one();
        return true;
    }

    std::optional<T> try_receive() {
        const std::lock_guard lock(mutex_);
        return pop_locked();
    }

    /// Waits until a value arrives, the deadline passes or the channel closes.
    std::optional<T> receive_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        ready_.wait_until(lock, deadline, [&] { return !items_.empty() || closed_; });
        return pop_locked();
    }

    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    bool closed_and_empty() const {
        const std::lock_guard lock(mutex_);
        return closed_ && items_.empty();
    }

  private:
    std::optional<T> pop_locked() {
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace vantor
