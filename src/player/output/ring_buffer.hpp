#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace vantor {

/// The samples between the worker (the one producer) and the render callback (the one consumer).
/// Indices only grow; sample k lives in slot k mod capacity. A flush makes the consumer skip to
/// `flush_to` without a lock: the producer stores it before bumping `epoch`, and the consumer checks
/// the epoch before and after copying. What the consumer has yet to reach can be taken back: the
/// producer bars the consumer from it, waits out a read that began before the bar, and rewinds.
class RingBuffer {
  public:
    /// About two seconds of `channels`-channel audio at `rate`, never below 16384 samples.
    static std::size_t capacity_for(std::uint32_t rate, std::uint32_t channels) {
        const std::size_t wanted = std::max<std::size_t>(2ULL * rate * channels, 16384);
        return wanted - wanted % std::max(channels, 1U);
    }

    RingBuffer(std::uint32_t rate, std::uint32_t channels)
        : data_(capacity_for(rate, channels)),
          channels_(std::max(channels, 1U)),
          headroom_(std::min<std::size_t>(data_.size() / 4, 4096ULL * channels_)) {
        assert(!data_.empty() && "ring buffer capacity must be > 0");
    }

    std::size_t capacity() const { return data_.size(); }
    std::uint32_t channels() const { return channels_; }

    // Producer.

    /// Room for the producer. Some room is kept back until a flush: what follows it can then be
    /// written at once, while the consumer still fades out on what the flush discards.
    std::size_t free_space() const {
        const auto read_at = read_index_.load(std::memory_order_acquire);
        const auto used = write_index_.load(std::memory_order_relaxed) - read_at;
        const bool flushing = read_at < flush_to_.load(std::memory_order_relaxed);
        const std::size_t kept = flushing ? 0 : headroom_;
        return used + kept >= capacity() ? 0 : capacity() - used - kept;
    }

    /// Copies as many samples as fit and publishes them; gives that count.
    std::size_t write(std::span<const float> samples) {
        const std::size_t count = std::min(samples.size(), free_space());
        const std::uint64_t index = write_index_.load(std::memory_order_relaxed);
        copy_in(index, samples.first(count));
        write_index_.store(index + count, std::memory_order_seq_cst);
        return count;
    }

    /// Takes back the last `count` samples written, unless the consumer has already reached the first
    /// of them; the next write then goes where they stood. They must all have been written since the
    /// last flush. Waits, at most for the copy of one read, never for the consumer's next call.
    bool take_back(std::size_t count) {
        const std::uint64_t written = write_index_.load(std::memory_order_relaxed);
        const std::uint64_t from = written - std::min<std::uint64_t>(count, written);
        // Every read that looks at the bar after this sees it; one already past that look is waited for.
        limit_.store(from, std::memory_order_seq_cst);
        if (const auto reading = reading_.load(std::memory_order_seq_cst); reading % 2 != 0) {
            while (reading_.load(std::memory_order_seq_cst) == reading) std::this_thread::yield();
        }
        const bool in_time = read_index_.load(std::memory_order_seq_cst) <= from;
        if (in_time) write_index_.store(from, std::memory_order_seq_cst);
        limit_.store(UINT64_MAX, std::memory_order_seq_cst);
        return in_time;
    }

    /// Everything written so far will not be played.
    void flush() {
        flush_to_.store(write_index_.load(std::memory_order_relaxed), std::memory_order_seq_cst);
        epoch_.fetch_add(1, std::memory_order_seq_cst);
    }

    float fill() const {
        const auto used =
            write_index_.load(std::memory_order_acquire) - read_index_.load(std::memory_order_acquire);
        return static_cast<float>(std::min<std::uint64_t>(used, capacity())) / static_cast<float>(capacity());
    }

    // Consumer.

    /// Copies whole frames, up to `out.size()` samples; gives the count of samples taken.
    std::size_t read(std::span<float> out) { return take(out, channels_); }

    /// One whole frame, or nothing.
    bool pull_frame(std::span<float> frame) { return take(frame.first(channels_), channels_) == channels_; }

    /// The producer flushed since the consumer last looked: what lies before `flush_to` is no longer
    /// wanted, but is still intact, so that the sound can fade out on it.
    bool flush_pending() const { return epoch_.load(std::memory_order_acquire) != seen_epoch_; }

    /// Whole frames of what a pending flush discards, up to `out.size()` samples, without moving to
    /// `flush_to`; gives the count of samples taken. Nothing without a pending flush.
    std::size_t read_discarded(std::span<float> out) {
        if (!flush_pending()) return 0;
        const std::uint64_t read_at = read_index_.load(std::memory_order_relaxed);
        const std::uint64_t until = flush_to_.load(std::memory_order_acquire);
        const std::uint64_t available =
            until > read_at ? std::min<std::uint64_t>(until - read_at, capacity()) : 0;
        std::size_t count = std::min<std::uint64_t>(out.size(), available);
        count -= count % channels_;
        copy_out(read_at, out.first(count));
        read_index_.store(read_at + count, std::memory_order_release);
        return count;
    }

    /// Moves to where the last flush resumes.
    void sync() {
        const auto epoch = epoch_.load(std::memory_order_acquire);
        if (epoch != seen_epoch_) {
            read_index_.store(flush_to_.load(std::memory_order_acquire), std::memory_order_release);
            seen_epoch_ = epoch;
        }
    }

  private:
    /// `samples` stored from `index` on, in at most two pieces where the ring wraps.
    void copy_in(std::uint64_t index, std::span<const float> samples) {
        const std::size_t at = index % capacity();
        const std::size_t first = std::min(samples.size(), capacity() - at);
        std::copy_n(samples.begin(), first, data_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.size() - first,
                    data_.begin());
    }

    /// The samples from `index` on, in at most two pieces where the ring wraps.
    void copy_out(std::uint64_t index, std::span<float> out) const {
        const std::size_t at = index % capacity();
        const std::size_t first = std::min(out.size(), capacity() - at);
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at), first, out.begin());
        std::copy_n(data_.begin(), out.size() - first, out.begin() + static_cast<std::ptrdiff_t>(first));
    }

    std::size_t take(std::span<float> out, std::size_t unit) {
        // Odd while this read runs, for `take_back`.
        reading_.fetch_add(1, std::memory_order_seq_cst);
        sync();
        const std::uint64_t read_at = read_index_.load(std::memory_order_relaxed);
        const std::uint64_t end =
            std::min(write_index_.load(std::memory_order_acquire), limit_.load(std::memory_order_seq_cst));
        const std::uint64_t available =
            end > read_at ? std::min<std::uint64_t>(end - read_at, capacity()) : 0;
        std::size_t count = std::min<std::uint64_t>(out.size(), available);
        count -= count % unit;
        copy_out(read_at, out.first(count));
        if (epoch_.load(std::memory_order_acquire) != seen_epoch_) {
            sync();
            count = 0;
        } else {
            read_index_.store(read_at + count, std::memory_order_seq_cst);
        }
        reading_.fetch_add(1, std::memory_order_seq_cst);
        return count;
    }

    std::vector<float> data_;
    std::uint32_t channels_;
    std::size_t headroom_;
    std::atomic<std::uint64_t> write_index_{0};
    std::atomic<std::uint64_t> read_index_{0};
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<std::uint64_t> flush_to_{0};
    /// What the consumer may not read while the producer takes samples back.
    std::atomic<std::uint64_t> limit_{UINT64_MAX};
    /// Counts the consumer's reads in and out.
    std::atomic<std::uint64_t> reading_{0};
    // The consumer's own.
    std::uint64_t seen_epoch_ = 0;
};

}  // namespace vantor
