/*
 * Maps a track's suffix to the form to ask the server for, and derives from that form the stream
 * call and the suffix of what arrives. stream_url_for and delivered_suffix must agree on each
 * form, or a file would bear a suffix that doesn't match its content. The delivered suffix then
 * goes into kept_file_name.
 */
#include "offline/format_class.hpp"

#include "base/text.hpp"
#include "offline/digest.hpp"

#include <algorithm>
#include <array>

namespace vantor {

FormatClass suffix_format_class(std::optional<std::string_view> suffix) {
    if (!suffix) return FormatClass::Unchanged;
    constexpr std::array<std::string_view, 5> as_mp3 = {"ogg", "oga", "wma", "mpc", "opus"};
    constexpr std::array<std::string_view, 4> as_flac = {"wv", "ape", "dsf", "dff"};
    const auto is = [&](std::string_view name) { return equals_ignoring_ascii_case(*suffix, name); };
    if (std::any_of(as_mp3.begin(), as_mp3.end(), is)) return FormatClass::AsMp3;
    if (std::any_of(as_flac.begin(), as_flac.end(), is)) return FormatClass::AsFlac;
    // Whatever neither list names comes unchanged, "mp3" and "flac" included.
    return FormatClass::Unchanged;
}

std::string stream_url_for(const SubsonicClient& client, FormatClass format, std::string_view track_id) {
    FormPairs pairs{{"id", std::string(track_id)}};
    switch (format) {
        // Without "raw" the server may transcode by its own settings.
        case FormatClass::Unchanged: pairs.emplace_back("format", "raw"); break;
        case FormatClass::AsMp3:
            pairs.emplace_back("format", "mp3");
            pairs.emplace_back("maxBitRate", "320");
            break;
        case FormatClass::AsFlac: pairs.emplace_back("format", "flac"); break;
    }
    return client.method_url("stream", pairs);
}

std::optional<std::string> delivered_suffix(FormatClass format, const std::optional<std::string>& suffix) {
    switch (format) {
        case FormatClass::AsMp3: return "mp3";
        case FormatClass::AsFlac: return "flac";
        case FormatClass::Unchanged: break;
    }
    return suffix;
}

std::string sanitize_file_part(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '_') kept += c;
    }
    return kept.empty() ? "track" : kept;
}

std::string kept_file_name(std::string_view track_id, const std::optional<std::string>& delivered) {
    // The digest is taken of the id before sanitising: "a/b" and "ab" both become "ab", but their
    // eight digits differ.
    std::string name = fmt::format("{}-{}", sanitize_file_part(track_id), short_digest(track_id, 4));
    if (delivered) name += "." + sanitize_file_part(*delivered);
    return name;
}

}  // namespace vantor
