/*
 * Builds shell command lines for ffmpeg and ffprobe, runs them through one pipe helper that turns
 * a failed exit into an exception, and parses what they print. Paths and tag values go through the
 * quoting helper before they join a command. ID3v2 tags that need exact bytes are assembled by
 * hand instead: frames are built first, joined into a body by the caller, and then put in front of
 * an MP3 that ffmpeg wrote without a tag.
 */
#include "support/metadata/audio_fixture.hpp"

#include "base/files.hpp"
#include "base/text.hpp"
#include "support/temp_home.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vantor::test {

// A single quote can't be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const Path& path) {
    return "'" + replace_all(path.native(), "'", "'\\''") + "'";
}

std::string run_command(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) throw std::runtime_error("can't start: " + command);
    std::string output;
    char block[4096];
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, pipe.get())) > 0;)
        output.append(block, count);
    // Releasing the pipe first keeps the deleter from closing it a second time. The deleter still
    // closes it if appending throws, but only this call sees the exit status.
    if (::pclose(pipe.release()) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

std::string extension_of(Container container) {
    switch (container) {
        case Container::Flac: return ".flac";
        case Container::Mp3v23:
        case Container::Mp3v24: return ".mp3";
        case Container::M4a: return ".m4a";
        case Container::Ogg: return ".ogg";
        case Container::Wav: return ".wav";
    }
    return {};
}

void make_audio(const Path& path, const AudioRecipe& recipe) {
    std::string command = fmt::format(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'sine=frequency=440:duration={}'",
        recipe.seconds);
    // The cover is a second input of one frame. Once a -map is given ffmpeg no longer picks
    // streams itself, so the sound has to be mapped too.
    if (recipe.cover)
        command +=
            " -f lavfi -i 'color=c=red:s=32x32:d=1' -map 0:a -map 1:v -frames:v 1 -c:v mjpeg -disposition:v "
            "attached_pic -metadata:s:v:0 'comment=Cover (front)'";
    switch (recipe.container) {
        case Container::Flac: command += " -c:a flac"; break;
        case Container::Mp3v23: command += " -c:a libmp3lame -id3v2_version 3"; break;
        case Container::Mp3v24: command += " -c:a libmp3lame -id3v2_version 4"; break;
        case Container::M4a: command += " -c:a aac"; break;
        case Container::Ogg: command += " -c:a libvorbis"; break;
        case Container::Wav: command += " -c:a pcm_s16le"; break;
    }
    // Ogg keeps its tags in the stream's comment header.
    const std::string target = recipe.container == Container::Ogg ? "-metadata:s:a:0" : "-metadata";
    for (const auto& [key, value] : recipe.tags) {
        command += fmt::format(" {} {}", target, shell_quoted(key + "=" + value));
    }
    run_command(command + " " + shell_quoted(path));
}

std::map<std::string, std::string> probe_tags(const Path& path) {
    const std::string output = run_command(
        "ffprobe -hide_banner -loglevel error -select_streams a -show_entries format_tags:stream_tags -of "
        "default=noprint_wrappers=1 " +
        shell_quoted(path));
    std::map<std::string, std::string> tags;
    for (const std::string_view line : split(output, '\n')) {
        if (!line.starts_with("TAG:")) continue;
        if (const auto pair = split_once(line.substr(4), '=')) {
            // The first value of a key stays: emplace ignores a later one, also when the keys
            // differ only in case.
            tags.emplace(ascii_lower(pair->first), std::string(pair->second));
        }
    }
    return tags;
}

std::string decoded_md5(const Path& path) {
    return std::string(trim(run_command("ffmpeg -nostdin -hide_banner -loglevel error -i " +
                                        shell_quoted(path) + " -map 0:a -f md5 -")));
}

std::string id3v2_frame(std::string_view id, std::string_view data, char format_flags, int version) {
    std::string frame(id);
    if (version == 2) {
        for (int shift = 16; shift >= 0; shift -= 8)
            frame += static_cast<char>((data.size() >> shift) & 0xff);
        return frame + std::string(data);
    }
    // The size is big-endian in four bytes. For 200 bytes of data, version 4 shifts by 21, 14, 7
    // and 0 and gives 00 00 01 48, while version 3 shifts by 24, 16, 8 and 0 and gives 00 00 00
    // C8.
    const int bits = version == 4 ? 7 : 8;
    for (int shift = 3 * bits; shift >= 0; shift -= bits)
        frame += static_cast<char>((data.size() >> shift) & ((1 << bits) - 1));
    return frame + '\0' + format_flags + std::string(data);
}

void make_id3_mp3(const Path& path, const std::string& body, int version, char flags) {
    run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'sine=duration=1' -c:a libmp3lame "
        "-id3v2_version 0 " +
        shell_quoted(path));
    // The padding counts towards the tag's size, the ten-byte header doesn't: a body of 100 bytes
    // gives 164, written in 7-bit bytes as 00 00 01 24.
    const std::string tag = body + std::string(64, '\0');
    std::string header = "ID3" + std::string{static_cast<char>(version), '\0', flags};
    for (int shift = 21; shift >= 0; shift -= 7) header += static_cast<char>((tag.size() >> shift) & 0x7f);
    // The sound is read back in full before the same path is overwritten.
    put_file(path, header + tag + file_bytes(path));
}

std::string make_image(const std::string& codec, int width, int height) {
    // The folder must live until the bytes have been read for the return value.
    const TempDir dir;
    const std::string extension = codec == "mjpeg" ? "jpg" : codec;
    const Path path = dir / ("image." + extension);
    run_command(
        fmt::format("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'color=c=blue:s={}x{}:d=1' "
                    "-frames:v 1 -c:v {} {}",
                    width, height, codec == "webp" ? "libwebp" : codec, shell_quoted(path)));
    return file_bytes(path);
}

}  // namespace vantor::test
