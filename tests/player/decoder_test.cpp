/*
 * Encodes generated sine waves to real files, or writes bytes by hand, then opens them as a
 * source, hands that to the decoder and compares the floats that come out with those that went in.
 * Lossless formats are held to equal samples, lossy ones to length, pitch or a bounded error. Each
 * test works in a temporary folder of its own from the fixture. Several tests run the ffmpeg
 * program, so it has to be installed.
 */
#include "player/source/decoder.hpp"

#include "support/player/audio_files.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using test::Pcm;

// A decoder that can't be opened is reported and comes back as null, so callers assert on the
// pointer before they use it.
std::unique_ptr<OpenedDecoder> open_file(const Path& path, std::optional<std::string> suffix = std::nullopt) {
    auto source = FileSource::open(path);
    EXPECT_TRUE(source) << source.error();
    auto decoder = OpenedDecoder::open(std::move(*source), suffix);
    EXPECT_TRUE(decoder) << decoder.error();
    return decoder ? std::move(*decoder) : nullptr;
}

// Each call to decode_next appends to the same buffer, until a step brings something other than
// samples. The end of the track and a failure both stop the loop, and the samples gathered so far
// are returned either way. Only the error text tells the two apart: it is empty after a clean end.
std::vector<float> decode_all(OpenedDecoder& decoder, std::string* error = nullptr) {
    std::vector<float> out;
    for (;;) {
        const DecodeOutcome outcome = decoder.decode_next(out);
        if (outcome.step == DecodeStep::Samples) continue;
        if (error != nullptr) *error = outcome.error;
        return out;
    }
}

class Decoder : public testing::Test {
  protected:
    test::TempDir dir;
    // The accent, the spaces and the long dash put such names through both the encoder and the
    // decoder.
    Path file(std::string_view name) const { return dir / "Café Tracks" / fmt::format("01 – {}", name); }
};

TEST_F(Decoder, LosslessFilesDecodeToTheirExactSamples) {
    const Pcm source = test::sine(997, 1.3, 44100, 2);
    for (const char* name : {"track.flac", "track.wav", "track.alac.m4a"}) {
        const Path path = file(name);
        test::encode(source, path);
        const auto decoder = open_file(path);
        ASSERT_TRUE(decoder) << name;
        EXPECT_EQ(decoder->sample_rate(), 44100U);
        EXPECT_EQ(decoder->channels(), 2U);
        EXPECT_EQ(decoder->bits_per_sample(), 16U) << name;
        EXPECT_NEAR(decoder->duration_secs().value_or(0), 1.3, 1e-3) << name;
        const std::vector<float> decoded = decode_all(*decoder);
        // The source has 1.3 × 44100 = 57330 frames, so 114660 samples over two channels.
        ASSERT_EQ(decoded.size(), source.samples.size()) << name;
        EXPECT_TRUE(decoded == source.samples) << name;
    }
}

TEST_F(Decoder, LossyFilesKeepTheirExactLength) {
    const Pcm source = test::sine(440, 2.0, 44100, 2);
    for (const char* name : {"track.mp3", "track.m4a"}) {
        const Path path = file(name);
        test::encode(source, path);
        // The suffix is wrong for the M4A, which has to open all the same.
        const auto decoder = open_file(path, "mp3");
        ASSERT_TRUE(decoder) << name;
        const std::vector<float> decoded = decode_all(*decoder);
        // Lossy encoders pad a track at its start and end. Equal lengths mean that padding has
        // been taken off again: 2 s give 176400 samples.
        EXPECT_EQ(decoded.size(), source.samples.size()) << name;
        EXPECT_NEAR(test::dominant_hz(decoded, 2, 44100, 440), 440, 1) << name;
    }
}

TEST_F(Decoder, ASeekLandsOnItsFrame) {
    // With one channel a frame is one sample, so frame numbers can index the samples directly
    // below.
    const Pcm source = test::sine(440, 3.0, 48000, 1);
    for (const char* name :
         {"track.flac", "track.wav", "track.alac.m4a", "track.mp3", "track.m4a", "track.converted.mp3"}) {
        const Path path = file(name);
        test::encode(source, path);
        auto opened = OpenedDecoder::open(std::move(*FileSource::open(path)), std::nullopt, 3.0);
        ASSERT_TRUE(opened) << name;
        const auto decoder = std::move(*opened);
        ASSERT_TRUE(decoder) << name;
        // The ending settles both MP3 names, but the AAC file needs its full name, as the lossless
        // ALAC file ends in m4a too.
        const bool lossless =
            !std::string_view(name).ends_with("mp3") && std::string_view(name) != "track.m4a";
        std::vector<float> ignored;
        // One block is decoded first, so that the first seek leaves a decoder already under way.
        ASSERT_EQ(decoder->decode_next(ignored).step, DecodeStep::Samples);
        // Forward into the track, then near its end, where a FLAC without a seek table can't be
        // searched, then, once it has been decoded to its end, back near its start, and to the
        // start itself, which sounds as it did when the track was first played.
        for (const std::uint64_t frame : {72000U, 141600U, 4800U, 0U}) {
            // Of 144000 frames these lie at 1.5 s, 2.95 s, 0.1 s and 0. Each round decodes to the
            // end, so the next seek starts from a finished decoder.
            const auto landed = decoder->seek(static_cast<double>(frame) / 48000);
            ASSERT_TRUE(landed) << name << ": " << landed.error();
            EXPECT_EQ(*landed, frame);
            const std::vector<float> after = decode_all(*decoder);
            ASSERT_EQ(after.size(), source.samples.size() - frame) << name << " " << frame;
            if (lossless) {
                EXPECT_TRUE(std::equal(after.begin(), after.end(), source.samples.begin() + frame))
                    << name << " " << frame;
            } else {
                double error = 0;
                // Only the first tenth of a second after the landing is compared, where a wrong
                // position would show. After frame 141600 just 2400 samples are left, hence the
                // smaller of the two counts.
                for (std::size_t i = 0; i < std::min<std::size_t>(4800, after.size()); ++i)
                    error = std::max<double>(error, std::abs(after[i] - source.samples[frame + i]));
                EXPECT_LT(error, 0.05) << name << " " << frame;
            }
        }
    }
}

