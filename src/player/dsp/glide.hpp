#pragma once

#include <cstdint>

namespace vantor {

/// A gain that moves to a new value in a straight line over a few milliseconds, since a gain
/// changed in one sample is heard as a click. Untouched, it stays exactly where it was set.
class Glide {
  public:
    /// Heads for `target` over `frames` frames from where it stands; the first aim starts there.
    void aim(float target, std::uint32_t frames) {
        if (!aimed_) return set(target);
        if (target == target_) return;
        target_ = target;
        step_ = (target - now_) / static_cast<float>(frames == 0 ? 1 : frames);
    }
    /// Stands at `target` at once: where the sound starts afresh, as a new track does.
    void set(float target) {
        aimed_ = true;
        now_ = target_ = target;
        step_ = 0;
    }
    /// The gain of the next frame.
    float next() {
        if (now_ == target_) return now_;
        now_ += step_;
        if ((step_ >= 0 && now_ >= target_) || (step_ <= 0 && now_ <= target_)) now_ = target_;
        return now_;
    }
    float target() const { return target_; }

  private:
    float now_ = 1;
    float target_ = 1;
    float step_ = 0;
    bool aimed_ = false;
};

}  // namespace vantor
