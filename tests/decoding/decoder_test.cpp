#include "decoding/decoder.hpp"

#include "support/player/audio_files.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <numbers>

namespace vantor {
namespace {

using test::Pcm;

std::unique_ptr<OpenedDecoder> open_file(const Path& path, std::optional<std::string> suffix = std::nullopt) {
    auto source = FileSource::open(path);
    EXPECT_TRUE(source) << source.error();
    auto decoder = OpenedDecoder::open(std::move(*source), suffix);
    EXPECT_TRUE(decoder) << decoder.error();
    return decoder ? std::move(*decoder) : nullptr;
}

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
    Path file(std::string_view name) const { return dir / "Café Tracks" / fmt::format("01 – {}", name); }
};

TEST_F(Decoder, LosslessFilesDecodeToTheirExactSamples) {
    const Pcm source = test::sine(997, 1.3, 44100, 2);
    // Also with what other programs leave after the sound, which must not be heard.
    for (const char* name : {"track.flac", "track.id3.flac", "track.wav", "track.alac.m4a", "track.mka",
                             "track.id3end.flac", "track.id3end.wav", "track.junk.wav"}) {
        const Path path = file(name);
        test::encode(source, path);
        const auto decoder = open_file(path);
        ASSERT_TRUE(decoder) << name;
        EXPECT_EQ(decoder->sample_rate(), 44100U);
        EXPECT_EQ(decoder->channels(), 2U);
        EXPECT_EQ(decoder->bits_per_sample(), 16U) << name;
        EXPECT_NEAR(decoder->duration_secs().value_or(0), 1.3, 1e-3) << name;
        std::string error;
        const std::vector<float> decoded = decode_all(*decoder, &error);
        EXPECT_EQ(error, "") << name;
        ASSERT_EQ(decoded.size(), source.samples.size()) << name;
        EXPECT_TRUE(decoded == source.samples) << name;
    }
}

// Each encoder's delay and padding are dropped wherever the file states them: in a LAME header, an
// MP4 edit list, iTunes' gapless comment, Opus's pre-skip, or the last Ogg page's position.
TEST_F(Decoder, LossyFilesKeepTheirExactLength) {
    // The MP3s also with what other programs leave after the last frame (zero bytes, an ID3v1 tag, an
    // APEv2 tag, a Lyrics3 block) and before the first (a second ID3v2 tag, junk). And Ogg tracks so
    // short that the first page of sound is also the last.
    for (const char* name :
         {"track.mp3", "track.itunes.mp3", "track.m4a", "track.itunes.m4a", "track.ogg", "track.opus",
          "track.opus.mka", "track.zeros.mp3", "track.id3v1.mp3", "track.ape.mp3", "track.lyrics3.mp3",
          "track.junk.mp3", "short.ogg", "short.opus"}) {
        const std::uint32_t rate =
            std::string_view(name).find("opus") != std::string_view::npos ? 48000 : 44100;
        const Pcm source = test::sine(440, std::string_view(name).starts_with("short") ? 0.5 : 2.0, rate, 2);
        const Path path = file(name);
        test::encode(source, path);
        const auto decoder = open_file(path, "mp3");
        ASSERT_TRUE(decoder) << name;
        EXPECT_EQ(decoder->sample_rate(), rate) << name;
        std::string failure;
        const std::vector<float> decoded = decode_all(*decoder, &failure);
        EXPECT_EQ(failure, "") << name;
        const std::size_t frames = std::string_view(name) == "track.itunes.mp3"
                                       ? test::itunes_mp3_frames(source.frames())
                                       : source.frames();
        EXPECT_EQ(decoded.size(), 2 * frames) << name;
        // The length stated is the sound's: a LAME header's frame count holds the delay and padding.
        // Matroska states it in milliseconds.
        EXPECT_NEAR(decoder->duration_secs().value_or(0), static_cast<double>(frames) / rate,
                    std::string_view(name).ends_with(".mka") ? 2e-3 : 1e-6)
            << name;
        EXPECT_NEAR(test::dominant_hz(decoded, 2, rate, 440), 440, 1) << name;
        // In step with the source from its first frames: a delay left in would shift it by hundreds
        // of frames, where a frame's shift is an error of 0.03.
        double error = 0;
        for (std::size_t i = 2 * 2048; i < std::min<std::size_t>(2 * 8192, decoded.size()); ++i)
            error = std::max<double>(error, std::abs(decoded[i] - source.samples[i]));
        EXPECT_LT(error, 0.1) << name;
    }
}

TEST_F(Decoder, ASeekLandsOnItsFrame) {
    const Pcm source = test::sine(440, 3.0, 48000, 1);
    for (const char* name : {"track.flac", "track.wav", "track.alac.m4a", "track.mp3", "track.m4a",
                             "track.itunes.m4a", "track.itunes.mp3", "track.ogg", "track.opus",
                             "track.opus.mka", "track.mka", "track.converted.mp3", "track.junk.mp3"}) {
        const Path path = file(name);
        test::encode(source, path);
        auto opened = OpenedDecoder::open(std::move(*FileSource::open(path)), std::nullopt, 3.0);
        ASSERT_TRUE(opened) << name;
        const auto decoder = std::move(*opened);
        ASSERT_TRUE(decoder) << name;
        const std::string suffix = Path(name).extension().string();
        const bool lossless = suffix != ".mp3" && suffix != ".ogg" && suffix != ".opus" &&
                              std::string_view(name) != "track.m4a" &&
                              std::string_view(name) != "track.itunes.m4a" &&
                              std::string_view(name) != "track.opus.mka";
        const std::size_t frames = std::string_view(name) == "track.itunes.mp3"
                                       ? test::itunes_mp3_frames(source.frames())
                                       : source.frames();
        std::vector<float> ignored;
        ASSERT_EQ(decoder->decode_next(ignored).step, DecodeStep::Samples);
        // Forward into the track, within its first Ogg page, where an Opus stream's pre-skip was
        // counted twice, and past it; then, once it has been decoded to its end, near its end,
        // where a FLAC without a seek table can't be searched and an Ogg file's search went astray,
        // then back near its start, and to the start itself, which sounds as it did when the track
        // was first played.
        for (const std::uint64_t frame : {36000U, 72000U, 141600U, 4800U, 0U}) {
            const auto landed = decoder->seek(static_cast<double>(frame) / 48000);
            ASSERT_TRUE(landed) << name << ": " << landed.error();
            EXPECT_EQ(*landed, frame);
            const std::vector<float> after = decode_all(*decoder);
            ASSERT_EQ(after.size(), frames - frame) << name << " " << frame;
            if (lossless) {
                EXPECT_TRUE(std::equal(after.begin(), after.end(), source.samples.begin() + frame))
                    << name << " " << frame;
            } else {
                double error = 0;
                for (std::size_t i = 0; i < std::min<std::size_t>(4800, after.size()); ++i)
                    error = std::max<double>(error, std::abs(after[i] - source.samples[frame + i]));
                // The encoder behind the iTunes-style MP3 is coarser than LAME.
                EXPECT_LT(error, std::string_view(name) == "track.itunes.mp3" ? 0.1 : 0.05)
                    << name << " " << frame;
            }
        }
    }
}

// A track of a few milliseconds, one block or two, where the library's search finds nothing to land
// on: back at its start, before a frame was decoded or once all were, it sounds as it first did.
TEST_F(Decoder, ASeekToTheStartOfATinyTrackPlaysItAgain) {
    for (const char* name : {"tiny.flac", "tiny.wav", "tiny.alac.m4a", "tiny.mp3", "tiny.m4a", "tiny.opus",
                             "tiny.ogg", "tiny.mka"}) {
        const std::uint32_t rate = std::string_view(name).ends_with(".opus") ? 48000 : 44100;
        const Path path = file(name);
        test::encode(test::sine(440, 0.01, rate, 2), path);
        const auto decoder = open_file(path);
        ASSERT_TRUE(decoder) << name;
        std::string error;
        const std::vector<float> first = decode_all(*decoder, &error);
        EXPECT_EQ(error, "") << name;
        ASSERT_FALSE(first.empty()) << name;
        for (const char* when : {"played out", "played again"}) {
            const auto landed = decoder->seek(0);
            ASSERT_TRUE(landed) << name << ", " << when << ": " << landed.error();
            EXPECT_EQ(*landed, 0U) << name;
            EXPECT_TRUE(decode_all(*decoder) == first) << name << ", " << when;
        }
        // Not yet decoded at all.
        const auto fresh = open_file(path);
        ASSERT_TRUE(fresh && fresh->seek(0)) << name;
        EXPECT_TRUE(decode_all(*fresh) == first) << name;
    }
}

// Raw files that an older server sends in place of FLAC, written here byte by byte, since the
// encoder can't write them.

/// `count` bytes of little-endian (`big` false) or big-endian unsigned `value`.
std::string number(std::uint64_t value, int count, bool big) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    for (int i = 0; i < count; ++i) {
        bytes[static_cast<std::size_t>(big ? count - 1 - i : i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}
std::string le(std::uint64_t value, int count) {
    return number(value, count, false);
}
std::string be(std::uint64_t value, int count) {
    return number(value, count, true);
}

constexpr std::uint32_t dsd_rate = 2822400;
/// Two channels of DSD tones: the left channel's and the right's, apart so that their order shows.
constexpr std::array<double, 2> dsd_hz{1000, 1500};

/// One channel of `bytes` bytes of DSD: a sine at half scale through a second-order sigma-delta
/// modulator, eight samples a byte, the earliest in the lowest bit (`lsb_first`) or the highest.
std::string dsd_channel(double hz, std::size_t bytes, bool lsb_first) {
    std::string out(bytes, '\0');
    double first = 0;
    double second = 0;
    for (std::size_t n = 0; n < bytes * 8; ++n) {
        const double x = 0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / dsd_rate);
        const double y = second >= 0 ? 1.0 : -1.0;
        first += x - y;
        second += first - y;
        if (y > 0) out[n / 8] = static_cast<char>(out[n / 8] | (1 << (lsb_first ? n % 8 : 7 - n % 8)));
    }
    return out;
}

/// A DSF file: each channel in blocks of 4096 bytes, the last padded, the true length in its header.
std::string dsf_file(std::size_t bytes_per_channel) {
    constexpr std::size_t block = 4096;
    const std::size_t blocks = (bytes_per_channel + block - 1) / block;
    std::array<std::string, 2> channels;
    for (std::size_t c = 0; c < 2; ++c) {
        channels[c] = dsd_channel(dsd_hz[c], bytes_per_channel, true);
        channels[c].resize(blocks * block, '\0');
    }
    std::string data;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (const std::string& channel : channels) data += channel.substr(b * block, block);
    }
    const std::string format = "fmt " + le(52, 8) + le(1, 4) + le(0, 4) + le(2, 4) + le(2, 4) +
                               le(dsd_rate, 4) + le(1, 4) + le(bytes_per_channel * 8, 8) + le(block, 4) +
                               le(0, 4);
    const std::size_t total = 28 + format.size() + 12 + data.size();
    return "DSD " + le(28, 8) + le(total, 8) + le(0, 8) + format + "data" + le(12 + data.size(), 8) + data;
}

/// A DSDIFF file: the channels' bytes taken in turn, the earliest sample in the highest bit.
std::string dff_file(std::size_t bytes_per_channel) {
    const std::string left = dsd_channel(dsd_hz[0], bytes_per_channel, false);
    const std::string right = dsd_channel(dsd_hz[1], bytes_per_channel, false);
    std::string sound;
    for (std::size_t i = 0; i < bytes_per_channel; ++i) sound += std::string{left[i], right[i]};
    const std::string chunk_name = "not compressed";
    const std::string properties = "SND " + ("FS  " + be(4, 8) + be(dsd_rate, 4)) +
                                   ("CHNL" + be(10, 8) + be(2, 2) + "SLFT" + "SRGT") +
                                   ("CMPR" + be(4 + 1 + chunk_name.size() + 1, 8) + "DSD " +
                                    char(chunk_name.size()) + chunk_name + '\0');
    const std::string body = "DSD " + ("FVER" + be(4, 8) + be(0x01050000, 4)) +
                             ("PROP" + be(properties.size(), 8) + properties) +
                             ("DSD " + be(sound.size(), 8) + sound);
    return "FRM8" + be(body.size(), 8) + body;
}

/// The CRC that a Monkey's Audio frame of version 3.99 carries for silence: CRC-32 of its 16-bit
/// samples, all zero, halved.
std::uint32_t ape_silence_crc(std::size_t bytes) {
    std::uint32_t crc = 0xffffffff;
    for (std::size_t bit = 0; bit < bytes * 8; ++bit) crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1)));
    return ~crc >> 1;
}

