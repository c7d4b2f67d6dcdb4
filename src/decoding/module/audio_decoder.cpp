#include "decoding/module/audio_decoder.hpp"

#include "base/text.hpp"
#include "decoding/decoder.hpp"
#include "decoding/module/lame_header.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace vantor {
namespace {

// Audio containers only: a text file that names other files (a playlist, a concatenation list)
// must never be opened as one. WavPack, Monkey's Audio, DSF and DSDIFF ("iff") are here because a
// server without a transcoder for them answers a request for FLAC with the file as it is.
constexpr const char* container_whitelist = "flac,mp3,mov,mp4,m4a,wav,aac,ogg,aiff,w64,wv,ape,dsf,iff";
constexpr int io_buffer_bytes = 64 * 1024;

// An MP3 made by LAME without its gapless header starts with the encoder's delay and the
// decoder's own: 576 + 529 frames of no sound.
constexpr std::uint64_t mp3_decoder_delay = 529;
constexpr std::uint64_t lame_lead_frames = 576 + mp3_decoder_delay;
// And ends with padding to its last frame, which is less than two frames of 1152.
constexpr std::uint64_t lame_tail_frames = 2 * 1152;

// The largest MP3 frame there is (320 kbit/s at 32 kHz, or 160 kbit/s at 8 kHz, padded): a run of
// zero bytes longer than this at a file's end is no part of its last frame.
constexpr std::uint64_t max_mp3_frame_bytes = 1441;

std::string av_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

/// What the listener is told when the decoder gives up on a file: its codes ("Invalid argument")
/// say nothing to them, and where the sound stopped says what they heard.
std::string damaged_at(std::uint64_t frame, std::uint32_t sample_rate) {
    const std::uint64_t seconds = sample_rate > 0 ? frame / sample_rate : 0;
    if (seconds >= 3600) {
        return fmt::format("the file is damaged at {}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60,
                           seconds % 60);
    }
    return fmt::format("the file is damaged at {}:{:02}", seconds / 60, seconds % 60);
}

int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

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
    return std::string(container);
}

/// What iTunes' gapless comment says of a track, in frames.
struct ItunesGapless {
    std::uint64_t delay = 0;
    std::uint64_t frames = 0;
};

/// "iTunSMPB" holds hexadecimal numbers: the second is the encoder's delay, the fourth the count of
/// the track's own frames, its delay and padding left out. In an M4A the library drops the delay
/// that the comment gives, but not the padding; in an MP3 neither.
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

/// The library's reader and decoder over one byte source, and where decoding stands.
struct ReaderState {
    std::unique_ptr<ByteSource> source;
    std::string probe_name;
    /// The last failure of the byte source, which the library only sees as an I/O error.
    std::string io_error;
    std::uint64_t position = 0;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVStream* stream = nullptr;
    bool draining = false;

    /// The index of the next frame the decoder gives.
    std::uint64_t frames_out = 0;
    /// Frames before this index are decoded but not given: how a seek lands on its frame.
    std::uint64_t discard_until = 0;
    /// After a library seek the next frame's timestamp tells where it landed.
    bool position_from_timestamp = false;
    std::int64_t origin_pts = 0;
    /// MP4 keeps the encoder's tail padding; its stated length is the truth.
    std::optional<std::uint64_t> total_frames;
    /// Frames of encoder delay before the track's first frame, that no header declared.
    std::uint64_t lead = 0;
    /// The delay that a LAME header gives, where the library passed over that header.
    std::optional<std::uint64_t> header_lead;
    /// The end that the track's record gives, where the stream tells none: frames after it are
    /// held back, and dropped when the stream ends within the encoder's padding.
    std::optional<std::uint64_t> record_end;
    std::vector<float> held;
    /// The first packet, read at opening to learn the encoder, waiting to be decoded.
    bool packet_held = false;
    /// Where the track's first packet lies, once it has been read.
    std::optional<std::int64_t> first_packet_pos;
    /// The length the container states, in frames.
    std::optional<std::uint64_t> stated_frames;
    /// Where the file's sound ends, when bytes that are not sound follow it: the library sees the
    /// file as ending here.
    std::optional<std::uint64_t> end;
    /// The end of the sound given so far, counted from the track's first frame.
    std::uint64_t reached = 0;
    /// Where the sound ends, once decoding has got there: whatever the header says, a seek past it
    /// lands there.
    std::optional<std::uint64_t> sound_end;

    ~ReaderState() { close(); }

