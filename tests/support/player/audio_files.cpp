#include "support/player/audio_files.hpp"

#include "base/log.hpp"
#include "support/temp_home.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace vantor::test {
namespace {

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string quoted(const Path& path) {
    return "'" + path.string() + "'";
}

/// The four bytes of a little-endian 32-bit number.
std::string le32(std::size_t number) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((number >> shift) & 0xff);
    return bytes;
}

/// An ID3v1 tag: "TAG" and 125 bytes of fixed fields.
std::string id3v1_tag() {
    std::string tag = "TAG" + std::string("Tagged");
    tag.resize(128, '\0');
    tag[127] = '\xff';
    return tag;
}

/// What other programs leave after a file's sound, chosen by the name's second suffix: zero bytes
/// a download or a copy padded it with, or a tag at its end.
std::string trailer_for(std::string_view name) {
    // A block of a disk: more than a sixteenth of a short track.
    if (name.find(".zeros.") != std::string_view::npos) return std::string(4096, '\0');
    if (name.ends_with(".id3v1.mp3")) return id3v1_tag();
    if (name.ends_with(".ape.mp3")) {
        const std::string item = le32(6) + le32(0) + "Title" + '\0' + "Tagged";
        const auto part = [&](std::uint32_t flags) {
            return "APETAGEX" + le32(2000) + le32(item.size() + 32) + le32(1) + le32(flags) +
                   std::string(8, '\0');
        };
        // With a header and a footer, as most taggers write it, and the ID3v1 tag after it.
        return part(0xa0000000U) + item + part(0x80000000U) + id3v1_tag();
    }
    if (name.ends_with(".lyrics3.mp3")) {
        const std::string fields =
            "IND00002"
            "10"
            "LYR00011"
            "Hello world";
        const std::string block = "LYRICSBEGIN" + fields;
        return block + fmt::format("{:06}", block.size()) + "LYRICS200" + id3v1_tag();
    }
    if (name.ends_with(".id3end.flac") || name.ends_with(".id3end.wav")) {
        const std::string frame = std::string("TIT2\0\0\0\x07\0\0\3Tagged", 17);
        std::string header("ID3\4\0\0", 6);
        const std::size_t size = frame.size() + 256;
        for (int shift = 21; shift >= 0; shift -= 7) header += static_cast<char>((size >> shift) & 0x7f);
        return header + frame + std::string(256, '\0');
    }
    if (name.ends_with(".junk.wav")) {
        std::string junk;
        for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 97 + 13) & 0xff);
        return junk;
    }
    return {};
}

}  // namespace

Pcm Pcm::slice(std::size_t first, std::size_t count) const {
    Pcm out{rate, channels, {}};
    const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(first * channels);
    out.samples.assign(begin, begin + static_cast<std::ptrdiff_t>(count * channels));
    return out;
}

Pcm sine(double hz, double seconds, std::uint32_t rate, std::uint32_t channels, double amplitude) {
    Pcm pcm{rate, channels, {}};
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    pcm.samples.reserve(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        const double x = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(f) / rate);
        const auto quantised = static_cast<float>(std::lround(x * 32767) / 32768.0);
        for (std::uint32_t c = 0; c < channels; ++c) pcm.samples.push_back(quantised);
    }
    return pcm;
}

Pcm concat(const Pcm& first, const Pcm& second) {
    Pcm out = first;
    out.samples.insert(out.samples.end(), second.samples.begin(), second.samples.end());
    return out;
}

