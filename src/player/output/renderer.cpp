/*
 * Fills the device's buffers from the ring buffer, on the device's real-time thread. Each call
 * takes frames straight from the ring or interpolates them for another speed, fades them around
 * pauses and flushes, then applies ReplayGain, the equaliser, the soft clip and, last, the volume.
 * Fade position, interpolation history and filter memories carry over from call to call and belong
 * to the render call alone. Other threads are met through atomics in the shared state and the
 * cells, and no step here waits for them.
 */
#include "player/output/renderer.hpp"

#include "player/dsp/catmull_rom.hpp"
#include "player/dsp/scope.hpp"
#include "player/dsp/soft_clip.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vantor {
namespace {

/// Filters that ring down into denormal numbers would cost a real-time thread dearly.
void flush_denormals() {
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);  // flush to zero, denormals are zero
#elif defined(__aarch64__)
    std::uint64_t control = 0;
    asm volatile("mrs %0, fpcr" : "=r"(control));
    asm volatile("msr fpcr, %0" : : "r"(control | (std::uint64_t{1} << 24)));
#endif
}

}  // namespace

// A sequence lock. Every access is sequentially consistent, so that a read which saw any part of a
// write sees the count changed behind it.
void SharedGainMarks::write(const GainMarks& marks) {
    constexpr auto order = std::memory_order_seq_cst;
    const std::uint32_t version = version_.load(order);
    version_.store(version + 1, order);
    heard_.store(marks.heard, order);
    next_.store(marks.next, order);
    next_from_.store(marks.next_from, order);
    version_.store(version + 2, order);
}

// Never retries: on a clash with a write it returns false and leaves `into` as it was, so the
// caller goes on with its earlier marks.
bool SharedGainMarks::read(GainMarks& into) const {
    constexpr auto order = std::memory_order_seq_cst;
    const std::uint32_t before = version_.load(order);
    if (before % 2 != 0) return false;
    const GainMarks read{heard_.load(order), next_.load(order), next_from_.load(order)};
    if (version_.load(order) != before) return false;
    into = read;
    return true;
}

Renderer::Renderer(std::uint32_t rate, std::uint32_t channels, std::shared_ptr<OutputShared> shared,
                   std::shared_ptr<EngineCells> cells, std::shared_ptr<std::atomic<bool>> paused)
    : rate_(rate),
      channels_(std::max(channels, 1U)),
      shared_(std::move(shared)),
      cells_(std::move(cells)),
      paused_(std::move(paused)),
      history_(channels_),
      scratch_(channels_),
      eq_memory_(channels_),
      eq_memory_before_(channels_) {
    // At least one frame, because the fade and blend divide by it. The fade starts at its full
    // length, so a new stream begins at full gain.
    fade_frames_ = fade_at_ = static_cast<std::uint32_t>(std::max(1.0, std::round(rate * fade_secs)));
    eq_blend_at_ = fade_frames_;
    // Read before the design: a count that moves after this differs at the next `follow_eq`, which
    // then designs again.
    eq_generation_ = cells_->eq.generation.load(std::memory_order_acquire);
    eq_reset_count_ = cells_->eq.reset_count.load(std::memory_order_acquire);
    eq_.design(read_eq(cells_->eq), rate_);
}

// Takes up equaliser changes at the start of a buffer. Changes that arrive during a blend are
// taken up together after it, as only the latest count is compared.
void Renderer::follow_eq() {
    EqShared& eq = cells_->eq;
    if (const auto resets = eq.reset_count.load(std::memory_order_acquire); resets != eq_reset_count_) {
        eq_reset_count_ = resets;
        for (auto& memory : eq_memory_) memory = EqMemory{};
        for (auto& memory : eq_memory_before_) memory = EqMemory{};
    }
    // A change heard only in part would step to the next one: that waits until it is whole.
    if (eq_blend_at_ < fade_frames_) return;
    const auto generation = eq.generation.load(std::memory_order_acquire);
    if (generation == eq_generation_) return;
    eq_generation_ = generation;
    const bool was_engaged = eq_.engaged();
    // The old filters go on with a copy of their memory, so they sound on unbroken while the new
    // ones are blended in.
    eq_before_ = eq_;
    std::copy(eq_memory_.begin(), eq_memory_.end(), eq_memory_before_.begin());
    eq_.design(read_eq(eq), rate_);
    // What the filters held when they were turned off belongs to sound long gone.
    if (!was_engaged)
        for (auto& memory : eq_memory_) memory = EqMemory{};
    // From off to off there is nothing to blend.
    if (was_engaged || eq_.engaged()) eq_blend_at_ = 0;
}

// Filters that are off pass `x` through, so switching on or off is a blend with the plain sound.
// With 0.2 before, 0.6 now and a blend of 0.5 the result is 0.4.
float Renderer::equalise(float x, std::uint32_t c, float blend) {
    const float now = eq_.engaged() ? eq_.apply(x, eq_memory_[c]) : x;
    if (blend >= 1) return now;
    const float before = eq_before_.engaged() ? eq_before_.apply(x, eq_memory_before_[c]) : x;
    return before + (now - before) * blend;
}

