#include "decoding/module/track_length.hpp"

#include "decoding/module/lame_header.hpp"
#include "decoding/module/ogg_links.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

std::optional<ItunesGapless> itunes_gapless(const AVFormatContext& format, const AVStream& stream) {
    const AVDictionaryEntry* entry = av_dict_get(stream.metadata, "iTunSMPB", nullptr, 0);
    if (entry == nullptr) entry = av_dict_get(format.metadata, "iTunSMPB", nullptr, 0);
    if (entry == nullptr) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    const std::string_view text = entry->value;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number, 16);
        if (error != std::errc{} || (end != text.data() + text.size() && *end != ' ')) return std::nullopt;
        numbers.push_back(number);
        at = static_cast<std::size_t>(end - text.data());
    }
    // A delay beyond a few packets is no encoder's.
    if (numbers.size() < 4 || numbers[3] == 0 || numbers[1] > 16384) return std::nullopt;
    return ItunesGapless{.delay = numbers[1], .frames = numbers[3]};
}

std::optional<std::uint64_t> zero_padded_mp3_end(ReaderState& in) {
    if (std::string_view(in.format->iformat->name) != "mp3" || !in.source->complete()) return std::nullopt;
    const auto size = in.source->known_size();
    if (!size) return std::nullopt;
    std::uint64_t sound_end = *size;
    std::vector<char> block(64 * 1024);
    while (sound_end > 0) {
        const std::uint64_t from = sound_end > block.size() ? sound_end - block.size() : 0;
        if (!in.source->seek(from)) return std::nullopt;
        const std::size_t wanted = static_cast<std::size_t>(sound_end - from);
        std::size_t got = 0;
        while (got < wanted) {
            const auto read = in.source->read({block.data() + got, wanted - got});
            if (!read || *read == 0) return std::nullopt;
            got += *read;
        }
        const auto last = std::find_if(block.rbegin() + static_cast<std::ptrdiff_t>(block.size() - wanted),
                                       block.rend(), [](char c) { return c != 0; });
        if (last != block.rend()) {
            sound_end = from + static_cast<std::uint64_t>(block.rend() - last);
            break;
        }
        sound_end = from;
    }
    if (*size - sound_end <= max_mp3_frame_bytes) return std::nullopt;
    return sound_end + max_mp3_frame_bytes;
}

namespace {

/// The frames that a whole WAV file's data chunk states, where that is more than the file holds: the
/// library counts only what is there. A recorder that streams states no size, or the largest.
std::optional<std::uint64_t> wav_stated_frames(ReaderState& in) {
    const int block = in.stream->codecpar->block_align;
    const auto size = in.source->known_size();
    if (std::string_view(in.format->iformat->name) != "wav" || !in.source->complete() || !size ||
        block <= 0 || !in.source->seek(0))
        return std::nullopt;
    std::string head(4096, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const auto read = in.source->read({head.data() + got, head.size() - got});
        if (!read || *read == 0) break;
        got += *read;
    }
    head.resize(got);
    if (!head.starts_with("RIFF") || head.size() < 12 || head.substr(8, 4) != "WAVE") return std::nullopt;
    const auto le32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(head[at + i]);
        return value;
    };
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const std::uint32_t length = le32(at + 4);
        if (head.substr(at, 4) == "data") {
            if (length == 0 || length == 0xffffffffU || at + 8 + length <= *size) return std::nullopt;
            return length / static_cast<std::uint64_t>(block);
        }
        at += 8 + std::size_t{length} + (length & 1);
    }
    return std::nullopt;
}

}  // namespace

