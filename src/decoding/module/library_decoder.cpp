#include "decoding/module/library_decoder.hpp"

#include "decoding/module/lame_header.hpp"
#include "decoding/module/sample_conversion.hpp"
#include "decoding/module/track_length.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace vantor {
namespace {

/// Where the sound stopped, as the listener's clock shows it.
std::string time_of(std::uint64_t frame, std::uint32_t sample_rate) {
    const std::uint64_t seconds = sample_rate > 0 ? frame / sample_rate : 0;
    if (seconds >= 3600)
        return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

/// What the listener is told when the decoder gives up on a file: its codes ("Invalid argument")
/// say nothing to them, and where the sound stopped says what they heard.
std::string damaged_at(std::uint64_t frame, std::uint32_t sample_rate) {
    return "the file is damaged at " + time_of(frame, sample_rate);
}

/// Whether the packet just read holds less than a block of sound: the file ends inside it.
bool cut_packet(const ReaderState& in) {
    if ((in.packet->flags & AV_PKT_FLAG_CORRUPT) != 0) return true;
    // The MP3 reader hands a frame's first bytes on as they are, where the file ends inside it.
    if (in.stream->codecpar->codec_id != AV_CODEC_ID_MP3 || in.packet->size < 4) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(in.packet->data),
                                 static_cast<std::size_t>(in.packet->size));
    return layer3_frame_bytes(bytes.substr(0, 4)) > bytes.size();
}

/// Takes back what the library asks the decoder to drop from the end of `packet`.
void keep_packet_end(AVPacket& packet) {
    std::size_t size = 0;
    std::uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    // Four bytes of frames to drop at the start, then four at the end.
    if (skip != nullptr && size >= 8) std::fill(skip + 4, skip + 8, 0);
}

}  // namespace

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

void LibraryDecoder::convert(const AVFrame& frame, std::vector<float>& out) {
    const std::uint32_t width = channels();
    ReaderState& in = *in_;
    const auto frames = static_cast<std::uint64_t>(frame.nb_samples);
    if (in.position_from_timestamp) {
        in.position_from_timestamp = false;
        const std::int64_t pts =
            frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        if (pts != AV_NOPTS_VALUE) {
            const std::int64_t index = in.frame_at(pts, frame.nb_samples);
            in.frames_out = static_cast<std::uint64_t>(std::max<std::int64_t>(index, 0));
        } else {
            in.frames_out = in.discard_until;
        }
    }
    const std::uint64_t skip =
        in.discard_until > in.frames_out ? std::min(frames, in.discard_until - in.frames_out) : 0;
    std::uint64_t keep = frames - skip;
    const std::optional<std::uint64_t> end = in.stream_playing < in.stream_ends.size()
                                                 ? std::optional(in.stream_ends[in.stream_playing])
                                                 : in.total_frames;
    if (end) keep = std::min(keep, *end > in.frames_out + skip ? *end - in.frames_out - skip : 0);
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
    append_samples(frame, skip, to_out, width, out);
    append_samples(frame, skip + to_out, keep - to_out, width, in.held);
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
            in.decoder_fresh = false;
            av_frame_unref(in.frame);
            if (out.size() > before) {
                lengthen_to(static_cast<double>(in.reached) / sample_rate());
                return {DecodeStep::Samples, {}};
            }
            continue;
        }
        if (received == AVERROR_EOF) {
            // Counted from frames decoded, unless a seek has not yet learnt where it landed.
            if (in.position_from_timestamp) return {DecodeStep::End, {}};
            const std::uint64_t end = in.record_end ? std::min(in.frames_out, *in.record_end) : in.frames_out;
            in.sound_end = end > in.lead ? end - in.lead : 0;
            // A file cut off in its sound (a download that stopped, a full disk) ends inside a
            // block, short of the length it states: what it holds has played, and the listener
            // learns why the rest is missing. A tool that shortened a file and left its old length
            // ends on a whole block, and a file that states no length may end anywhere.
            const bool short_of_stated =
                in.stated_frames && *in.sound_end + lame_lead_frames + lame_tail_frames < *in.stated_frames;
            if (in.last_packet_cut && short_of_stated)
                return {DecodeStep::Failed,
                        "the file is cut off at " + time_of(*in.sound_end, sample_rate())};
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
        if (const auto header = in.take_chain_header(); header != ChainHeader::None) {
            if (header == ChainHeader::Failed)
                return {DecodeStep::Failed, damaged_at(in.frames_out, sample_rate())};
            continue;
        }
        if (in.ends_at_total) keep_packet_end(*in.packet);
        in.last_packet_cut = cut_packet(in);
        const int sent = avcodec_send_packet(in.codec, in.packet);
        if (sent == AVERROR_INVALIDDATA) in.last_packet_cut = true;
        av_packet_unref(in.packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
            return {DecodeStep::Failed, damaged_at(in.frames_out, sample_rate())};
        }
    }
}

}  // namespace vantor