/// A Monkey's Audio file of 16-bit stereo, every frame marked as silent by its flags, which its
/// format allows: sound in the frames would need the format's range coder, which only an encoder
/// has. Frames of `frame_blocks`, the last of `last_blocks`.
std::string ape_file(std::uint32_t frame_blocks, std::uint32_t frames, std::uint32_t last_blocks) {
    constexpr std::uint32_t frame_bytes = 16;
    constexpr std::uint32_t first_frame = 52 + 24;
    std::string seek_table;
    for (std::uint32_t i = 0; i < frames; ++i)
        seek_table += le(first_frame + 4 * frames + i * frame_bytes, 4);
    std::string data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t blocks = i + 1 == frames ? last_blocks : frame_blocks;
        // The CRC with its high bit set says that frame flags follow; 3 is silence on both channels.
        data += le(0x80000000U | ape_silence_crc(std::size_t{blocks} * 4), 4) + le(3, 4) + le(0, 8);
    }
    const std::string descriptor = "MAC " + le(3990, 2) + le(0, 2) + le(52, 4) + le(24, 4) +
                                   le(seek_table.size(), 4) + le(0, 4) + le(data.size(), 4) + le(0, 4) +
                                   le(0, 4) + std::string(16, '\0');
    const std::string header = le(2000, 2) + le(0, 2) + le(frame_blocks, 4) + le(last_blocks, 4) +
                               le(frames, 4) + le(16, 2) + le(2, 2) + le(44100, 4);
    return descriptor + header + seek_table + data;
}