void encode(const Pcm& pcm, const Path& path) {
    if (const std::string name = path.filename().string(); name.find(".chained.") != std::string::npos) {
        // Two streams one after the other: two thirds of the sound, then the rest.
        const Path first = path.parent_path() / ("first-part" + path.extension().string());
        const Path second = path.parent_path() / ("second-part" + path.extension().string());
        const std::size_t split = pcm.frames() * 2 / 3;
        encode(pcm.slice(0, split), first);
        encode(pcm.slice(split, pcm.frames() - split), second);
        put_file(path, file_bytes(first) + file_bytes(second));
        std::filesystem::remove(first);
        std::filesystem::remove(second);
        return;
    }
    const Path raw = Path(path).concat(".raw");
    std::string bytes(pcm.samples.size() * 2, '\0');
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        const auto value = static_cast<std::int16_t>(std::lround(pcm.samples[i] * 32768.0F));
        std::memcpy(bytes.data() + 2 * i, &value, 2);
    }
    put_file(raw, bytes);
    const std::string name = path.filename().string();
    std::string codec = "";
    std::string target = quoted(path);
    if (name.ends_with(".converted.mp3")) {
        // As a server's converter writes it, into a pipe: without the header that tells the
        // encoder's delay and the length.
        codec = "-c:a libmp3lame -b:a 320k -f mp3";
        target = "- > " + quoted(path);
    } else if (name.ends_with(".itunes.m4a")) {
        // As iTunes lays it out: no edit list, and the encoder's delay and padding in a comment.
        codec = "-c:a aac -b:a 192k -use_editlist 0 -f mp4";
    } else if (name.ends_with(".alac.m4a")) {
        codec = "-c:a alac -f mp4";
    } else if (name.ends_with(".m4a")) {
        codec = "-c:a aac -b:a 192k -f mp4";
    } else if (name.ends_with(".itunes.mp3")) {
        // By an encoder other than LAME, whose delay no header tells: iTunes' comment gives it.
        codec = "-c:a libshine -b:a 192k -write_xing 0 -id3v2_version 0 -f mp3";
    } else if (name.ends_with(".junk.mp3")) {
        // Its tags are put in front below, where no muxer names the encoder.
        codec = "-c:a libmp3lame -b:a 192k -id3v2_version 0 -f mp3";
    } else if (name.ends_with(".mp3")) {
        codec = "-c:a libmp3lame -b:a 192k -f mp3";
    } else if (name.ends_with(".opus.mka")) {
        codec = "-c:a libopus -b:a 128k -f matroska";
    } else if (name.ends_with(".mka")) {
        codec = "-c:a flac -f matroska";
    } else if (name.ends_with(".opus")) {
        codec = "-c:a libopus -b:a 128k -f ogg";
    } else if (name.ends_with(".ogg")) {
        codec = "-c:a libvorbis -f ogg";
    } else if (name.ends_with(".flac")) {
        codec = "-c:a flac -f flac";
    } else if (name.ends_with(".wav")) {
        codec = "-c:a pcm_s16le -f wav";
    } else if (name.ends_with(".wv")) {
        // With the APE tag at its end that taggers leave there.
        codec = "-c:a wavpack -metadata title=Tagged -f wv";
    }
    run(fmt::format("ffmpeg -nostdin -loglevel error -y -f s16le -ar {} -ac {} -i {} -map_metadata -1 {} {}",
                    pcm.rate, pcm.channels, quoted(raw), codec, target));
    std::filesystem::remove(raw);
    if (name.ends_with(".id3.flac")) {
        // As old taggers left it: an ID3v2 tag in front of the FLAC stream.
        const std::string frame = std::string("TIT2\0\0\0\x07\0\0\3Tagged", 17);
        std::string header("ID3\4\0\0", 6);
        const std::size_t size = frame.size() + 256;
        for (int shift = 21; shift >= 0; shift -= 7) header += static_cast<char>((size >> shift) & 0x7f);
        put_file(path, header + frame + std::string(256, '\0') + file_bytes(path));
    }
    if (name.ends_with(".junk.mp3")) {
        // As taggers leave it: two ID3v2 tags, one added in front of the other, and then what an
        // older, longer tag left before the sound.
        const auto tag = [](std::string_view title) {
            const std::string frame = std::string("TIT2\0\0\0", 7) + static_cast<char>(title.size() + 1) +
                                      std::string(3, '\0') + std::string(title);
            std::string header("ID3\3\0\0", 6);
            for (int shift = 21; shift >= 0; shift -= 7)
                header += static_cast<char>((frame.size() >> shift) & 0x7f);
            return header + frame;
        };
        std::string junk(200, '\0');
        for (int i = 0; i < 300; ++i) junk += static_cast<char>((i * 89 + 7) & 0x7f);
        put_file(path, tag("Newer") + tag("Older") + junk + file_bytes(path));
    }
    if (const std::string trailer = trailer_for(name); !trailer.empty())
        put_file(path, file_bytes(path) + trailer);
    if (name.ends_with(".itunes.mp3")) {
        // shine delays by 528 frames, and leaves out less than two frames of the end: the comment
        // counts what it kept, and leaves the decoder's own delay out.
        const std::string comment =
            std::string("\0eng", 4) + "iTunSMPB" + '\0' +
            fmt::format(" 00000000 00000210 00000000 {:016X}", itunes_mp3_frames(pcm.frames()));
        std::string frame = "COMM";
        for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>(comment.size() >> shift);
        const std::string tag = frame + std::string(2, '\0') + comment;
        std::string header("ID3\3\0\0", 6);
        for (int shift = 21; shift >= 0; shift -= 7)
            header += static_cast<char>((tag.size() >> shift) & 0x7f);
        put_file(path, header + tag + file_bytes(path));
    }
    if (name.ends_with(".itunes.m4a")) {
        // ffmpeg's encoder delays by one packet, and pads the last one to its end.
        constexpr std::size_t packet = 1024;
        const std::size_t padding = (packet - pcm.frames() % packet) % packet;
        append_mp4_freeform(
            path, "iTunSMPB",
            fmt::format(" 00000000 {:08X} {:08X} {:016X} 00000000 00000000", packet, padding, pcm.frames()));
    }
}

