#pragma once

#include "base/result.hpp"
#include "decoding/byte_source.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The decoding library's reader and decoder over one byte source.

namespace vantor {

/// The library's words for one of its error codes.
std::string av_text(int code);

enum class ChainHeader { None, Taken, Failed };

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
    /// No block has been decoded since the decoder was opened.
    bool decoder_fresh = true;
    /// MP4 keeps the encoder's tail padding; its stated length is the truth.
    std::optional<std::uint64_t> total_frames;
    /// `total_frames` alone ends the track: what the library would drop from the last packet is
    /// decoded, and held back there.
    bool ends_at_total = false;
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
    /// An Ogg file of several streams one after the other, whose positions start again in each:
    /// the library's search by time can't find a frame in it.
    bool chained = false;
    /// The last packet of the track that was read held less than a block, or none the decoder took.
    bool last_packet_cut = false;
    /// Where each stream of a chained Vorbis file ends, counted from the track's first frame, and
    /// the stream that plays: frames past its end are its encoder's padding.
    std::vector<std::uint64_t> stream_ends;
    std::size_t stream_playing = 0;
    /// The headers of the next stream of the chain, as they arrive.
    std::vector<std::string> chain_headers;

    ReaderState() = default;
    ReaderState(const ReaderState&) = delete;
    ReaderState& operator=(const ReaderState&) = delete;
    ~ReaderState() { close(); }

    /// The library's next packet, noting where the track's first one lies.
    int read_packet();

    /// The index of the first frame of a decoded block of `frames` that the container times at `pts`.
    /// A clock slower than the sample rate (Matroska counts milliseconds) leaves it half a tick
    /// out, which the packets of a codec of one packet size put right: each begins a whole number
    /// of packets after the first, which begins the encoder's delay before the track.
    std::int64_t frame_at(std::int64_t pts, int frames) const;

    /// Takes the packet just read when it is a header of the next Vorbis stream of a chained Ogg
    /// file, which the library passes on as sound: the first of them counts the frames on from
    /// where the stream before ended, and once the three are there, the decoder starts afresh with
    /// them, as the first stream's did, and carries nothing of its last block over into the next.
    /// Failed, with the reader closed, when the new decoder can't be opened.
    ChainHeader take_chain_header();

    /// Frees the reader and the decoder; the byte source stays.
    void close();

    /// Reads the header of a download as if it could not seek, so that no demuxer looks at the end of
    /// the file and sound waits for the whole download; a few files need the seeks, and get them.
    Result<void> open_format();

    /// The size the library sees.
    std::optional<std::uint64_t> size() const;

  private:
    static int read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    /// Opens `decoder` for the track, with `extradata` in place of the stream's own headers.
    Result<void> open_codec(const AVCodec* decoder, std::string_view extradata = {});

    /// With `look_ahead_only`, the header is read while the source claims to be unseekable.
    Result<void> open_format(bool look_ahead_only);

    /// An MP3 whose stream declares no delay (it would start later than 0), made by LAME: its tag
    /// names the FFmpeg muxer that drives LAME (as a server's converter does, writing into a pipe
    /// where the header can't be), or LAME signs its first frame.
    std::uint64_t undeclared_lame_lead();
};

}  // namespace vantor