/// One channel of interleaved samples, each `every` frames averaged into one.
std::vector<float> channel_of(const std::vector<float>& interleaved, std::size_t channel,
                              std::size_t channels, std::size_t every) {
    std::vector<float> out;
    for (std::size_t f = 0; f + every <= interleaved.size() / channels; f += every) {
        float sum = 0;
        for (std::size_t i = f; i < f + every; ++i) sum += interleaved[i * channels + channel];
        out.push_back(sum / static_cast<float>(every));
    }
    return out;
}

// Each stream of a chained file starts its positions again, and the library states the last one's
// length alone. Where the second stream begins, nothing of the first one's last block carries over;
// and the second, whose sound fits on one page, ends where that page says.
TEST_F(Decoder, AChainedOggFileIsAsLongAsAllItsStreamsAndSeeksAmongThem) {
    const Pcm source = test::sine(440, 3.0, 48000, 1);
    for (const char* name : {"track.chained.ogg", "track.chained.opus"}) {
        const Path path = file(name);
        test::encode(source, path);
        const auto decoder = open_file(path);
        ASSERT_TRUE(decoder) << name;
        EXPECT_NEAR(decoder->duration_secs().value_or(0), 3.0, 0.01) << name;
        const std::vector<float> whole = decode_all(*open_file(path));
        ASSERT_EQ(whole.size(), source.frames()) << name;
        // In step with the source on both sides of the join, two seconds in: a block carried over
        // would shift the second stream by a hundred frames or more, an error of 0.5.
        double error = 0;
        for (std::size_t i = 96000 - 4800; i < 96000 + 4800; ++i)
            error = std::max<double>(error, std::abs(whole[i] - source.samples[i]));
        EXPECT_LT(error, 0.05) << name;
        // Into the first stream while it plays, past where the second one alone would end, into the
        // second, back into the first and to the start.
        std::vector<float> ignored;
        ASSERT_EQ(decoder->decode_next(ignored).step, DecodeStep::Samples);
        for (const std::uint64_t frame : {72000U, 120000U, 4800U, 0U}) {
            const auto landed = decoder->seek(static_cast<double>(frame) / 48000);
            ASSERT_TRUE(landed) << name << ": " << landed.error();
            EXPECT_EQ(*landed, frame);
            const std::vector<float> after = decode_all(*decoder);
            ASSERT_EQ(after.size(), whole.size() - frame) << name << " " << frame;
            EXPECT_TRUE(
                std::equal(after.begin(), after.end(), whole.begin() + static_cast<std::ptrdiff_t>(frame)))
                << name << " " << frame;
        }
    }
}