std::size_t itunes_mp3_frames(std::size_t frames) {
    return frames - 2 * 1152;
}

void append_mp4_freeform(const Path& path, std::string_view name, std::string_view value) {
    const auto be32 = [](std::size_t number) {
        return std::string{static_cast<char>(number >> 24), static_cast<char>(number >> 16),
                           static_cast<char>(number >> 8), static_cast<char>(number)};
    };
    const std::string mean = be32(28) + "mean" + std::string(4, '\0') + "com.apple.iTunes";
    const std::string named = be32(12 + name.size()) + "name" + std::string(4, '\0') + std::string(name);
    const std::string data =
        be32(16 + value.size()) + "data" + be32(1) + std::string(4, '\0') + std::string(value);
    const std::string atom =
        be32(8 + mean.size() + named.size() + data.size()) + "----" + mean + named + data;
    // ffmpeg puts the index last in the file, and the item list last in the index.
    std::string file = file_bytes(path);
    for (const std::string_view container : {"moov", "udta", "meta", "ilst"}) {
        const std::size_t at = file.rfind(container);
        if (at == std::string::npos || at < 4) throw std::runtime_error("no item list in " + path.string());
        std::size_t size = 0;
        for (std::size_t i = at - 4; i < at; ++i) size = size << 8 | static_cast<unsigned char>(file[i]);
        file.replace(at - 4, 4, be32(size + atom.size()));
    }
    put_file(path, file + atom);
}

Pcm decode_with_ffmpeg(const Path& path, std::uint32_t channels) {
    const Path raw = Path(path).concat(".f32");
    run(fmt::format("ffmpeg -nostdin -loglevel error -y -i {} -f f32le -ac {} {}", quoted(path), channels,
                    quoted(raw)));
    const std::string bytes = file_bytes(raw);
    std::filesystem::remove(raw);
    Pcm pcm{0, channels, std::vector<float>(bytes.size() / 4)};
    std::memcpy(pcm.samples.data(), bytes.data(), pcm.samples.size() * 4);
    return pcm;
}

double dominant_hz(const std::vector<float>& interleaved, std::uint32_t channels, std::uint32_t rate,
                   double guess_hz) {
    const std::size_t frames = interleaved.size() / channels;
    double best_hz = guess_hz;
    double best_power = -1;
    for (double hz = guess_hz * 0.8; hz <= guess_hz * 1.4; hz += 0.5) {
        double re = 0;
        double im = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const double phase = 2 * std::numbers::pi * hz * static_cast<double>(f) / rate;
            re += interleaved[f * channels] * std::cos(phase);
            im += interleaved[f * channels] * std::sin(phase);
        }
        if (const double power = re * re + im * im; power > best_power) {
            best_power = power;
            best_hz = hz;
        }
    }
    return best_hz;
}

float largest_step(const std::vector<float>& interleaved, std::uint32_t channels) {
    float largest = 0;
    for (std::size_t i = channels; i < interleaved.size(); i += channels) {
        largest = std::max(largest, std::abs(interleaved[i] - interleaved[i - channels]));
    }
    return largest;
}

}  // namespace vantor::test
