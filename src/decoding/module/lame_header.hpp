#pragma once

#include "decoding/byte_source.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor {

/// What the header frame that LAME writes before an MP3's sound says of it.
struct LameHeader {
    /// Frames of sound the file holds, the header frame left out, and their size in samples.
    std::uint64_t mp3_frames = 0;
    std::uint64_t frame_samples = 0;
    /// Samples the encoder added before the sound and after it.
    std::uint64_t start_pad = 0;
    std::uint64_t end_pad = 0;
    /// The frame lies past bytes that are neither tag nor sound, where the decoding library, which
    /// looks for the header only right after the tags, does not read it.
    bool after_junk = false;
};

/// The size of the MPEG Layer III frame that begins with the four bytes of `header`; 0 when they
/// begin none.
std::size_t layer3_frame_bytes(std::string_view header);

/// The LAME header of an MP3 whose first frame, after its ID3v2 tags and any junk a tagger left
/// before the sound, holds one: the delay and padding that the encoder wrote there (as LAME, or
/// FFmpeg's muxer, does), read from at most `largest_frame` bytes of that frame.
std::optional<LameHeader> lame_header(ByteSource& source, std::uint64_t largest_frame);

}  // namespace vantor