TEST_F(Decoder, RawFilesOfOlderServersDecodeThroughTheWhitelist) {
    // A third of a second of DSD (not a whole number of DSF blocks); a quarter of a second of APE.
    const std::size_t dsd_bytes = 117600;
    test::put_file(file("track.dsf"), dsf_file(dsd_bytes));
    test::put_file(file("track.dff"), dff_file(dsd_bytes));
    test::put_file(file("track.ape"), ape_file(4410, 3, 2205));
    struct Case {
        const char* name;
        const char* container;
        std::uint32_t rate;
        std::optional<std::uint32_t> bits;
        bool stated_length;
        std::size_t frames;
    };
    // DSD decodes to PCM at an eighth of its rate, one frame a byte. The library reads neither its
    // bits nor its length from a DSD file, which it only guesses from the bit rate: the track's
    // record gives the length instead.
    const Case cases[] = {
        {"track.dsf", "dsf", dsd_rate / 8, std::nullopt, false, dsd_bytes},
        {"track.dff", "dff", dsd_rate / 8, std::nullopt, false, dsd_bytes},
        {"track.ape", "ape", 44100, 16, true, 11025},
    };
    for (const Case& c : cases) {
        // Asked for as FLAC, as the player asks a server that has no transcoder for them.
        const auto decoder = open_file(file(c.name), "flac");
        ASSERT_TRUE(decoder) << c.name;
        EXPECT_EQ(decoder->container_suffix(), c.container);
        EXPECT_EQ(decoder->sample_rate(), c.rate) << c.name;
        EXPECT_EQ(decoder->channels(), 2U) << c.name;
        EXPECT_EQ(decoder->bits_per_sample(), c.bits) << c.name;
        if (c.stated_length) {
            EXPECT_NEAR(decoder->duration_secs().value_or(0), static_cast<double>(c.frames) / c.rate, 1e-4)
                << c.name;
        } else {
            EXPECT_EQ(decoder->duration_secs(), std::nullopt) << c.name;
        }
        const std::vector<float> decoded = decode_all(*decoder);
        EXPECT_EQ(decoded.size(), c.frames * 2) << c.name;
        if (c.rate == 44100) {
            EXPECT_TRUE(std::ranges::all_of(decoded, [](float x) { return x == 0; })) << c.name;
            continue;
        }
        // Each channel's own tone, found at 11.025 kHz: every 32 frames averaged.
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const std::vector<float> heard = channel_of(decoded, channel, 2, 32);
            EXPECT_NEAR(test::dominant_hz(heard, 1, c.rate / 32, dsd_hz[channel]), dsd_hz[channel], 1)
                << c.name;
        }
    }
}

