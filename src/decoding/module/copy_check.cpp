/*
 * Shows that retagging left a file's sound alone by demuxing the original and the copy and
 * comparing what comes out, without decoding a sample. Each file is wrapped in a reader that feeds
 * FFmpeg from a ByteSource through callbacks and owns the FFmpeg objects it needs. Fields and
 * pictures are compared first, from what opening the files gave. The packets are then read in step
 * to the end, which uses both readers up.
 */
#include "decoding/module/copy_check.hpp"

#include "base/text.hpp"
#include "decoding/byte_source.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vantor {
namespace {

// The containers that we tag, and no other: the demuxers of lists that name other files never run.
constexpr const char* container_whitelist = "flac,mp3,mov,mp4,m4a,wav,ogg,aiff,wv,ape,mpc,mpc8";
constexpr int io_buffer_bytes = 64 * 1024;

int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

/// A field's key as the decoding library gives it, lowered and without spaces, underscores or
/// dashes, the same in every tag format we write.
std::string plain_key(std::string_view key) {
    // "Album Artist", "album_artist" and "ALBUMARTIST" all become "albumartist", so their values
    // meet under one key.
    std::string plain;
    for (const char c : key) {
        if (is_ascii_alphanumeric(c)) plain += ascii_lower(c);
    }
    return plain;
}

std::string byte_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One file as the decoding library reads it.
class Demuxed {
  public:
    static Result<std::unique_ptr<Demuxed>> open(ByteSource& source) {
        // The I/O context keeps this object's address as its callback argument, so the object
        // lives on the heap and never moves. Owning it before `open_format` runs lets the
        // destructor release a half-finished opening.
        auto demuxed = std::unique_ptr<Demuxed>(new Demuxed(source));
        if (auto opened = demuxed->open_format(); !opened) return fail_with(opened.error());
        return demuxed;
    }

    // The format goes first, since closing it may still use the I/O context, which custom I/O
    // leaves to us. The buffer is freed through `io_->buffer` because FFmpeg may have replaced the
    // one we allocated, and `avio_context_free` does not free it.
    ~Demuxed() {
        avformat_close_input(&format_);
        if (io_ != nullptr) av_freep(&io_->buffer);
        avio_context_free(&io_);
        av_packet_free(&packet_);
    }
    Demuxed(const Demuxed&) = delete;
    Demuxed& operator=(const Demuxed&) = delete;

    /// The streams of sound, in order, without the pictures.
    std::vector<const AVStream*> audio_streams() const {
        std::vector<const AVStream*> streams;
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVStream* stream = format_->streams[i];
            if (!is_picture(stream)) streams.push_back(stream);
        }
        return streams;
    }

