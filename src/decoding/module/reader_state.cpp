#include "decoding/module/reader_state.hpp"

#include "decoding/module/track_length.hpp"

extern "C" {
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace vantor {
namespace {

// Audio containers only: a text file that names other files (a playlist, a concatenation list)
// must never be opened as one. WavPack, Monkey's Audio, DSF and DSDIFF ("iff") are here because a
// server without a transcoder for them answers a request for FLAC with the file as it is; Matroska,
// TAK and Shorten because the server lists them as audio and sends them as they are.
constexpr const char* container_whitelist =
    "flac,mp3,mov,mp4,m4a,wav,aac,ogg,aiff,w64,wv,ape,dsf,iff,matroska,tak,shn";
constexpr int io_buffer_bytes = 64 * 1024;

int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

}  // namespace

std::string av_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int ReaderState::read_packet() {
    const int read = av_read_frame(format, packet);
    if (read == 0 && !first_packet_pos && packet->stream_index == stream->index && packet->pos >= 0)
        first_packet_pos = packet->pos;
    return read;
}

std::int64_t ReaderState::frame_at(std::int64_t pts, int frames) const {
    const AVCodecParameters& params = *stream->codecpar;
    const std::int64_t index = av_rescale_q(pts - origin_pts, stream->time_base, {1, params.sample_rate});
    const std::int64_t delay = std::max(params.initial_padding, 0);
    // A decoder just opened drops the encoder's delay from the first packet it decodes, whichever
    // that is, and moves the block's time on by as much.
    const std::int64_t cut = decoder_fresh ? delay : 0;
    const std::int64_t packet = frames + cut;
    // Opus encoders keep to one packet length, which the codec itself doesn't fix.
    const bool one_packet_size =
        params.frame_size > 0 ? packet == params.frame_size : params.codec_id == AV_CODEC_ID_OPUS;
    const std::int64_t tick = av_rescale_q(1, stream->time_base, {1, params.sample_rate});
    const std::int64_t start = index - cut;
    if (!one_packet_size || frames <= 0 || tick <= 1 || start + delay < 0) return index;
    const std::int64_t on_grid = (start + delay + packet / 2) / packet * packet - delay;
    // Each of the packet's time and the delay's is rounded to a tick.
    const std::int64_t off_by_at_most = (cut > 0 ? tick : tick / 2) + 1;
    return std::abs(on_grid - start) <= off_by_at_most ? on_grid + cut : index;
}

Result<void> ReaderState::open_codec(const AVCodec* decoder, std::string_view extradata) {
    avcodec_free_context(&codec);
    codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr) return fail("create decoder failed: out of memory");
    avcodec_parameters_to_context(codec, stream->codecpar);
    codec->pkt_timebase = stream->time_base;
    if (!extradata.empty()) {
        av_freep(&codec->extradata);
        codec->extradata =
            static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (codec->extradata == nullptr) return fail("create decoder failed: out of memory");
        std::copy(extradata.begin(), extradata.end(), codec->extradata);
        codec->extradata_size = static_cast<int>(extradata.size());
    }
    if (const int ready = avcodec_open2(codec, decoder, nullptr); ready < 0) {
        return fail("create decoder failed: {}", av_text(ready));
    }
    decoder_fresh = true;
    return {};
}

ChainHeader ReaderState::take_chain_header() {
    if (!chained || stream->codecpar->codec_id != AV_CODEC_ID_VORBIS) return ChainHeader::None;
    // A header packet: its type (1 identification, 3 comments, 5 set-up) and the codec's name.
    const std::string_view bytes(reinterpret_cast<const char*>(packet->data),
                                 static_cast<std::size_t>(std::max(packet->size, 0)));
    const char type = bytes.empty() ? 0 : bytes[0];
    if ((type != 1 && type != 3 && type != 5) || bytes.substr(1, 6) != "vorbis") return ChainHeader::None;
    if (type == 1) {
        chain_headers.clear();
        // The next stream starts where this one's sound ended.
        if (stream_playing + 1 < stream_ends.size()) frames_out = stream_ends[stream_playing++];
    }
    chain_headers.emplace_back(bytes);
    av_packet_unref(packet);
    if (type != 5) return ChainHeader::Taken;
    if (chain_headers.size() != 3) {
        chain_headers.clear();
        return ChainHeader::Taken;
    }
    // The three headers as the decoder takes them: the first two lengths laced, then all three.
    std::string extradata(1, '\x02');
    for (std::size_t i = 0; i < 2; ++i) {
        extradata.append(chain_headers[i].size() / 255, '\xff');
        extradata += static_cast<char>(chain_headers[i].size() % 255);
    }
    for (const std::string& header : chain_headers) extradata += header;
    chain_headers.clear();
    if (open_codec(codec->codec, extradata)) return ChainHeader::Taken;
    // Half a decoder is none: the next seek opens the file again.
    close();
    return ChainHeader::Failed;
}

void ReaderState::close() {
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    av_packet_free(&packet);
    av_frame_free(&frame);
    stream = nullptr;
    chain_headers.clear();
    stream_playing = 0;
    last_packet_cut = false;
    draining = false;
    packet_held = false;
    held.clear();
}

Result<void> ReaderState::open_format() {
    if (source->complete()) return open_format(false);
    auto opened = open_format(true);
    if (opened || !io_error.empty()) return opened;
    close();
    if (const auto moved = source->seek(0); !moved) return fail_with(moved.error());
    position = 0;
    return open_format(false);
}

int ReaderState::read(void* opaque, std::uint8_t* buffer, int size) {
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

std::optional<std::uint64_t> ReaderState::size() const {
    const auto size = source->known_size();
    return size && end ? std::min(*size, *end) : size;
}

std::int64_t ReaderState::seek(void* opaque, std::int64_t offset, int whence) {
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

Result<void> ReaderState::open_format(bool look_ahead_only) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_bytes));
    io =
        avio_alloc_context(buffer, io_buffer_bytes, 0, this, &ReaderState::read, nullptr, &ReaderState::seek);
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
    if (const int opened = avformat_open_input(&format, probe_name.c_str(), nullptr, nullptr); opened < 0) {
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

    if (auto ready = open_codec(decoder); !ready) return ready;
    origin_pts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Matroska's clock starts at the first packet, which begins the encoder's delay (an Opus
    // pre-skip) before the track's first frame.
    if (std::string_view(format->iformat->name).starts_with("matroska") &&
        stream->codecpar->initial_padding > 0 && stream->codecpar->sample_rate > 0) {
        origin_pts += av_rescale_q(stream->codecpar->initial_padding, {1, stream->codecpar->sample_rate},
                                   stream->time_base);
    }
    frames_out = 0;
    lead = undeclared_lame_lead();
    discard_until = lead;
    position_from_timestamp = false;
    return {};
}

std::uint64_t ReaderState::undeclared_lame_lead() {
    if (stream->codecpar->codec_id != AV_CODEC_ID_MP3 || origin_pts > 0) return 0;
    if (header_lead) return *header_lead;
    // iTunes says what its own encoder delayed; the decoder adds its own to that.
    if (const auto gapless = itunes_gapless(*format, *stream)) return gapless->delay + mp3_decoder_delay;
    const AVDictionaryEntry* encoder = av_dict_get(format->metadata, "encoder", nullptr, 0);
    if (encoder != nullptr && std::string_view(encoder->value).starts_with("Lavf")) return lame_lead_frames;
    if (read_packet() < 0) return 0;
    packet_held = true;
    const std::string_view bytes(reinterpret_cast<const char*>(packet->data),
                                 static_cast<std::size_t>(std::max(packet->size, 0)));
    return bytes.find("LAME") != std::string_view::npos ? lame_lead_frames : 0;
}

}  // namespace vantor
