#pragma once

#include "base/file.hpp"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Audio files made by ffmpeg and looked at by ffprobe, so that what our writer does is judged by
// another program's reader. Each call runs one program and throws when it fails.

namespace vantor::test {

using Tags = std::vector<std::pair<std::string, std::string>>;

enum class Container { Flac, Mp3v23, Mp3v24, M4a, Ogg, Wav };

struct AudioRecipe {
    Container container;
    Tags tags;
    /// Embeds a small JPEG as the front cover.
    bool cover = false;
    double seconds = 1.0;
};

/// The file name extension of a container, with its dot.
std::string extension_of(Container container);

/// A tone of `recipe.seconds` in the container, with the tags, written to `path`.
void make_audio(const Path& path, const AudioRecipe& recipe);

/// What ffprobe reads as the file's tags, from the container and its audio stream, keys lowered.
std::map<std::string, std::string> probe_tags(const Path& path);

/// The MD5 of the decoded samples, which no tag change may alter.
std::string decoded_md5(const Path& path);

/// A small image made by ffmpeg: "png", "mjpeg", "gif" or "webp" as the codec.
std::string make_image(const std::string& codec, int width, int height);

/// An ID3v2 frame in the form the standard gives it: ID3v2.4 counts its size in 7-bit bytes, and
/// ID3v2.2 has three-letter ids, three bytes of size and no flags.
std::string id3v2_frame(std::string_view id, std::string_view data, char format_flags = 0, int version = 3);

/// An MP3 of a second whose only tag is an ID3v2 tag of this body (an extended header, if the
/// flags say so, then the frames), with some padding.
void make_id3_mp3(const Path& path, const std::string& body, int version = 3, char flags = 0);

/// Runs a shell command and gives its standard output. Throws on a non-zero exit.
std::string run_command(const std::string& command);

/// A path in single quotes for the shell.
std::string shell_quoted(const Path& path);

}  // namespace vantor::test