TEST_F(Decoder, ChoosesTheAudioTrackOverACover) {
    const Pcm source = test::sine(440, 0.5, 44100, 2);
    const Path plain = dir / "plain.wav";
    test::encode(source, plain);
    const Path covered = dir / "covered.mp3";
    const Path cover = dir / "cover.jpg";
    const auto run = [](const std::string& command) { return std::system(command.c_str()); };
    ASSERT_EQ(
        run(fmt::format("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=red:s=32x32 -frames:v 1 '{}'",
                        cover.string())),
        0);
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
    test::put_file(dir / "list.flac", "ffconcat version 1.0\nfile '/etc/passwd'\n");
    test::put_file(dir / "empty.mp3", "");
    // An M4A whose chunk table claims half a billion entries, which the demuxer can't allocate.
    ASSERT_EQ(std::system(
                  fmt::format("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -c:a aac '{}'",
                              (dir / "bad.m4a").string())
                      .c_str()),
              0);
    std::string m4a = test::file_bytes(dir / "bad.m4a");
    m4a.replace(m4a.find("stco") + 8, 4, "\x1f\xff\xff\xf0");
    test::put_file(dir / "bad.m4a", m4a);
    // A FLAC file cut off inside its header blocks, which the demuxer reports as a failure to read.
    test::encode(test::sine(440, 1.0), dir / "cut.flac");
    test::put_file(dir / "cut.flac", test::file_bytes(dir / "cut.flac").substr(0, 300));
    const std::pair<const char*, const char*> cases[] = {
        {"list.flac", "probe audio failed: Invalid argument"},
        {"empty.mp3", "no supported audio track found"},
        {"bad.m4a", "probe audio failed: the file is not readable audio"},
        {"cut.flac", "probe audio failed: the file is not readable audio"},
    };
    for (const auto& [name, error] : cases) {
        auto source = FileSource::open(dir / name);
        ASSERT_TRUE(source);
        const auto decoder = OpenedDecoder::open(std::move(*source), "flac");
        ASSERT_FALSE(decoder) << name;
        EXPECT_EQ(decoder.error(), error) << name;
    }
    // Nor when the server says it sent one of the raw formats that it passes on as they are.
    for (const char* suffix : {"wv", "ape", "dsf", "dff"}) {
        const auto decoder = OpenedDecoder::open(std::move(*FileSource::open(dir / "list.flac")), suffix);
        ASSERT_FALSE(decoder) << suffix;
        EXPECT_EQ(decoder.error(), "probe audio failed: Invalid argument") << suffix;
    }
    EXPECT_EQ(FileSource::open(dir / "absent.flac").error(),
              "open local file: No such file or directory (os error 2)");
}

