#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor {

/// Appends `count` frames of `frame`, from its frame `first` on, to `out` as interleaved 32-bit
/// floats in `channels` channels: a channel the frame lacks is silence, one beyond them is dropped.
void append_samples(const AVFrame& frame, std::size_t first, std::size_t count, std::uint32_t channels,
                    std::vector<float>& out);

}  // namespace vantor
