#pragma once

#include "base/result.hpp"
#include "decoding/decoder.hpp"
#include "decoding/module/reader_state.hpp"

#include <cstdint>
#include <optional>

// What a track's length is, where the library's figure holds an encoder's delay or padding, or
// where bytes that are no sound follow it.

namespace vantor {

// An MP3 made by LAME without its gapless header starts with the encoder's delay and the
// decoder's own: 576 + 529 frames of no sound.
constexpr std::uint64_t mp3_decoder_delay = 529;
constexpr std::uint64_t lame_lead_frames = 576 + mp3_decoder_delay;
// And ends with padding to its last frame, which is less than two frames of 1152.
constexpr std::uint64_t lame_tail_frames = 2 * 1152;

// The largest MP3 frame there is (320 kbit/s at 32 kHz, or 160 kbit/s at 8 kHz, padded): a run of
// zero bytes longer than this at a file's end is no part of its last frame.
constexpr std::uint64_t max_mp3_frame_bytes = 1441;

/// What iTunes' gapless comment says of a track, in frames.
struct ItunesGapless {
    std::uint64_t delay = 0;
    std::uint64_t frames = 0;
};

/// "iTunSMPB" holds hexadecimal numbers: the second is the encoder's delay, the fourth the count of
/// the track's own frames, its delay and padding left out. In an M4A the library drops the delay
/// that the comment gives, but not the padding; in an MP3 neither.
std::optional<ItunesGapless> itunes_gapless(const AVFormatContext& format, const AVStream& stream);

/// Where a whole MP3 file's sound ends when zero bytes, more than a frame could hold, follow it; its
/// last frame's own zeros are kept.
std::optional<std::uint64_t> zero_padded_mp3_end(ReaderState& in);

/// Sets the length of the track that `in` has just opened, in `format` and in the frame counts that
/// end its decoding: what the container states, less what an Opus pre-skip, iTunes' comment or a
/// LAME header says the encoder added, or else the end that the track's record gives
/// (`stated_secs`). Leaves the byte source where the reader had it.
Result<void> settle_track_length(ReaderState& in, TrackFormat& format, std::optional<double> stated_secs);

}  // namespace vantor