    int read_packet() {
        const int read = av_read_frame(format, packet);
        if (read == 0 && !first_packet_pos && packet->stream_index == stream->index && packet->pos >= 0)
            first_packet_pos = packet->pos;
        return read;
    }

    void close() {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
        av_packet_free(&packet);
        av_frame_free(&frame);
        stream = nullptr;
        draining = false;
        packet_held = false;
        held.clear();
    }

    /// Reads the header of a download as if it could not seek, so that no demuxer looks at the end of
    /// the file and sound waits for the whole download; a few files need the seeks, and get them.
    Result<void> open_format() {
        if (source->complete()) return open_format(false);
        auto opened = open_format(true);
        if (opened || !io_error.empty()) return opened;
        close();
        if (const auto moved = source->seek(0); !moved) return fail_with(moved.error());
        position = 0;
        return open_format(false);
    }

    static int read(void* opaque, std::uint8_t* buffer, int size) {
        auto& self = *static_cast<ReaderState*>(opaque);
        if (self.end) {
            if (self.position >= *self.end) return AVERROR_EOF;
            size = static_cast<int>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(size), *self.end - self.position));
        }
        const auto got = self.source->read({reinterpret_cast<char*>(buffer), static_cast<std::size_t>(size)});
        if (!got) {
            self.io_error = got.error();
            return AVERROR(EIO);
        }
        if (*got == 0) return AVERROR_EOF;
        self.position += *got;
        return static_cast<int>(*got);
    }

    /// The size the library sees.
    std::optional<std::uint64_t> size() const {
        const auto size = source->known_size();
        return size && end ? std::min(*size, *end) : size;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto& self = *static_cast<ReaderState*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) {
            // Asked often, and must not wait for a download.
            const auto size = self.size();
            return size ? static_cast<std::int64_t>(*size) : AVERROR(ENOSYS);
        }
        std::int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<std::int64_t>(self.position);
        if (whence == SEEK_END) {
            // The library asks this when the size is unknown; a download must not be waited for.
            const auto size = self.size();
            if (!size) return AVERROR(ENOSYS);
            base = static_cast<std::int64_t>(*size);
        }
        std::int64_t target = 0;
        // A damaged file may ask for any offset; one past the range of a position goes nowhere.
        if (__builtin_add_overflow(base, offset, &target) || target < 0) return AVERROR(EINVAL);
        const auto moved = self.source->seek(static_cast<std::uint64_t>(target));
        if (!moved) {
            self.io_error = moved.error();
            return AVERROR(EIO);
        }
        self.position = *moved;
        return target;
    }

    /// With `look_ahead_only`, the header is read while the source claims to be unseekable.
    Result<void> open_format(bool look_ahead_only) {
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_bytes));
        io = avio_alloc_context(buffer, io_buffer_bytes, 0, this, &ReaderState::read, nullptr,
                                &ReaderState::seek);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        format = avformat_alloc_context();
        if (io == nullptr || packet == nullptr || frame == nullptr || format == nullptr) {
            if (io == nullptr) av_free(buffer);
            return fail("probe audio failed: out of memory");
        }
        io->seekable = look_ahead_only ? 0 : AVIO_SEEKABLE_NORMAL;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->format_whitelist = av_strdup(container_whitelist);
        format->io_open = refuse_nested_open;
        // The stream's parameters are known from its first packets. Waiting for a first timestamp
        // would read up to fifty more, which a stream that is still being converted has not sent yet.
        format->max_ts_probe = 1;
        if (const int opened = avformat_open_input(&format, probe_name.c_str(), nullptr, nullptr);
            opened < 0) {
            if (!io_error.empty()) return fail("probe audio failed: {}", io_error);
            // A damaged file makes a demuxer believe in tables of any size, which it then can't
            // allocate, or in blocks that run past its end, which it reports as a failure to read:
            // the file is at fault, not the memory or the disk.
            if (opened == AVERROR(ENOMEM) || opened == AVERROR_INVALIDDATA || opened == AVERROR(EIO) ||
                opened == AVERROR_EOF) {
                return fail("probe audio failed: the file is not readable audio");
            }
            return fail("probe audio failed: {}", av_text(opened));
        }

        // Still unseekable: some demuxers would look for their length at the end.
        if (const int found = avformat_find_stream_info(format, nullptr); found < 0 && !io_error.empty()) {
            return fail("probe audio failed: {}", io_error);
        }
        const AVCodec* decoder = nullptr;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (index < 0 || decoder == nullptr) return fail("no supported audio track found");
        io->seekable = AVIO_SEEKABLE_NORMAL;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
        }
        stream = format->streams[index];

        codec = avcodec_alloc_context3(decoder);
        if (codec == nullptr) return fail("create decoder failed: out of memory");
        avcodec_parameters_to_context(codec, stream->codecpar);
        codec->pkt_timebase = stream->time_base;
        if (const int ready = avcodec_open2(codec, decoder, nullptr); ready < 0) {
            return fail("create decoder failed: {}", av_text(ready));
        }
        origin_pts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        frames_out = 0;
        lead = undeclared_lame_lead();
        discard_until = lead;
        position_from_timestamp = false;
        return {};
    }

    /// An MP3 whose stream declares no delay (it would start later than 0), made by LAME: its tag
    /// names the FFmpeg muxer that drives LAME (as a server's converter does, writing into a pipe
    /// where the header can't be), or LAME signs its first frame.
    std::uint64_t undeclared_lame_lead() {
        if (stream->codecpar->codec_id != AV_CODEC_ID_MP3 || origin_pts > 0) return 0;
        if (header_lead) return *header_lead;
        // iTunes says what its own encoder delayed; the decoder adds its own to that.
        if (const auto gapless = itunes_gapless(*format, *stream)) return gapless->delay + mp3_decoder_delay;
        const AVDictionaryEntry* encoder = av_dict_get(format->metadata, "encoder", nullptr, 0);
        if (encoder != nullptr && std::string_view(encoder->value).starts_with("Lavf"))
            return lame_lead_frames;
        if (read_packet() < 0) return 0;
        packet_held = true;
        const std::string_view bytes(reinterpret_cast<const char*>(packet->data),
                                     static_cast<std::size_t>(std::max(packet->size, 0)));
        return bytes.find("LAME") != std::string_view::npos ? lame_lead_frames : 0;
    }
};

