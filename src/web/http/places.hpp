#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace vantor::web {

/// A fixed number of places for work that waits its turn, taken and given back from any thread:
/// what comes past them is turned away at once, so that no queue grows without end. The places
/// must outlive every place taken.
class Places {
  public:
    explicit Places(std::size_t count) : count_(count) {}
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    /// One place, given back when this goes.
    class Taken {
      public:
        Taken(Taken&& other) noexcept : places_(std::exchange(other.places_, nullptr)) {}
        Taken& operator=(Taken&&) = delete;
        ~Taken() {
            if (places_ != nullptr) places_->taken_.fetch_sub(1);
        }

      private:
        friend class Places;
        explicit Taken(Places& places) : places_(&places) {}
        Places* places_;
    };

    /// A place, or none when every one is taken.
    std::optional<Taken> take() {
        std::size_t taken = taken_.load();
        do {
            if (taken >= count_) return std::nullopt;
        } while (!taken_.compare_exchange_weak(taken, taken + 1));
        return Taken(*this);
    }

    /// How many places are held at this moment, which may change as soon as it is read.
    std::size_t taken() const { return taken_.load(); }

  private:
    const std::size_t count_;
    std::atomic<std::size_t> taken_ = 0;
};

}  // namespace vantor::web