bool Renderer::pull() {
    if (!shared_->ring.pull_frame(scratch_)) return false;
    for (std::uint32_t c = 0; c < channels_; ++c) push_tap(history_[c], scratch_[c], history_count_ == 0);
    history_count_ = std::min(history_count_ + 1, 4U);
    return true;
}

// Moves the fade one step per frame. Both directions share one position, so a pause undone halfway
// turns back from where it stands. With a fade of 4 frames, going down from full gives 0.75, 0.5,
// 0.25 and 0.
void Renderer::ramp(std::span<float> frames, bool up) {
    if (up && fade_at_ == fade_frames_) return;
    const float scale = 1.0F / static_cast<float>(fade_frames_);
    for (std::size_t at = 0; at < frames.size(); at += channels_) {
        if (up && fade_at_ < fade_frames_) ++fade_at_;
        if (!up && fade_at_ > 0) --fade_at_;
        const float gain = static_cast<float>(fade_at_) * scale;
        for (std::uint32_t c = 0; c < channels_; ++c) frames[at + c] *= gain;
    }
}

// Plays out what a flush throws away, at falling gain. With 300 steps left, a 128-frame buffer
// gets to 172 and the flush stays pending for the next call. Only at zero does the ring move on to
// the new samples.
std::size_t Renderer::fade_out_discarded(std::span<float> out) {
    std::size_t frames = 0;
    if (fade_at_ > 0) {
        const std::size_t room = std::min<std::size_t>(out.size() / channels_, fade_at_);
        frames = shared_->ring.read_discarded(out.first(room * channels_)) / channels_;
        ramp(out.first(frames * channels_), false);
        // Too little was left to fade on: the rest of the way is a step, as short as it can be.
        if (frames < room) fade_at_ = 0;
    }
    if (fade_at_ == 0) {
        shared_->ring.sync();
        restarted_ = true;
        // Put back to full, so that `ramp` leaves the new samples untouched.
        if (!shared_->fade_in_after_flush.load(std::memory_order_acquire)) fade_at_ = fade_frames_;
    }
    return frames;
}

std::size_t Renderer::produce_direct(std::span<float> out) {
    return shared_->ring.read(out) / channels_;
}

// Interpolates between ring frames, with `phase_` as the position between two of them. At speed
// 1.1 the second frame finds a phase of 1.1, pulls one frame and reads at 0.1. `consumed` counts
// pulled frames even when the ring runs dry; history and phase stay, and the next call carries on
// from there.
std::size_t Renderer::produce_varispeed(std::span<float> out, float speed, std::uint64_t& consumed) {
    while (history_count_ < 3) {
        if (!pull()) return 0;
        ++consumed;
    }
    const std::size_t frames = out.size() / channels_;
    for (std::size_t f = 0; f < frames; ++f) {
        while (phase_ >= 1) {
            if (!pull()) return f;
            ++consumed;
            phase_ -= 1;
        }
        const auto t = static_cast<float>(phase_);
        for (std::uint32_t c = 0; c < channels_; ++c) out[f * channels_ + c] = catmull_rom(history_[c], t);
        phase_ += speed;
    }
    return frames;
}

// `made` holds `faded` discarded frames, then `fresh` new ones. `frames_played` must not yet
// include this buffer, as it is taken for the position of the first new frame.
void Renderer::apply_replay_gain(std::span<float> made, std::size_t faded, std::size_t fresh,
                                 std::uint64_t consumed) {
    const std::uint64_t played = shared_->frames_played.load(std::memory_order_relaxed);
    static_cast<void>(shared_->gains.read(marks_));
    const auto target = [&](std::uint64_t frame) {
        return frame >= marks_.next_from ? marks_.next : marks_.heard;
    };
    replay_gain_.aim(target(played), fade_frames_);
    bool before_next = played < marks_.next_from;
    const std::size_t frames = made.size() / channels_;
    for (std::size_t f = 0; f < frames; ++f) {
        if (f >= faded) {
            // The ring frame this one came from; under varispeed, near enough.
            const std::uint64_t at = played + (fresh == 0 ? 0 : (f - faded) * consumed / fresh);
            // `restarted_` stays set until a new frame really comes, which may be some buffers
            // after the flush.
            if (f == faded && restarted_) {
                replay_gain_.set(target(at));
                restarted_ = false;
            }
            if (before_next && at >= marks_.next_from) {
                replay_gain_.set(marks_.next);
                before_next = false;
            }
        }
        const float gain = replay_gain_.next();
        for (std::uint32_t c = 0; c < channels_; ++c) made[f * channels_ + c] *= gain;
    }
}