/// The decoder over the library's reader, with the state above.
class LibraryDecoder final : public OpenedDecoder {
  public:
    LibraryDecoder(std::unique_ptr<ReaderState> state, TrackFormat format)
        : OpenedDecoder(std::move(format)), in_(std::move(state)) {}

    DecodeOutcome decode_next(std::vector<float>& out) override;
    Result<std::uint64_t> seek(double seconds) override;

  private:
    Result<void> reopen();
    void convert(const AVFrame& frame, std::vector<float>& out);

    std::unique_ptr<ReaderState> in_;
};

// Far above any audio packet or index, and above the largest cover art that a tag holds.
constexpr std::size_t max_ffmpeg_allocation_bytes = std::size_t{256} << 20;

Result<void> LibraryDecoder::reopen() {
    in_->close();
    in_->io_error.clear();
    in_->position = 0;
    if (const auto moved = in_->source->seek(0); !moved) return fail_with(moved.error());
    auto opened = in_->open_format();
    // Half an opening is none: the next seek opens again, and decoding reports the loss.
    if (!opened) in_->close();
    return opened;
}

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

void LibraryDecoder::convert(const AVFrame& frame, std::vector<float>& out) {
    const std::uint32_t width = channels();
    ReaderState& in = *in_;
    const auto frames = static_cast<std::uint64_t>(frame.nb_samples);
    if (in.position_from_timestamp) {
        in.position_from_timestamp = false;
        const std::int64_t pts =
            frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        if (pts != AV_NOPTS_VALUE) {
            const std::int64_t index =
                av_rescale_q(pts - in.origin_pts, in.stream->time_base, {1, static_cast<int>(sample_rate())});
            in.frames_out = static_cast<std::uint64_t>(std::max<std::int64_t>(index, 0));
        } else {
            in.frames_out = in.discard_until;
        }
    }
    const std::uint64_t skip =
        in.discard_until > in.frames_out ? std::min(frames, in.discard_until - in.frames_out) : 0;
    std::uint64_t keep = frames - skip;
    if (in.total_frames) {
        const std::uint64_t left =
            in.total_frames > in.frames_out + skip ? *in.total_frames - in.frames_out - skip : 0;
        keep = std::min(keep, left);
    }
    const std::uint64_t first_kept = in.frames_out + skip;
    in.frames_out += frames;
    if (keep == 0) return;

    std::uint64_t to_out = keep;
    if (in.record_end) {
        to_out = *in.record_end > first_kept ? std::min(keep, *in.record_end - first_kept) : 0;
        if (in.held.size() / width + (keep - to_out) > lame_tail_frames) {
            // The stream goes on beyond the record's length: it was the record that fell short.
            in.record_end.reset();
            out.insert(out.end(), in.held.begin(), in.held.end());
            in.held.clear();
            to_out = keep;
        }
    }
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const auto append = [&](std::size_t first, std::size_t count, std::vector<float>& to) {
        if (count == 0) return;
        switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8: append_frames<std::uint8_t>(frame, planar, first, count, width, to); break;
            case AV_SAMPLE_FMT_S16:
                append_frames<std::int16_t>(frame, planar, first, count, width, to);
                break;
            case AV_SAMPLE_FMT_S32:
                append_frames<std::int32_t>(frame, planar, first, count, width, to);
                break;
            case AV_SAMPLE_FMT_S64:
                append_frames<std::int64_t>(frame, planar, first, count, width, to);
                break;
            case AV_SAMPLE_FMT_FLT: append_frames<float>(frame, planar, first, count, width, to); break;
            case AV_SAMPLE_FMT_DBL: append_frames<double>(frame, planar, first, count, width, to); break;
            default: break;
        }
    };
    append(skip, to_out, out);
    append(skip + to_out, keep - to_out, in.held);
    if (to_out > 0) in.reached = std::max(in.reached, first_kept + to_out - std::min(in.lead, first_kept));
}

