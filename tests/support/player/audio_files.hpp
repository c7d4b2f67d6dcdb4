#pragma once

#include "base/files.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor::test {

/// Interleaved samples that 16-bit PCM holds exactly.
struct Pcm {
    std::uint32_t rate = 44100;
    std::uint32_t channels = 2;
    std::vector<float> samples;

    std::size_t frames() const { return samples.size() / channels; }
    /// Frames [first, first + count).
    Pcm slice(std::size_t first, std::size_t count) const;
};

/// A sine of `hz` at `amplitude`, quantised to 16 bits, on every channel.
Pcm sine(double hz, double seconds, std::uint32_t rate = 44100, std::uint32_t channels = 2,
         double amplitude = 0.5);

/// Both, one after the other.
Pcm concat(const Pcm& first, const Pcm& second);

/// Encodes `pcm` with ffmpeg into `path`, whose extension names the format ("flac", "wav", "mp3",
/// "m4a" for AAC, "itunes.m4a" and "itunes.mp3" without an edit list or LAME's header and with
/// iTunes' gapless comment,
/// "alac.m4a" as ALAC in MP4, "id3.flac" as FLAC behind an ID3v2 tag, "opus", "ogg" for Vorbis,
/// "wv" for WavPack, "mka" as FLAC and "opus.mka" as Opus in Matroska, "chained.ogg" and
/// "chained.opus" as two streams one after the other (two thirds of the sound, then the rest),
/// "converted.mp3" as a server's converter sends MP3; "zeros.mp3", "id3v1.mp3", "ape.mp3", "lyrics3.mp3",
/// "id3end.flac", "id3end.wav" and "junk.wav" with what other programs leave after the sound: zero bytes, a
/// tag at the end, bytes after a WAV's data). Throws when ffmpeg fails.
void encode(const Pcm& pcm, const Path& path);

/// How many of `frames` an "itunes.mp3" plays: its encoder keeps less than the whole.
std::size_t itunes_mp3_frames(std::size_t frames);

/// Appends a freeform item of "com.apple.iTunes" to the item list of an M4A that ffmpeg wrote.
void append_mp4_freeform(const Path& path, std::string_view name, std::string_view value);

/// The samples of any audio file, decoded by ffmpeg to 32-bit floats at its own rate.
Pcm decode_with_ffmpeg(const Path& path, std::uint32_t channels);

/// The strongest frequency of one channel, found by a fine scan around `guess_hz`.
double dominant_hz(const std::vector<float>& interleaved, std::uint32_t channels, std::uint32_t rate,
                   double guess_hz);

/// The largest step between neighbouring samples of channel 0: a click stands out against a sine's.
float largest_step(const std::vector<float>& interleaved, std::uint32_t channels);

}  // namespace vantor::test
