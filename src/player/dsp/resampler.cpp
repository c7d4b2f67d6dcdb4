/*
 * Unless rate and channel count both match, each source frame is first mapped into the working
 * channel layout in mapped_. With equal rates it is then written out at once; otherwise it enters
 * a short history per channel, from which output frames are interpolated. History and phase
 * outlive a convert call, so a track may arrive in blocks of whole frames without a seam. Call
 * drain once after the last block, and clear after a jump.
 */
#include "player/dsp/resampler.hpp"

#include "player/dsp/catmull_rom.hpp"

#include <algorithm>

namespace vantor {
namespace {

constexpr float s = 0.70710677F;

/// (left, right) weights of each input channel, in the stream's channel order.
std::vector<std::pair<float, float>> down_mix(std::uint32_t channels) {
    switch (channels) {
        case 3: return {{1, 0}, {0, 1}, {s, s}};
        case 4: return {{1, 0}, {0, 1}, {s, 0}, {0, s}};
        case 5: return {{1, 0}, {0, 1}, {s, s}, {s, 0}, {0, s}};
        case 6: return {{1, 0}, {0, 1}, {s, s}, {0, 0}, {s, 0}, {0, s}};
        case 7: return {{1, 0}, {0, 1}, {s, s}, {0, 0}, {0.5F, 0.5F}, {s, 0}, {0, s}};
        case 8: return {{1, 0}, {0, 1}, {s, s}, {0, 0}, {s, 0}, {0, s}, {s, 0}, {0, s}};
        // An empty table means no mixing: map_frame then takes the first two channels, or mono
        // twice.
        default: return {};
    }
}

}  // namespace

Resampler::Resampler(std::uint32_t source_rate, std::uint32_t source_channels, std::uint32_t output_rate,
                     std::uint32_t output_channels)
    : source_rate_(std::max(source_rate, 1U)),
      output_rate_(std::max(output_rate, 1U)),
      source_channels_(std::max(source_channels, 1U)),
      output_channels_(std::max(output_channels, 1U)),
      same_channels_(source_channels_ > 1 && output_channels_ == source_channels_),
      ratio_(static_cast<double>(source_rate_) / output_rate_) {
    if (!same_channels_) {
        mix_ = down_mix(source_channels_);
        // Dividing by the sum keeps a full-scale input within 1; in each table the right weights
        // add up to the same. Six channels sum to 1 + 0.707 + 0.707 = 2.414, so the weights become
        // 0.414 and 0.293.
        float left_sum = 0;
        for (const auto& [left, right] : mix_) left_sum += left;
        for (auto& [left, right] : mix_) {
            left /= left_sum;
            right /= left_sum;
        }
    }
    // Mono is worked on as two equal channels, so the width is at least 2 and mapped_[1] exists.
    const std::size_t width = same_channels_ ? source_channels_ : 2;
    mapped_.resize(width);
    history_.resize(width);
}

void Resampler::clear() {
    count_ = 0;
    phase_ = 0;
    for (auto& taps : history_) taps.fill(0);
}

void Resampler::map_frame(const float* frame) {
    if (same_channels_) {
        std::copy_n(frame, source_channels_, mapped_.begin());
    } else if (!mix_.empty()) {
        float left = 0;
        float right = 0;
        for (std::uint32_t c = 0; c < source_channels_; ++c) {
            left += frame[c] * mix_[c].first;
            right += frame[c] * mix_[c].second;
        }
        mapped_[0] = left;
        mapped_[1] = right;
    } else {
        mapped_[0] = frame[0];
        mapped_[1] = source_channels_ > 1 ? frame[1] : frame[0];
    }
}

void Resampler::write_mapped(std::vector<float>& out) const {
    if (output_channels_ == 1) {
        out.push_back((mapped_[0] + mapped_[1]) * 0.5F);
        return;
    }
    out.insert(out.end(), mapped_.begin(), mapped_.end());
    // Output channels beyond the stereo pair are silent; with matching counts this adds nothing.
    out.resize(out.size() + (output_channels_ - mapped_.size()), 0.0F);
}

void Resampler::write_interpolated(std::vector<float>& out) const {
    const auto t = static_cast<float>(phase_);
    if (output_channels_ == 1) {
        out.push_back((catmull_rom(history_[0], t) + catmull_rom(history_[1], t)) * 0.5F);
        return;
    }
    for (const auto& taps : history_) out.push_back(catmull_rom(taps, t));
    out.resize(out.size() + (output_channels_ - history_.size()), 0.0F);
}

void Resampler::convert(std::span<const float> source, std::vector<float>& out) {
    const std::size_t frames = source.size() / source_channels_;
    if (source_rate_ == output_rate_ && source_channels_ == output_channels_) {
        out.insert(out.end(), source.begin(),
                   source.begin() + static_cast<std::ptrdiff_t>(frames * source_channels_));
        return;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        map_frame(source.data() + f * source_channels_);
        if (source_rate_ == output_rate_) {
            write_mapped(out);
            continue;
        }
        push_mapped(out);
    }
}

void Resampler::push_mapped(std::vector<float>& out) {
    for (std::size_t c = 0; c < history_.size(); ++c) push_tap(history_[c], mapped_[c], count_ == 0);
    const unsigned before = count_;
    count_ = std::min(count_ + 1, 4U);
    // Interpolating between two frames needs the one after them, so the first two let nothing out.
    if (before < 2) return;
    // phase_ is the next output's place between two source frames. From 44100 to 48000 the ratio
    // is 0.91875: phases 0 and 0.91875 are written, and 0.8375 carries over. From 96000 to 48000
    // the ratio 2 leaves 1, so the next source frame writes nothing.
    while (phase_ < 1) {
        write_interpolated(out);
        phase_ += ratio_;
    }
    phase_ -= 1;
}

void Resampler::drain(std::vector<float>& out) {
    // An output frame between two source frames waits for the one after them. The last frame held
    // twice more lets out every output frame before the track's end, and none past it.
    if (source_rate_ != output_rate_ && count_ > 0) {
        // mapped_ still holds the last frame pushed. clear() leaves it there, so the test of
        // count_ is what keeps a stale frame out.
        push_mapped(out);
        push_mapped(out);
    }
    clear();
}

}  // namespace vantor
