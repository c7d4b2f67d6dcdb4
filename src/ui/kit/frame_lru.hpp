#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantor::ui {

/// SipHash-1-3 under two zero keys: the digest that keys a decoded image by its source.
std::uint64_t siphash13(std::string_view bytes);

/// A least-recently-used cache that never drops what was used in the current or the previous frame,
/// so it may hold more than its capacity while more than that is on screen. Before the first frame
/// tick it is a plain LRU. One thread only.
template <class Value>
class FrameLru {
  public:
    explicit FrameLru(std::size_t capacity) : capacity_(capacity) {}

    /// The value under `key`, marked as used in this frame; none on a miss.
    Value* find(std::uint64_t key) {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
        touch(key);
        return &found->second;
    }

    /// Stores `value` under `key` (replacing what was there), marks it used, and gives back what
    /// had to leave to make room.
    std::vector<Value> insert(std::uint64_t key, Value value) {
        entries_.insert_or_assign(key, std::move(value));
        touch(key);
        return evict();
    }

    /// The start of a frame: gives back what has not been used for two frames and is beyond capacity.
    std::vector<Value> tick() {
        if (frame_ != std::numeric_limits<std::uint64_t>::max()) ++frame_;
        return evict();
    }

    /// Drops the value under `key`, if there is one.
    void erase(std::uint64_t key) {
        if (entries_.erase(key) == 0) return;
        std::erase_if(order_, [&](const Use& use) { return use.key == key; });
    }

    /// Drops every value that `pred` holds to.
    template <class Pred>
    void erase_if(Pred pred) {
        std::erase_if(order_, [&](const Use& use) { return pred(entries_.at(use.key)); });
        std::erase_if(entries_, [&](const auto& entry) { return pred(entry.second); });
    }

    /// Everything, given back; the frame count goes on.
    std::vector<Value> clear() {
        std::vector<Value> all;
        all.reserve(entries_.size());
        for (auto& [key, value] : entries_) all.push_back(std::move(value));
        entries_.clear();
        order_.clear();
        return all;
    }

    std::size_t size() const { return entries_.size(); }
    bool contains(std::uint64_t key) const { return entries_.contains(key); }
    std::uint64_t frame() const { return frame_; }

  private:
    struct Use {
        std::uint64_t key;
        std::uint64_t frame;
    };

    void touch(std::uint64_t key) {
        const auto used =
            std::find_if(order_.begin(), order_.end(), [&](const Use& use) { return use.key == key; });
        if (used != order_.end()) order_.erase(used);
        order_.push_back({key, frame_});
    }

    std::vector<Value> evict() {
        std::vector<Value> evicted;
        while (entries_.size() > capacity_ && !order_.empty()) {
            const Use oldest = order_.front();
            const std::uint64_t age = frame_ > oldest.frame ? frame_ - oldest.frame : 0;
            if (frame_ != 0 && age < 2) break;
            order_.pop_front();
            const auto found = entries_.find(oldest.key);
            if (found == entries_.end()) continue;
            evicted.push_back(std::move(found->second));
            entries_.erase(found);
        }
        return evicted;
    }

    std::size_t capacity_;
    std::uint64_t frame_ = 0;
    std::deque<Use> order_;
    std::unordered_map<std::uint64_t, Value> entries_;
};

}  // namespace vantor::ui
