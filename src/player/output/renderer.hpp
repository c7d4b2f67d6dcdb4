#pragma once

#include "player/dsp/equalizer.hpp"
#include "player/dsp/glide.hpp"
#include "player/engine/cells.hpp"
#include "player/output/ring_buffer.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace vantor {

/// The ReplayGain factors of one output: the heard track's, and the next joined track's from the
/// ring frame where it starts (none: the largest frame).
struct GainMarks {
    float heard = 1;
    float next = 1;
    std::uint64_t next_from = UINT64_MAX;
    friend bool operator==(const GainMarks&, const GainMarks&) = default;
};

/// `GainMarks` that the worker writes and the render callback reads whole, without a lock.
class SharedGainMarks {
  public:
    /// From one thread only.
    void write(const GainMarks& marks);
    /// False while a write is under way, which leaves `into` as it was.
    bool read(GainMarks& into) const;

  private:
    std::atomic<std::uint32_t> version_{0};
    AtomicF32 heard_{1.0F};
    AtomicF32 next_{1.0F};
    std::atomic<std::uint64_t> next_from_{UINT64_MAX};
};

/// What an open output shares between the worker, the render callback and the device's error callback.
struct OutputShared {
    OutputShared(std::uint32_t rate, std::uint32_t channels) : ring(rate, channels) {}

    RingBuffer ring;
    /// Ring-buffer frames the callback has consumed; the worker's position comes from it.
    std::atomic<std::uint64_t> frames_played{0};
    /// Every frame handed to the device, silence included; times the tail after the last sample.
    std::atomic<std::uint64_t> frames_rendered{0};
    /// Set by the worker after a flush; the callback then forgets its interpolation history.
    std::atomic<bool> flush{false};
    /// Set when the device went away; the stream is then dead.
    std::atomic<bool> device_lost{false};
    /// Set by the worker before a flush: what follows it fades in (a seek), or starts as it is (a
    /// track from its first frame).
    std::atomic<bool> fade_in_after_flush{true};
    /// Set by the worker when it lets the output go: the sound fades out, then `faded` is set.
    std::atomic<bool> closing{false};
    std::atomic<bool> faded{false};
    /// Each track's ReplayGain from its first frame; a change of the settings glides.
    SharedGainMarks gains;
};

/// How long the sound takes to fade out or in when it is interrupted: a pause, a resume, a seek, a
/// skip or a stop would otherwise cut the wave in one sample, which is heard as a click.
inline constexpr double fade_secs = 0.005;

/// The render callback: ring buffer, varispeed, ReplayGain factor, equaliser, soft clipper, scope,
/// volume and meters, in this order. A change of the volume or of the ReplayGain settings glides
/// over `fade_secs`; a joined track's own gain starts at its first frame. Runs on the device's real-time
/// thread: it takes no lock and allocates nothing, since every buffer is made here, sized by the channel
/// count. Around pauses, flushes and the close it ramps the gain; untouched, every sample passes as it is.
class Renderer {
  public:
    Renderer(std::uint32_t rate, std::uint32_t channels, std::shared_ptr<OutputShared> shared,
             std::shared_ptr<EngineCells> cells, std::shared_ptr<std::atomic<bool>> paused);

    /// Fills `out`, interleaved, with `out.size() / channels` frames.
    void render(std::span<float> out);

  private:
    std::size_t fade_out_discarded(std::span<float> out);
    std::size_t produce_direct(std::span<float> out);
    /// Ramps the gain of `frames` frames from where it stands towards full (`up`) or silence.
    void ramp(std::span<float> frames, bool up);
    std::size_t produce_varispeed(std::span<float> out, float speed, std::uint64_t& consumed);
    bool pull();
    /// Multiplies the `made` frames, of which the first `faded` were discarded by a flush and the
    /// next `fresh` took `consumed` ring frames, by each one's ReplayGain factor.
    void apply_replay_gain(std::span<float> made, std::size_t faded, std::size_t fresh,
                           std::uint64_t consumed);
    void follow_eq();
    /// The equaliser's output for channel `c`, crossfaded by `blend` (0..1) from the design before.
    float equalise(float x, std::uint32_t c, float blend);

    std::uint32_t rate_;
    std::uint32_t channels_;
    std::shared_ptr<OutputShared> shared_;
    std::shared_ptr<EngineCells> cells_;
    std::shared_ptr<std::atomic<bool>> paused_;

    std::vector<std::array<float, 4>> history_;
    std::vector<float> scratch_;
    unsigned history_count_ = 0;
    double phase_ = 0;

    /// The fade's gain is `fade_at_ / fade_frames_`: full at `fade_frames_`, silent at 0.
    std::uint32_t fade_frames_ = 1;
    std::uint32_t fade_at_ = 1;
    /// Set when a flush's fade ended: what follows is a new start, at its own gain at once.
    bool restarted_ = false;

    GainMarks marks_;
    Glide replay_gain_;
    Glide volume_;

    DesignedEq eq_;
    std::vector<EqMemory> eq_memory_;
    /// A change of the equaliser crossfades from the design before it over `fade_frames_`, which
    /// runs on beside the new one until then: switched in one sample, the filters' outputs would step.
    DesignedEq eq_before_;
    std::vector<EqMemory> eq_memory_before_;
    /// Frames of the crossfade heard so far: done at `fade_frames_`.
    std::uint32_t eq_blend_at_ = 0;
    std::uint64_t eq_generation_ = 0;
    std::uint64_t eq_reset_count_ = 0;
};

}  // namespace vantor