    // One entry for each stream that isn't sound, in stream order. A stream with no attached
    // picture adds an empty string, so its coming or going still counts as a change.
    std::vector<std::string> pictures() const {
        std::vector<std::string> pictures;
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVStream* stream = format_->streams[i];
            if (is_picture(stream))
                pictures.push_back(byte_text(stream->attached_pic.data, stream->attached_pic.size));
        }
        return pictures;
    }

    /// Every tag field of the file and of its streams of sound, by plain key, values in order.
    std::map<std::string, std::vector<std::string>> fields() const {
        std::map<std::string, std::vector<std::string>> fields;
        const auto add = [&](const AVDictionary* dictionary) {
            const AVDictionaryEntry* entry = nullptr;
            while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
                fields[plain_key(entry->key)].emplace_back(entry->value);
            }
        };
        add(format_->metadata);
        for (const AVStream* stream : audio_streams()) add(stream->metadata);
        return fields;
    }

    /// The next packet of sound, its stream counted among the streams of sound; none at the end.
    /// Fails when the bytes stop making packets before the end.
    Result<const AVPacket*> next_audio_packet() {
        for (;;) {
            // The pointer handed out is this one reused packet, so it and its bytes last only
            // until the next call.
            av_packet_unref(packet_);
            const int read = av_read_frame(format_, packet_);
            if (read == AVERROR_EOF) return nullptr;
            if (read < 0) return fail("its audio doesn't read to the end");
            const AVStream* stream = format_->streams[packet_->stream_index];
            if (is_picture(stream)) continue;
            // Counting only the streams of sound before this one keeps the index steady when a
            // picture stream comes or goes: with a picture at 0 and sound at 1, the sound has
            // index 0.
            audio_index_ = 0;
            for (int i = 0; i < packet_->stream_index; ++i)
                audio_index_ += is_picture(format_->streams[i]) ? 0 : 1;
            return packet_;
        }
    }

    int audio_index() const { return audio_index_; }

    /// The bytes of a packet that are sound: all but a tag at the end of the file.
    std::string_view sound_of(const AVPacket& packet) const {
        std::string_view bytes(reinterpret_cast<const char*>(packet.data),
                               static_cast<std::size_t>(packet.size));
        // With the end at 872, a 200-byte packet at 800 reaches 1000 and loses 128 bytes, which
        // leaves 72. A packet that starts beyond the end is cut to nothing, and one whose position
        // is unknown (negative) stays whole.
        if (end_ && packet.pos >= 0) {
            const std::uint64_t packet_end = static_cast<std::uint64_t>(packet.pos) + bytes.size();
            if (packet_end > *end_)
                bytes.remove_suffix(std::min<std::uint64_t>(bytes.size(), packet_end - *end_));
        }
        return bytes;
    }

  private:
    explicit Demuxed(ByteSource& source) : source_(source) {}

    // A stream that isn't audio counts even without the attached-picture flag, so each stream
    // falls into exactly one of the two groups.
    static bool is_picture(const AVStream* stream) {
        return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 ||
               stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO;
    }

    Result<void> open_format() {
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_bytes));
        io_ = avio_alloc_context(buffer, io_buffer_bytes, 0, this, &Demuxed::read, nullptr, &Demuxed::seek);
        packet_ = av_packet_alloc();
        format_ = avformat_alloc_context();
        if (io_ == nullptr || packet_ == nullptr || format_ == nullptr) {
            // Nothing owns the buffer until the I/O context exists; from then on the destructor
            // frees it.
            if (io_ == nullptr) av_free(buffer);
            return fail("out of memory");
        }
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_->format_whitelist = av_strdup(container_whitelist);
        format_->io_open = refuse_nested_open;
        // The name is only a label, as the bytes come through `pb`. On failure FFmpeg frees the
        // context and nulls `format_`, which the destructor accepts.
        if (avformat_open_input(&format_, "audio", nullptr, nullptr) < 0)
            return fail("its audio can't be read");
        if (audio_streams().empty()) return fail("it holds no audio");
        end_ = id3v1_start();
        return {};
    }

    /// Where an ID3v1 tag at the end of a FLAC file starts: the demuxer's last packet runs to the end
    /// of the file and carries the tag's bytes, which a save may change.
    std::optional<std::uint64_t> id3v1_start() {
        // An ID3v1 tag fills the last 128 bytes and starts with "TAG", so a 1000-byte file is
        // probed at 872.
        const auto size = source_.known_size();
        if (std::string_view(format_->iformat->name) != "flac" || !size || *size < 128) return std::nullopt;
        std::array<char, 3> tag{};
        std::size_t got = 0;
        if (source_.seek(*size - 128)) {
            while (got < tag.size()) {
                const auto read = source_.read(std::span(tag).subspan(got));
                if (!read || *read == 0) break;
                got += *read;
            }
        }
        // The reads above went round the callback, so `position_` still says where FFmpeg left the
        // source. Without going back there, its next read would get the wrong bytes.
        if (!source_.seek(position_)) return std::nullopt;
        if (got != tag.size() || std::string_view(tag.data(), tag.size()) != "TAG") return std::nullopt;
        return *size - 128;
    }

    static int read(void* opaque, std::uint8_t* buffer, int size) {
        auto& self = *static_cast<Demuxed*>(opaque);
        const auto got =
            self.source_.read(std::span(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(size)));
        if (!got) return AVERROR(EIO);
        // FFmpeg wants the end of the file as its own code, not as a count of zero.
        if (*got == 0) return AVERROR_EOF;
        self.position_ += *got;
        return static_cast<int>(*got);
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto& self = *static_cast<Demuxed*>(opaque);
        const auto size = self.source_.known_size();
        if (!size) return AVERROR(EIO);
        // AVSEEK_FORCE may be mixed into `whence` and would spoil the comparisons below.
        // AVSEEK_SIZE asks for the size and moves nothing.
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(*size);
        std::int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<std::int64_t>(self.position_);
        if (whence == SEEK_END) base = static_cast<std::int64_t>(*size);
        // SEEK_END with an offset of -128 in a 1000-byte file gives 872. A sum that overflows or
        // falls below zero is refused.
        std::int64_t target = 0;
        if (__builtin_add_overflow(base, offset, &target) || target < 0) return AVERROR(EINVAL);
        const auto moved = self.source_.seek(static_cast<std::uint64_t>(target));
        if (!moved) return AVERROR(EIO);
        self.position_ = *moved;
        return target;
    }

    ByteSource& source_;
    // Starts at 0 without asking the source, so a source must be handed over at its first byte.
    std::uint64_t position_ = 0;
    /// Where the file's sound ends, when a tag follows it.
    std::optional<std::uint64_t> end_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    int audio_index_ = 0;
};

