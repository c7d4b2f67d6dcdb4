#include "decoding/module/library_decoder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

// A seek: inside a download by walking forward from what was seen, in a whole file by the library's
// search, and near the start by opening again.

namespace vantor {

Result<std::uint64_t> LibraryDecoder::seek(double seconds) {
    ReaderState& in = *in_;
    if (!std::isfinite(seconds)) return fail("invalid seek position");
    auto target = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * sample_rate()));
    if (in.sound_end) target = std::min(target, *in.sound_end);
    // Counted from the first frame decoded, the encoder's undeclared delay included.
    const std::uint64_t decoded_target = target + in.lead;
    in.held.clear();

    if (!in.source->complete() || in.chained) {
        // Finding a frame by time would read the end of a download, or lose its way among the
        // streams of a chain, so walk from what was seen.
        if (in.format == nullptr || decoded_target < in.frames_out || in.draining) {
            if (auto reopened = reopen(); !reopened) return fail("seek failed: {}", reopened.error());
        }
        in.discard_until = decoded_target;
        return target;
    }
    // Once read to its end, the Ogg reader's search lands well before its target and says it is
    // there: a fresh reader searches from where a first play would.
    const bool played_out = in.draining || (in.total_frames && in.frames_out >= *in.total_frames);
    if (in.format == nullptr || played_out) {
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
    // place then serves, decoded forward from there, and at worst the start. The start is never
    // searched for: in a file of a block or two the search may find nothing to land on, where a
    // fresh open is there at once.
    std::int64_t from = static_cast<std::int64_t>(decoded_target > preroll ? decoded_target - preroll : 0);
    for (std::int64_t back = 0;; back = back == 0 ? 10LL * rate : back * 4) {
        const std::int64_t tried = std::max<std::int64_t>(from - back, 0);
        if (tried == 0) {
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

}  // namespace vantor