TEST_F(Decoder, AModuleThatWontOpenFailsTheTrackAsOneThatIsNotAudio) {
    const Pcm source = test::sine(440, 0.2, 44100, 2);
    const Path path = file("track.flac");
    test::encode(source, path);
    test::put_file(dir / "not-a-module.so", "these are not the bytes of a shared object");
    const std::pair<Path, const char*> cases[] = {
        {dir / "absent" / "vantor-decoding.so", "No such file or directory"},
        {dir / "not-a-module.so", "not-a-module.so"},
        // A shared object that every system has, without the module's entry.
        {"libm.so.6", "libm.so.6 is not a decoding module"},
        // A program that can't learn its own folder looks nowhere else.
        {Path(), "the program's own folder, beside which it lies, is unknown"},
    };
    for (const auto& [module, reason] : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto decoder = OpenedDecoder::open(std::move(*FileSource::open(path)), "flac", 0.2, module);
            ASSERT_FALSE(decoder) << module;
            EXPECT_THAT(decoder.error(),
                        testing::StartsWith("probe audio failed: the decoding module can't be "
                                            "opened ("))
                << module;
            EXPECT_THAT(decoder.error(), testing::HasSubstr(reason)) << module;
        }
    }
    // The program's own still opens beside it.
    EXPECT_EQ(decode_all(*open_file(path, "flac")), source.samples);
}

TEST_F(Decoder, SkipsACorruptPacketAndGoesOn) {
    const Pcm source = test::sine(440, 2.0, 44100, 2);
    const Path path = file("track.flac");
    test::encode(source, path);
    std::string bytes = test::file_bytes(path);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    test::put_file(path, bytes);

    const auto decoder = open_file(path);
    ASSERT_TRUE(decoder);
    std::string error;
    const std::vector<float> decoded = decode_all(*decoder, &error);
    EXPECT_EQ(error, "");
    EXPECT_GT(decoded.size(), source.samples.size() * 9 / 10);
    EXPECT_TRUE(std::equal(source.samples.end() - 4096, source.samples.end(), decoded.end() - 4096));
}