Result<void> settle_track_length(ReaderState& in, TrackFormat& format, std::optional<double> stated_secs) {
    const AVCodecParameters& params = *in.stream->codecpar;
    // A length guessed from the bit rate is no length.
    const bool guessed = in.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    std::int64_t duration = in.stream->duration;
    // Matroska states the length of the whole file only.
    if (duration == AV_NOPTS_VALUE && in.format->duration != AV_NOPTS_VALUE &&
        std::string_view(in.format->iformat->name).starts_with("matroska")) {
        duration = av_rescale_q(in.format->duration, AVRational{1, AV_TIME_BASE}, in.stream->time_base);
    }
    if (duration != AV_NOPTS_VALUE && duration > 0 && !guessed) {
        format.duration_secs = static_cast<double>(duration) * av_q2d(in.stream->time_base);
        in.stated_frames = av_rescale_q(duration, in.stream->time_base, {1, params.sample_rate});
        if (std::string_view(in.format->iformat->name).starts_with("mov")) in.total_frames = in.stated_frames;
        // An Opus stream's length counts the pre-skip that decoding drops.
        if (params.codec_id == AV_CODEC_ID_OPUS && params.initial_padding > 0 &&
            static_cast<std::uint64_t>(params.initial_padding) < *in.stated_frames) {
            *in.stated_frames -= static_cast<std::uint64_t>(params.initial_padding);
            format.duration_secs = static_cast<double>(*in.stated_frames) / params.sample_rate;
        }
    }
    // Only the data chunk tells how much of a WAV file is missing.
    if (std::string_view(in.format->iformat->name) == "wav") {
        if (const auto frames = wav_stated_frames(in); frames && *frames > in.stated_frames.value_or(0))
            in.stated_frames = frames;
        if (const auto back = in.source->seek(in.position); !back) return fail_with(back.error());
    }
    // The library takes the last stream of a chained Ogg file for the whole.
    if (std::string_view(in.format->iformat->name) == "ogg") {
        const std::vector<std::uint64_t> streams = chained_ogg_streams(*in.source);
        if (!streams.empty()) {
            in.chained = true;
            in.stated_frames = 0;
            for (const std::uint64_t frames : streams) in.stated_frames = *in.stated_frames + frames;
            format.duration_secs = static_cast<double>(*in.stated_frames) / params.sample_rate;
        }
        // The last page's position ends a Vorbis stream. The library counts a frame's worth too
        // many before its first packet where that page is also the first (a short track), and
        // drops as many real frames from its end. The headers of each stream of a chain show where
        // the next begins.
        if (params.codec_id == AV_CODEC_ID_VORBIS && in.stated_frames) {
            in.total_frames = in.stated_frames;
            in.ends_at_total = true;
            std::uint64_t end = 0;
            for (const std::uint64_t frames : streams) in.stream_ends.push_back(end += frames);
        }
        if (const auto back = in.source->seek(in.position); !back) return fail_with(back.error());
    }
    // Without an edit list or a LAME header, only iTunes' comment tells where the encoder's
    // padding begins: counted from the first frame decoded, the delay that is dropped included.
    const bool mp4 = std::string_view(in.format->iformat->name).starts_with("mov");
    if (const auto gapless = itunes_gapless(*in.format, *in.stream); gapless && (mp4 || in.lead > 0)) {
        const std::uint64_t end = in.lead + gapless->frames;
        if (!mp4 || !in.total_frames || end < *in.total_frames) {
            in.total_frames = end;
            in.stated_frames = end;
            format.duration_secs = static_cast<double>(gapless->frames) / params.sample_rate;
        }
    }
    // The LAME header's frame count holds the encoder's delay and padding, which decoding drops:
    // the sound is shorter by both. Trusted where the library read the same header, or where junk
    // between the tags and the sound hid it from the library, which then drops neither.
    if (params.codec_id == AV_CODEC_ID_MP3 && (in.stated_frames || in.origin_pts == 0)) {
        const auto header = lame_header(*in.source, max_mp3_frame_bytes);
        const std::uint64_t whole = header ? header->mp3_frames * header->frame_samples : 0;
        const std::uint64_t tail = header ? std::max(header->end_pad, mp3_decoder_delay) : 0;
        const bool whole_holds_sound = header && whole > header->start_pad + tail;
        const auto start_skip = static_cast<std::uint64_t>(
            av_rescale_q(in.origin_pts, in.stream->time_base, {1, params.sample_rate}));
        if (whole_holds_sound && in.origin_pts > 0 && whole == in.stated_frames &&
            start_skip == header->start_pad + mp3_decoder_delay) {
            in.stated_frames = whole - header->start_pad - tail;
            format.duration_secs = static_cast<double>(*in.stated_frames) / params.sample_rate;
        } else if (whole_holds_sound && in.origin_pts == 0 && header->after_junk) {
            // The decoder's own delay lies before the sound and the encoder's padding after it.
            in.header_lead = header->start_pad + mp3_decoder_delay;
            in.lead = *in.header_lead;
            in.discard_until = in.lead;
            in.total_frames = whole + mp3_decoder_delay - tail;
            in.stated_frames = whole - header->start_pad - tail;
            format.duration_secs = static_cast<double>(*in.stated_frames) / params.sample_rate;
        }
        if (const auto back = in.source->seek(in.position); !back) return fail_with(back.error());
    }
    if (in.lead > 0 && !format.duration_secs && stated_secs && std::isfinite(*stated_secs) &&
        *stated_secs > 0) {
        in.record_end = in.lead + static_cast<std::uint64_t>(std::llround(*stated_secs * params.sample_rate));
    }
    return {};
}

}  // namespace vantor
