#include "decoding/module/audio_decoder.hpp"

#include "base/text.hpp"
#include "decoding/module/library_decoder.hpp"
#include "decoding/module/reader_state.hpp"
#include "decoding/module/track_length.hpp"

extern "C" {
#include <libavutil/mem.h>
}

#include <string_view>

namespace vantor {
namespace {

// Far above any audio packet or index, and above the largest cover art that a tag holds.
constexpr std::size_t max_ffmpeg_allocation_bytes = std::size_t{256} << 20;

/// The name the probe sees: only the suffix counts, as a hint.
std::string probe_name(const std::optional<std::string>& suffix) {
    std::string name = "audio";
    if (suffix) {
        std::string clean;
        for (const char c : *suffix) {
            if (is_ascii_alphanumeric(c)) clean += ascii_lower(c);
        }
        if (!clean.empty()) name += "." + clean;
    }
    return name;
}

/// The usual suffix of a file of this container and codec.
std::string suffix_of(std::string_view container, AVCodecID codec) {
    if (container.starts_with("mov")) return "m4a";
    if (container == "ogg") return codec == AV_CODEC_ID_OPUS ? "opus" : "ogg";
    if (container == "iff") return "dff";
    if (container.starts_with("matroska")) return "mka";
    return std::string(container);
}

}  // namespace

void quiet_decoding_library() {
    av_log_set_level(AV_LOG_QUIET);
    // A damaged file may claim a chunk or table of gigabytes, which FFmpeg then allocates and fills:
    // no allocation of FFmpeg's, in the whole process, may be larger than this.
    av_max_alloc(max_ffmpeg_allocation_bytes);
}

Result<std::unique_ptr<OpenedDecoder>> open_audio_decoder(std::unique_ptr<ByteSource> source,
                                                          const std::optional<std::string>& suffix,
                                                          std::optional<double> stated_secs) {
    auto state = std::make_unique<ReaderState>();
    state->source = std::move(source);
    state->probe_name = probe_name(suffix);
    ReaderState& in = *state;
    if (auto opened = in.open_format(); !opened) return fail_with(opened.error());
    const auto end = zero_padded_mp3_end(in);
    if (const auto back = in.source->seek(in.position); !back) return fail_with(back.error());
    if (end) {
        // Zero bytes after the last frame (a copy or download padded to a block) make the library
        // distrust the header's length and its encoder padding, which would then be heard.
        in.close();
        in.end = end;
        in.position = 0;
        if (const auto moved = in.source->seek(0); !moved) return fail_with(moved.error());
        if (auto reopened = in.open_format(); !reopened) return fail_with(reopened.error());
    }

    const AVCodecParameters& params = *in.stream->codecpar;
    if (params.sample_rate <= 0) return fail("audio track missing sample rate");
    // A container that states no channels leaves them to the decoder.
    const int channels =
        params.ch_layout.nb_channels > 0 ? params.ch_layout.nb_channels : in.codec->ch_layout.nb_channels;
    if (channels <= 0) return fail("audio track missing channel count");
    TrackFormat format{
        .sample_rate = static_cast<std::uint32_t>(params.sample_rate),
        .channels = static_cast<std::uint32_t>(channels),
        .container_suffix = suffix_of(in.format->iformat->name, params.codec_id),
    };

    if (auto settled = settle_track_length(in, format, stated_secs); !settled)
        return fail_with(settled.error());
    const int bits =
        params.bits_per_raw_sample > 0 ? params.bits_per_raw_sample : params.bits_per_coded_sample;
    if (bits > 0 && avcodec_descriptor_get(params.codec_id) != nullptr &&
        (avcodec_descriptor_get(params.codec_id)->props & AV_CODEC_PROP_LOSSLESS) != 0) {
        format.bits_per_sample = static_cast<std::uint32_t>(bits);
    }
    return std::make_unique<LibraryDecoder>(std::move(state), std::move(format));
}

}  // namespace vantor
