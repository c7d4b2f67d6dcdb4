#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vantor {

/// Turns decoded frames into the output's channel count and rate, on the worker thread. Channels
/// are kept when the counts match, else mixed down to stereo; rates are bridged by Catmull-Rom
/// interpolation. Equal rates and counts copy the samples bit for bit.
class Resampler {
  public:
    Resampler(std::uint32_t source_rate, std::uint32_t source_channels, std::uint32_t output_rate,
              std::uint32_t output_channels);

    /// Appends the converted frames of `source` to `out`; a trailing partial frame is ignored.
    void convert(std::span<const float> source, std::vector<float>& out);

    /// Appends what the interpolation still holds back at the end of a track: the output frames that
    /// fall within its last two source frames, which the next frames would otherwise have let out.
    /// The history is then cleared.
    void drain(std::vector<float>& out);

    /// Forgets the history and the phase, as after a seek.
    void clear();

    std::uint32_t output_channels() const { return output_channels_; }

  private:
    void map_frame(const float* frame);
    void write_mapped(std::vector<float>& out) const;
    void write_interpolated(std::vector<float>& out) const;
    /// Pushes `mapped_` into the history and writes the output frames it lets out.
    void push_mapped(std::vector<float>& out);

    std::uint32_t source_rate_;
    std::uint32_t output_rate_;
    std::uint32_t source_channels_;
    std::uint32_t output_channels_;
    bool same_channels_;
    std::vector<std::pair<float, float>> mix_;
    std::vector<float> mapped_;
    std::vector<std::array<float, 4>> history_;
    unsigned count_ = 0;
    double phase_ = 0;
    double ratio_;
};

}  // namespace vantor
