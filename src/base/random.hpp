#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace vantor {

/// The generator behind every shuffle: one seed gives one order everywhere. Not for secrets.
class Xorshift {
  public:
    explicit constexpr Xorshift(std::uint64_t seed) : state_(seed != 0 ? seed : 0x9e3779b97f4a7c15) {}

    constexpr std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

    /// A number in [0, `count`); `count` must not be 0.
    constexpr std::size_t below(std::size_t count) { return next() % count; }

    /// Fisher-Yates, from the last position down.
    template <class Range>
    constexpr void shuffle(Range&& items) {
        using std::swap;
        for (std::size_t count = std::size(items); count > 1; --count)
            swap(items[count - 1], items[below(count)]);
    }

    constexpr std::uint64_t state() const { return state_; }

  private:
    std::uint64_t state_;
};

}  // namespace vantor