void Renderer::render(std::span<float> out) {
    flush_denormals();
    const std::size_t frames = out.size() / channels_;
    shared_->frames_rendered.fetch_add(frames, std::memory_order_relaxed);
    EngineCells& cells = *cells_;
    const bool closing = shared_->closing.load(std::memory_order_acquire);
    const bool hold = closing || paused_->load(std::memory_order_acquire);
    // Held and fully faded, the call leaves the ring and any pending flush alone until playback
    // resumes.
    if (hold && fade_at_ == 0) {
        std::fill(out.begin(), out.end(), 0.0F);
        cells.level_left.store(0);
        cells.level_right.store(0);
        if (closing) shared_->faded.store(true, std::memory_order_release);
        return;
    }
    if (shared_->flush.exchange(false, std::memory_order_acq_rel)) {
        history_count_ = 0;
        phase_ = 0;
        for (auto& taps : history_) taps.fill(0);
    }
    follow_eq();

    // What a flush discards fades out first; what follows fades in, or starts as it is.
    std::size_t produced = shared_->ring.flush_pending() ? fade_out_discarded(out) : 0;
    std::span<float> rest = out.subspan(produced * channels_);
    // A pause takes only the frames its fade still needs: with 100 steps left in a 512-frame
    // buffer, 100 are taken and the rest stay in the ring.
    if (hold) rest = rest.first(std::min<std::size_t>(rest.size(), fade_at_ * channels_));
    // The upper bound means that, once the history is filled, a frame needs at most two pulls.
    const float speed = std::clamp(cells.speed.load(), 0.84F, 1.16F);
    std::uint64_t consumed = 0;
    std::size_t fresh = 0;
    if (shared_->ring.flush_pending()) {
        // Still fading out: the new samples wait for the next buffer.
    } else if (std::abs(speed - 1) < 0.0001F && history_count_ == 0) {
        // Only with an empty history: frames already pulled into it would otherwise be skipped.
        // After a change of speed, interpolation therefore goes on even at normal speed, until a
        // flush empties it.
        fresh = produce_direct(rest);
        consumed = fresh;
    } else {
        fresh = produce_varispeed(rest, speed, consumed);
    }
    // Only the new frames: the discarded ones were ramped as they were read.
    ramp(rest.first(fresh * channels_), !hold);
    produced += fresh;
    if (closing && fade_at_ == 0) shared_->faded.store(true, std::memory_order_release);

    const std::span<float> made = out.first(produced * channels_);
    apply_replay_gain(made, produced - fresh, fresh, consumed);
    // Also true while the equaliser is being blended out, when its new filters are already off.
    const bool eq_on = eq_.engaged() || eq_blend_at_ < fade_frames_;
    for (std::size_t f = 0; f < produced; ++f) {
        // A raised cosine, whose slope starts and ends at nothing.
        float blend = 1;
        if (eq_blend_at_ < fade_frames_) {
            ++eq_blend_at_;
            // Halfway through the fade the cosine is 0 and the blend 0.5; a quarter of the way it
            // is about 0.15.
            blend = 0.5F - 0.5F * std::cos(std::numbers::pi_v<float> * static_cast<float>(eq_blend_at_) /
                                           static_cast<float>(fade_frames_));
        }
        for (std::uint32_t c = 0; c < channels_; ++c) {
            float& x = made[f * channels_ + c];
            if (eq_on) x = equalise(x, c, blend);
            x = soft_clip(x);
        }
    }
    // Taken before the volume, so turning the sound down does not shrink the picture.
    if (produced > 0) update_scope(cells.scope, made, channels_);

    volume_.aim(cells.volume.load(), fade_frames_);
    float peak[2] = {0, 0};
    double squares[2] = {0, 0};
    // With one channel, both sides show the same level.
    const std::uint32_t right_channel = channels_ > 1 ? 1 : 0;
    for (std::size_t f = 0; f < produced; ++f) {
        float* frame = made.data() + f * channels_;
        const float volume = volume_.next();
        for (std::uint32_t c = 0; c < channels_; ++c) frame[c] *= volume;
        const float sides[2] = {frame[0], frame[right_channel]};
        for (int side = 0; side < 2; ++side) {
            peak[side] = std::max(peak[side], std::abs(sides[side]));
            squares[side] += static_cast<double>(sides[side]) * sides[side];
        }
    }
    const auto level = [&](int side) {
        if (produced == 0) return 0.0F;
        const auto rms = static_cast<float>(std::sqrt(squares[side] / static_cast<double>(produced)));
        // A peak of 0.8 with an RMS of 0.4 gives 0.24 + 0.28 = 0.52.
        return std::clamp(0.3F * peak[side] + 0.7F * rms, 0.0F, 1.0F);
    };
    cells.level_left.store(level(0));
    cells.level_right.store(level(1));

    // The source must fill the whole buffer, so whatever the ring could not supply is silence.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(made.size()), out.end(), 0.0F);
    // Last, since the ReplayGain step needs the count from before this buffer. Frames discarded by
    // a flush are not counted.
    if (consumed > 0) shared_->frames_played.fetch_add(consumed, std::memory_order_acq_rel);
}

}  // namespace vantor