DecodeOutcome LibraryDecoder::decode_next(std::vector<float>& out) {
    ReaderState& in = *in_;
    if (in.format == nullptr) return {DecodeStep::Failed, "read packet failed: no open stream"};
    const std::size_t before = out.size();
    for (;;) {
        if (in.total_frames && in.frames_out >= *in.total_frames) return {DecodeStep::End, {}};
        int received = avcodec_receive_frame(in.codec, in.frame);
        if (received == 0) {
            convert(*in.frame, out);
            av_frame_unref(in.frame);
            if (out.size() > before) {
                lengthen_to(static_cast<double>(in.reached) / sample_rate());
                return {DecodeStep::Samples, {}};
            }
            continue;
        }
        if (received == AVERROR_EOF) {
            // Counted from frames decoded, unless a seek has not yet learnt where it landed.
            if (!in.position_from_timestamp) {
                const std::uint64_t end =
                    in.record_end ? std::min(in.frames_out, *in.record_end) : in.frames_out;
                in.sound_end = end > in.lead ? end - in.lead : 0;
            }
            return {DecodeStep::End, {}};
        }
        if (received == AVERROR_INVALIDDATA) continue;
        if (received != AVERROR(EAGAIN))
            return {DecodeStep::Failed, damaged_at(in.frames_out, sample_rate())};

        const int read = std::exchange(in.packet_held, false) ? 0 : in.read_packet();
        if (read < 0 && !in.io_error.empty())
            return {DecodeStep::Failed, "read packet failed: " + in.io_error};
        // Tags after the last block (APE tags after WavPack audio) read as a broken block to a
        // demuxer that did not seek to the end to find them: once the stated length is out, that
        // is the end.
        const bool tail =
            read == AVERROR_INVALIDDATA && in.stated_frames && in.frames_out >= *in.stated_frames;
        if (read == AVERROR_EOF || tail) {
            in.draining = true;
            avcodec_send_packet(in.codec, nullptr);
            continue;
        }
        if (read < 0) return {DecodeStep::Failed, damaged_at(in.frames_out, sample_rate())};
        if (in.packet->stream_index != in.stream->index) {
            av_packet_unref(in.packet);
            continue;
        }
        const int sent = avcodec_send_packet(in.codec, in.packet);
        av_packet_unref(in.packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
            return {DecodeStep::Failed, damaged_at(in.frames_out, sample_rate())};
        }
    }
}