bool same_parameters(const AVCodecParameters& a, const AVCodecParameters& b) {
    return a.codec_id == b.codec_id && a.sample_rate == b.sample_rate &&
           a.ch_layout.nb_channels == b.ch_layout.nb_channels &&
           a.bits_per_raw_sample == b.bits_per_raw_sample &&
           byte_text(a.extradata, a.extradata_size) == byte_text(b.extradata, b.extradata_size);
}

// The packet's byte position is left out, since tags of another size shift it without touching the
// sound. Of the flags, only the key-frame bit counts.
bool same_packet(const Demuxed& a_file, const AVPacket& a, const Demuxed& b_file, const AVPacket& b) {
    return a_file.audio_index() == b_file.audio_index() && a.pts == b.pts && a.dts == b.dts &&
           a.duration == b.duration && (a.flags & AV_PKT_FLAG_KEY) == (b.flags & AV_PKT_FLAG_KEY) &&
           a_file.sound_of(a) == b_file.sound_of(b);
}

Result<void> same_audio(Demuxed& original, Demuxed& copy) {
    const auto streams = original.audio_streams();
    const auto copied = copy.audio_streams();
    if (streams.size() != copied.size()) return fail("its audio would change");
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (!same_parameters(*streams[i]->codecpar, *copied[i]->codecpar))
            return fail("its audio would change");
    }
    for (;;) {
        // A read error in the original is passed on as it is, while one in the copy means that the
        // copy differs.
        const auto before = original.next_audio_packet();
        if (!before) return fail_with(before.error());
        const auto after = copy.next_audio_packet();
        if (!after) return fail("its audio would change");
        if (*before == nullptr || *after == nullptr) {
            if (*before != *after) return fail("its audio would change");
            return {};
        }
        if (!same_packet(original, **before, copy, **after)) return fail("its audio would change");
    }
}

}  // namespace

Result<void> check_copy(ByteSource& original, ByteSource& copy, const CopyAllowance& allowance) {
    auto before = Demuxed::open(original);
    if (!before) return fail("{}, so a saved copy can't be checked", before.error());
    auto after = Demuxed::open(copy);
    if (!after) return fail("its audio would change");

    // These are matched against plain keys, so an allowance must name "albumartist";
    // "album_artist" would match nothing.
    const std::set<std::string>& rewritten = allowance.rewritten_keys;
    const auto old_fields = (*before)->fields();
    const auto new_fields = (*after)->fields();
    std::vector<std::string> lost;
    for (const auto& [key, values] : old_fields) {
        if (rewritten.contains(key)) continue;
        const auto found = new_fields.find(key);
        if (found == new_fields.end() || found->second != values) lost.push_back(key);
    }
    // Only keys that the original lacks are added here, as missing and changed ones were caught
    // above, so no key is listed twice.
    for (const auto& [key, values] : new_fields) {
        if (!rewritten.contains(key) && !old_fields.contains(key)) lost.push_back(key);
    }
    if (!lost.empty())
        return fail("it would lose or change fields that weren't edited ({})", join(lost, ", "));
    if (!allowance.pictures_may_change && (*before)->pictures() != (*after)->pictures()) {
        return fail("it would lose or change its pictures");
    }
    return same_audio(**before, **after);
}

}  // namespace vantor
