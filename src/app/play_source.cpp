/*
 * Turns a queue entry into something the engine can open. A kept file wins when it has an absolute
 * path and is a regular file on disk; anything else falls through to the stream URL, which needs a
 * client.
 */
#include "app/play_source.hpp"

#include "base/text.hpp"

#include <fmt/format.h>

namespace vantor {

namespace {

bool encoded_in_file_url(unsigned char byte) {
    constexpr std::string_view reserved = "\"#%/<>?\\^`{}";
    // The percent sign is in the set so that one in a name isn't read back as an escape: "a
    // b%.mp3" becomes "a%20b%25.mp3".
    return byte < 0x21 || byte > 0x7E || reserved.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::optional<std::string> file_suffix(const Path& path) {
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // A leading dot marks a hidden name, not a suffix: ".flac" gives none, "Song.FLAC" gives
    // "flac".
    if (dot == std::string::npos || dot == 0 || name == "..") return std::nullopt;
    return ascii_lower(std::string_view(name).substr(dot + 1));
}

}  // namespace

std::optional<std::string> file_url(const Path& path) {
    if (!path.is_absolute()) return std::nullopt;
    std::string url = "file://";
    // Walking the path below its root keeps the separators out of the encoding and the leading
    // slash from appearing twice.
    for (const auto& component : path.relative_path()) {
        url += '/';
        for (const unsigned char byte : component.string()) {
            if (encoded_in_file_url(byte)) {
                url += fmt::format("%{:02X}", byte);
            } else {
                url += static_cast<char>(byte);
            }
        }
    }
    return url;
}

std::optional<PlaySource> source_for_item(const QueueItem& item,
                                          const std::unordered_map<std::string, Path>& kept_files,
                                          const std::optional<SubsonicClient>& client) {
    const FormatClass format = suffix_format_class(item.suffix);
    PlaySource source{
        .track_id = item.track_id, .duration_secs = item.duration_secs, .replay_gain = item.replay_gain};
    if (const auto kept = kept_files.find(item.track_id); kept != kept_files.end()) {
        std::error_code error;
        // The error_code form doesn't throw, so a path that can't be examined counts as absent.
        if (auto url = file_url(kept->second); url && std::filesystem::is_regular_file(kept->second, error)) {
            source.url = *std::move(url);
            source.suffix = file_suffix(kept->second);
            if (!source.suffix) source.suffix = delivered_suffix(format, item.suffix);
            return source;
        }
    }
    if (!client) return std::nullopt;
    source.url = stream_url_for(*client, format, item.track_id);
    source.suffix = delivered_suffix(format, item.suffix);
    return source;
}

}  // namespace vantor
