#include "decoding/module/sample_conversion.hpp"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vantor {
namespace {

/// 24 dB above full scale: far past what mastering leaves over a float file's full scale, and far
/// below what the gain and the equaliser would overflow from.
constexpr double max_float_sample = 16.0;

template <class T>
float to_float(T x) {
    if constexpr (std::is_same_v<T, std::uint8_t>) return (static_cast<float>(x) - 128.0F) / 128.0F;
    if constexpr (std::is_same_v<T, std::int16_t>) return static_cast<float>(x) / 32768.0F;
    if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<float>(static_cast<double>(x) / 2147483648.0);
    if constexpr (std::is_same_v<T, std::int64_t>)
        return static_cast<float>(static_cast<double>(x) / 9223372036854775808.0);
    if constexpr (std::is_floating_point_v<T>) {
        // A damaged float file may hold samples that are not numbers: they would poison the filters
        // and reach the device, so they are silence. Huge ones would overflow the gain and the
        // equaliser into the same, so they stop where no real recording goes.
        if (!std::isfinite(x)) return 0.0F;
        return static_cast<float>(std::clamp<double>(x, -max_float_sample, max_float_sample));
    }
}

template <class T>
void append_frames(const AVFrame& frame, bool planar, std::size_t first, std::size_t count,
                   std::uint32_t channels, std::vector<float>& out) {
    const auto source_channels = static_cast<std::uint32_t>(frame.ch_layout.nb_channels);
    const std::size_t start = out.size();
    out.resize(start + count * channels);
    float* write = out.data() + start;
    if (!planar && source_channels == channels) {
        // Interleaved in the output's channels already: one run of samples.
        const auto* data = reinterpret_cast<const T*>(frame.extended_data[0]) + first * channels;
        std::transform(data, data + count * channels, write, [](T x) { return to_float(x); });
        return;
    }
    if (planar && source_channels == channels) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            const T* plane = reinterpret_cast<const T*>(frame.extended_data[c]) + first;
            for (std::size_t f = 0; f < count; ++f) write[f * channels + c] = to_float(plane[f]);
        }
        return;
    }
    for (std::size_t f = first; f < first + count; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            float value = 0;
            if (c < source_channels) {
                const auto* data = planar ? reinterpret_cast<const T*>(frame.extended_data[c])
                                          : reinterpret_cast<const T*>(frame.extended_data[0]);
                value = to_float(planar ? data[f] : data[f * source_channels + c]);
            }
            *write++ = value;
        }
    }
}

}  // namespace

void append_samples(const AVFrame& frame, std::size_t first, std::size_t count, std::uint32_t channels,
                    std::vector<float>& out) {
    if (count == 0) return;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: append_frames<std::uint8_t>(frame, planar, first, count, channels, out); break;
        case AV_SAMPLE_FMT_S16:
            append_frames<std::int16_t>(frame, planar, first, count, channels, out);
            break;
        case AV_SAMPLE_FMT_S32:
            append_frames<std::int32_t>(frame, planar, first, count, channels, out);
            break;
        case AV_SAMPLE_FMT_S64:
            append_frames<std::int64_t>(frame, planar, first, count, channels, out);
            break;
        case AV_SAMPLE_FMT_FLT: append_frames<float>(frame, planar, first, count, channels, out); break;
        case AV_SAMPLE_FMT_DBL: append_frames<double>(frame, planar, first, count, channels, out); break;
        default: break;
    }
}

}  // namespace vantor