Result<std::uint64_t> LibraryDecoder::seek(double seconds) {
    ReaderState& in = *in_;
    if (!std::isfinite(seconds)) return fail("invalid seek position");
    auto target = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * sample_rate()));
    if (in.sound_end) target = std::min(target, *in.sound_end);
    // Counted from the first frame decoded, the encoder's undeclared delay included.
    const std::uint64_t decoded_target = target + in.lead;
    in.held.clear();

    if (!in.source->complete()) {
        // Finding a frame by time would read the end of the file, so walk from what was seen.
        if (in.format == nullptr || decoded_target < in.frames_out || in.draining) {
            if (auto reopened = reopen(); !reopened) return fail("seek failed: {}", reopened.error());
        }
        in.discard_until = decoded_target;
        return target;
    }
    // Once read to its end, the Ogg reader's search lands well before its target and says it is
    // there: a fresh reader searches from where a first play would.
    if (in.format == nullptr || in.draining) {
        if (auto reopened = reopen(); !reopened) return fail("seek failed: {}", reopened.error());
    }
    in.io_error.clear();
    // A lossy decoder needs the frames before its target to sound right at it.
    const AVCodecDescriptor* codec = avcodec_descriptor_get(in.stream->codecpar->codec_id);
    const bool lossless = codec != nullptr && (codec->props & AV_CODEC_PROP_LOSSLESS) != 0;
    const std::uint64_t preroll = lossless ? 0 : sample_rate() / 4;
    if (target <= preroll && !lossless) {
        // Near the start, only a fresh open drops the encoder's delay the way the first play did.
        if (auto reopened = reopen(); !reopened) return fail("seek failed: {}", reopened.error());
        in.discard_until = decoded_target;
        return target;
    }
    const int rate = static_cast<int>(sample_rate());
    // The library's search can fail near a file's end (a FLAC without a seek table): an earlier
    // place then serves, decoded forward from there, and at worst the start.
    std::int64_t from = static_cast<std::int64_t>(decoded_target > preroll ? decoded_target - preroll : 0);
    for (std::int64_t back = 0;; back = back == 0 ? 10LL * rate : back * 4) {
        const std::int64_t tried = std::max<std::int64_t>(from - back, 0);
        if (tried == 0 && back != 0) {
            if (auto reopened = reopen(); !reopened) return fail("seek failed: {}", reopened.error());
            in.discard_until = decoded_target;
            return target;
        }
        const std::int64_t timestamp = in.origin_pts + av_rescale_q(tried, {1, rate}, in.stream->time_base);
        const int sought = av_seek_frame(in.format, in.stream->index, timestamp, AVSEEK_FLAG_BACKWARD);
        if (sought >= 0) {
            from = tried;
            break;
        }
        if (!in.io_error.empty()) return fail("seek failed: {}", in.io_error);
        if (tried == 0) return fail("seek failed: {}", av_text(sought));
    }
    avcodec_flush_buffers(in.codec);
    if (std::exchange(in.packet_held, false)) av_packet_unref(in.packet);
    in.draining = false;
    // Landed on the track's first packet, whose first frame's timestamp then counts the encoder's
    // delay (an Opus stream's pre-skip) that decoding drops: only a fresh open drops it the way the
    // first play did.
    if (in.first_packet_pos) {
        const int read = in.read_packet();
        if (read == 0 && in.packet->stream_index == in.stream->index &&
            in.packet->pos == *in.first_packet_pos) {
            av_packet_unref(in.packet);
            if (auto reopened = reopen(); !reopened) return fail("seek failed: {}", reopened.error());
            in.discard_until = decoded_target;
            return target;
        }
        in.packet_held = read == 0;
    }
    // Where the seek went, until the first frame's timestamp says exactly: a track that had played
    // to its stated end must not look ended still.
    in.frames_out = static_cast<std::uint64_t>(from);
    in.discard_until = decoded_target;
    in.position_from_timestamp = true;
    return target;
}

/// Where a whole MP3 file's sound ends when zero bytes, more than a frame could hold, follow it; its
/// last frame's own zeros are kept.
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

    // A length guessed from the bit rate is no length.
    const bool guessed = in.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    if (in.stream->duration != AV_NOPTS_VALUE && in.stream->duration > 0 && !guessed) {
        format.duration_secs = static_cast<double>(in.stream->duration) * av_q2d(in.stream->time_base);
        in.stated_frames = av_rescale_q(in.stream->duration, in.stream->time_base, {1, params.sample_rate});
        if (std::string_view(in.format->iformat->name).starts_with("mov")) in.total_frames = in.stated_frames;
        // An Opus stream's length counts the pre-skip that decoding drops.
        if (params.codec_id == AV_CODEC_ID_OPUS && params.initial_padding > 0 &&
            static_cast<std::uint64_t>(params.initial_padding) < *in.stated_frames) {
            *in.stated_frames -= static_cast<std::uint64_t>(params.initial_padding);
            format.duration_secs = static_cast<double>(*in.stated_frames) / params.sample_rate;
        }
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
    const int bits =
        params.bits_per_raw_sample > 0 ? params.bits_per_raw_sample : params.bits_per_coded_sample;
    if (bits > 0 && avcodec_descriptor_get(params.codec_id) != nullptr &&
        (avcodec_descriptor_get(params.codec_id)->props & AV_CODEC_PROP_LOSSLESS) != 0) {
        format.bits_per_sample = static_cast<std::uint32_t>(bits);
    }
    return std::make_unique<LibraryDecoder>(std::move(state), std::move(format));
}

}  // namespace vantor