// The decoding library's codes ("Invalid argument") tell a listener nothing; where the sound stopped
// does.
TEST_F(Decoder, ADamagedFileSaysSoAndWhere) {
    const Path path = file("track.m4a");
    test::encode(test::sine(440, 8.0, 44100, 2), path);
    // Noise over 4000 bytes of the middle, of a kind that the AAC decoder gives up on.
    std::string bytes = test::file_bytes(path);
    std::uint32_t state = 5;
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4000; ++i) {
        state = state * 1664525 + 1013904223;
        bytes[i] = static_cast<char>(state >> 24);
    }
    test::put_file(path, bytes);

    const auto decoder = open_file(path);
    ASSERT_TRUE(decoder);
    std::string error;
    decode_all(*decoder, &error);
    EXPECT_EQ(error, "the file is damaged at 0:04");
}

// A download that stopped, a disk that filled: what the file holds plays, and its end says why the
// rest is missing. A tool that shortened a file and left the old length in its header ends on a
// whole block, and plays to its end without a word (the longer FLAC header below).
TEST_F(Decoder, AFileCutOffInItsSoundSaysWhereItStops) {
    const Pcm source = test::sine(440, 8.0, 44100, 2);
    test::encode(source, dir / "track.wav");
    // Its index in front, as a file made to play while it downloads keeps it.
    const std::pair<const char*, const char*> made[] = {
        {"track.flac", "-c:a flac"},
        {"track.mp3", "-c:a libmp3lame"},
        {"track.m4a", "-c:a aac -movflags faststart"},
        {"track.alac.m4a", "-c:a alac -movflags faststart"},
    };
    for (const auto& [name, codec] : made) {
        ASSERT_EQ(std::system(fmt::format("ffmpeg -nostdin -loglevel error -y -i '{}' {} '{}'",
                                          (dir / "track.wav").string(), codec, (dir / name).string())
                                  .c_str()),
                  0);
    }
    for (const char* name : {"track.flac", "track.wav", "track.mp3", "track.m4a", "track.alac.m4a"}) {
        const std::string bytes = test::file_bytes(dir / name);
        test::put_file(dir / name, bytes.substr(0, bytes.size() * 6 / 10));
        const auto decoder = open_file(dir / name);
        ASSERT_TRUE(decoder) << name;
        std::string error;
        const std::vector<float> decoded = decode_all(*decoder, &error);
        EXPECT_EQ(error, "the file is cut off at 0:04") << name;
        EXPECT_GT(decoded.size(), 2U * 44100 * 4) << name << ": what it holds still plays";
    }
}

TEST_F(Decoder, SamplesThatAreNotNumbersPlayAsSilenceAndHugeOnesAreHeldIn) {
    // A float WAV written by hand: ffmpeg would not write these values.
    const std::vector<float> samples = {0.25F, NAN,   INFINITY, -INFINITY, -0.5F,
                                        0.75F, 3e38F, -1e30F,   12.0F,     -0.125F};
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 4);
    std::string bytes = "RIFF" + le32(36 + data_bytes) + "WAVEfmt " + le32(16) + le16(3) + le16(2) +
                        le32(44100) + le32(44100 * 8) + le16(8) + le16(32) + "data" + le32(data_bytes);
    for (const float x : samples) bytes += le32(std::bit_cast<std::uint32_t>(x));
    const Path path = file("float.wav");
    test::put_file(path, bytes);

    const auto decoder = open_file(path);
    ASSERT_TRUE(decoder);
    EXPECT_THAT(decode_all(*decoder),
                testing::ElementsAre(0.25F, 0.0F, 0.0F, 0.0F, -0.5F, 0.75F, 16.0F, -16.0F, 12.0F, -0.125F));
}

/// The checksum of an Ogg page, taken with its own checksum field as zeros.
std::uint32_t ogg_checksum(std::string_view page) {
    std::uint32_t crc = 0;
    for (const char c : page) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000U) != 0 ? crc << 1 ^ 0x04c11db7U : crc << 1;
    }
    return crc;
}