TEST_F(Decoder, ChoosesTheAudioTrackOverACover) {
    const Pcm source = test::sine(440, 0.5, 44100, 2);
    const Path plain = dir / "plain.wav";
    test::encode(source, plain);
    const Path covered = dir / "covered.mp3";
    const Path cover = dir / "cover.jpg";
    // The commands go through the shell with paths in single quotes, so a path must not hold one
    // itself.
    const auto run = [](const std::string& command) { return std::system(command.c_str()); };
    ASSERT_EQ(
        run(fmt::format("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=red:s=32x32 -frames:v 1 '{}'",
                        cover.string())),
        0);
    // The cover goes in as a second stream marked as an attached picture, which gives the decoder
    // two streams to choose from.
    ASSERT_EQ(
        run(fmt::format("ffmpeg -nostdin -loglevel error -y -i '{}' -i '{}' -map 0:a -map 1:v -c:v copy "
                        "-disposition:v attached_pic -c:a libmp3lame '{}'",
                        plain.string(), cover.string(), covered.string())),
        0);
    const auto decoder = open_file(covered);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->channels(), 2U);
    EXPECT_EQ(decode_all(*decoder).size(), source.samples.size());
}

TEST_F(Decoder, RefusesWhatIsNotAudio) {
    // This is a playlist in ffmpeg's concat format that names another file. Opening has to fail
    // instead of following it.
    test::put_file(dir / "list.flac", "ffconcat version 1.0\nfile '/etc/passwd'\n");
    test::put_file(dir / "empty.mp3", "");
    // An M4A whose chunk table claims half a billion entries, which the demuxer can't allocate.
    ASSERT_EQ(std::system(
                  fmt::format("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -c:a aac '{}'",
                              (dir / "bad.m4a").string())
                      .c_str()),
              0);
    std::string m4a = test::file_bytes(dir / "bad.m4a");
    // In an MP4 file the name "stco" is followed by four bytes of version and flags and then by
    // the entry count, so the count starts 8 bytes after the name. The new value is 536870896.
    // None of its bytes is zero, so the literal is taken whole.
    m4a.replace(m4a.find("stco") + 8, 4, "\x1f\xff\xff\xf0");
    test::put_file(dir / "bad.m4a", m4a);
    const std::pair<const char*, const char*> cases[] = {
        {"list.flac", "probe audio failed: Invalid argument"},
        {"empty.mp3", "no supported audio track found"},
        {"bad.m4a", "probe audio failed: the file is not readable audio"},
    };
    for (const auto& [name, error] : cases) {
        auto source = FileSource::open(dir / name);
        // Even the empty file opens as a source; the refusal comes from the decoder. A missing
        // file, below, fails one stage earlier.
        ASSERT_TRUE(source);
        const auto decoder = OpenedDecoder::open(std::move(*source), "flac");
        ASSERT_FALSE(decoder) << name;
        EXPECT_EQ(decoder.error(), error) << name;
    }
    EXPECT_EQ(FileSource::open(dir / "absent.flac").error(),
              "open local file: No such file or directory (os error 2)");
}

TEST_F(Decoder, SkipsACorruptPacketAndGoesOn) {
    const Pcm source = test::sine(440, 2.0, 44100, 2);
    const Path path = file("track.flac");
    test::encode(source, path);
    std::string bytes = test::file_bytes(path);
    // Flipping bits in place changes each of the 64 bytes but not the file's length, so the
    // packets after them stay where they were.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    test::put_file(path, bytes);

    const auto decoder = open_file(path);
    ASSERT_TRUE(decoder);
    std::string error;
    const std::vector<float> decoded = decode_all(*decoder, &error);
    EXPECT_EQ(error, "");
    EXPECT_GT(decoded.size(), source.samples.size() * 9 / 10);
    // Compared from the end backwards, since a dropped packet moves all later samples forward.
    // These are the last 2048 frames.
    EXPECT_TRUE(std::equal(source.samples.end() - 4096, source.samples.end(), decoded.end() - 4096));
}

TEST_F(Decoder, SamplesThatAreNotNumbersPlayAsSilence) {
    // A float WAV written by hand: ffmpeg would not write these values.
    const std::vector<float> samples = {0.25F, NAN, INFINITY, -INFINITY, -0.5F, 0.75F};
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // The braces matter: they make a string of these two bytes, where parentheses would read them
    // as a count and a character.
    const auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data header and 24 of data make 60. Format 3 is floating point, and a stereo frame takes 8
    // bytes.
    std::string bytes = "RIFF" + le32(36 + data_bytes) + "WAVEfmt " + le32(16) + le16(3) + le16(2) +
                        le32(44100) + le32(44100 * 8) + le16(8) + le16(32) + "data" + le32(data_bytes);
    for (const float x : samples) bytes += le32(std::bit_cast<std::uint32_t>(x));
    const Path path = file("float.wav");
    test::put_file(path, bytes);

    const auto decoder = open_file(path);
    ASSERT_TRUE(decoder);
    // Infinities are silenced too, not held at full scale, and the samples around them keep their
    // places.
    EXPECT_THAT(decode_all(*decoder), testing::ElementsAre(0.25F, 0.0F, 0.0F, 0.0F, -0.5F, 0.75F));
}

}  // namespace
}  // namespace vantor