// The gain in an Opus header, which encoders set to bring a track to its level, is part of its sound.
TEST_F(Decoder, AnOpusFileSoundsAtTheGainOfItsHeader) {
    const Pcm source = test::sine(440, 1.0, 48000, 2, 0.25);
    const Path path = file("track.opus");
    test::encode(source, path);
    std::string bytes = test::file_bytes(path);
    const std::size_t head = bytes.find("OpusHead");
    ASSERT_NE(head, std::string::npos);
    bytes.replace(head + 16, 2, le(6 << 8, 2));  // +6 dB, in 1/256 dB
    std::string page = bytes.substr(0, bytes.find("OggS", 4));
    page.replace(22, 4, 4, '\0');
    bytes.replace(22, 4, le(ogg_checksum(page), 4));
    test::put_file(path, bytes);

    const auto decoder = open_file(path);
    ASSERT_TRUE(decoder);
    const std::vector<float> decoded = decode_all(*decoder);
    ASSERT_EQ(decoded.size(), source.samples.size());
    const float peak = std::abs(*std::max_element(
        decoded.begin(), decoded.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_NEAR(peak, 0.5, 0.03) << "a quarter of full scale, raised by 6 dB";
}

// Files whose headers state a length that their samples don't have: a FLAC stream written into a
// pipe (no length), one joined or cut by a tool that left the old length, a WAV streamed by a
// recorder (the largest sizes). Every sample there is played; only a stated length is shown.
TEST_F(Decoder, AStatedLengthThatDisagreesWithTheSamplesYieldsToThem) {
    const Pcm source = test::sine(997, 1.3, 44100, 2);
    test::encode(source, dir / "track.flac");
    test::encode(source, dir / "track.wav");
    const std::string flac = test::file_bytes(dir / "track.flac");
    const std::string wav = test::file_bytes(dir / "track.wav");
    // STREAMINFO's 36-bit count of frames ends its 18th byte, at byte 26 of the file.
    const auto with_frames = [&](std::uint64_t frames) {
        std::string bytes = flac;
        bytes[21] = static_cast<char>((bytes[21] & 0xf0) | ((frames >> 32) & 0x0f));
        bytes.replace(22, 4, be(frames & 0xffffffffU, 4));
        return bytes;
    };
    std::string streamed = wav;
    streamed.replace(4, 4, le(0xffffffffU, 4));
    streamed.replace(streamed.find("data") + 4, 4, le(0xffffffffU, 4));
    const std::tuple<const char*, std::string, std::optional<double>> cases[] = {
        {"unknown.flac", with_frames(0), std::nullopt},
        {"longer.flac", with_frames(441000), 10.0},
        {"shorter.flac", with_frames(4410), 0.1},
        {"streamed.wav", streamed, std::nullopt},
    };
    for (const auto& [name, bytes, stated] : cases) {
        test::put_file(dir / name, bytes);
        const auto decoder = open_file(dir / name);
        ASSERT_TRUE(decoder) << name;
        EXPECT_EQ(decoder->duration_secs(), stated) << name;
        std::string error;
        EXPECT_TRUE(decode_all(*decoder, &error) == source.samples) << name;
        EXPECT_EQ(error, "") << name;
        // Once decoded, a file longer than its header says is as long as its sound.
        if (stated) {
            EXPECT_NEAR(decoder->duration_secs().value_or(0), std::max(*stated, 1.3), 1e-9) << name;
        }
        // A seek past its end, once it has been played there, lands at its end, and says so.
        const auto past = decoder->seek(5.0);
        ASSERT_TRUE(past) << name;
        EXPECT_EQ(*past, source.frames()) << name;
        EXPECT_TRUE(decode_all(*decoder).empty()) << name;
        // And it is sought within all it holds: a second in, past what a shorter header states, from
        // the middle of playing.
        const auto playing = open_file(dir / name);
        std::vector<float> first;
        for (int i = 0; i < 8; ++i) ASSERT_EQ(playing->decode_next(first).step, DecodeStep::Samples) << name;
        const auto landed = playing->seek(1.0);
        ASSERT_TRUE(landed) << name;
        EXPECT_EQ(*landed, 44100U) << name;
        const std::vector<float> after = decode_all(*playing);
        EXPECT_TRUE(after.size() == source.samples.size() - 2 * 44100 &&
                    std::equal(after.begin(), after.end(), source.samples.begin() + 2 * 44100))
            << name << ": " << after.size();
    }
}

}  // namespace
}  // namespace vantor
