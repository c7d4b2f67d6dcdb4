#pragma once

#include "base/json.hpp"
#include "server/reply_fields.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The records of the server's native paged listings, read straight from each page. They live only
// until the listing is converted into the library's own records.

namespace vantor {

/// One credited person.
struct NdParticipant {
    std::string id;
    std::string name;

    friend bool operator==(const NdParticipant&, const NdParticipant&) = default;
};

constexpr auto json_fields(json::Tag<NdParticipant>) {
    return json::fields("NdParticipant", json::defaulted("id", &NdParticipant::id),
                        json::defaulted("name", &NdParticipant::name));
}

/// Role ("artist", "albumartist", "remixer", …) to the people credited in it.
using NdParticipants = std::map<std::string, std::vector<NdParticipant>>;

struct NdSong {
    std::string id;
    std::string title;
    std::string artist;
    std::string album;
    std::string albumId;
    std::uint32_t trackNumber = 0;
    std::uint32_t discNumber = 0;
    float duration = 0;
    std::string suffix;
    bool starred = false;
    std::optional<std::string> starredAt;
    std::uint16_t bpm = 0;
    std::uint8_t bitDepth = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bitRate = 0;
    std::optional<std::string> playDate;
    std::uint8_t rating = 0;
    std::uint32_t playCount = 0;
    std::optional<float> rgTrackGain;
    std::optional<float> rgAlbumGain;
    std::optional<float> rgTrackPeak;
    std::optional<float> rgAlbumPeak;
    std::string comment;
    std::string path;
    std::string libraryPath;
    std::uint64_t size = 0;
    std::optional<std::uint32_t> libraryId;
    NdParticipants participants;

    friend bool operator==(const NdSong&, const NdSong&) = default;
};

constexpr auto json_fields(json::Tag<NdSong>) {
    using json::defaulted;
    using S = NdSong;
    return json::fields(
        "NdSong", json::required("id", &S::id), defaulted("title", &S::title),
        defaulted("artist", &S::artist), defaulted("album", &S::album), defaulted("albumId", &S::albumId),
        defaulted("trackNumber", &S::trackNumber).with<OutOfRangeAsAbsent<std::uint32_t>>(),
        defaulted("discNumber", &S::discNumber).with<OutOfRangeAsAbsent<std::uint32_t>>(),
        defaulted("duration", &S::duration), defaulted("suffix", &S::suffix),
        defaulted("starred", &S::starred), defaulted("starredAt", &S::starredAt),
        defaulted("bpm", &S::bpm).with<OutOfRangeAsAbsent<std::uint16_t>>(),
        defaulted("bitDepth", &S::bitDepth), defaulted("sampleRate", &S::sampleRate).alias("samplingRate"),
        defaulted("bitRate", &S::bitRate), defaulted("playDate", &S::playDate),
        defaulted("rating", &S::rating).with<RatingOrNone>(), defaulted("playCount", &S::playCount),
        defaulted("rgTrackGain", &S::rgTrackGain), defaulted("rgAlbumGain", &S::rgAlbumGain),
        defaulted("rgTrackPeak", &S::rgTrackPeak), defaulted("rgAlbumPeak", &S::rgAlbumPeak),
        defaulted("comment", &S::comment), defaulted("path", &S::path),
        defaulted("libraryPath", &S::libraryPath), defaulted("size", &S::size),
        defaulted("libraryId", &S::libraryId), defaulted("participants", &S::participants));
}

struct NdAlbum {
    std::string id;
    std::string name;
    std::string albumArtist;
    std::string albumArtistId;
    std::string catalogNum;
    std::uint16_t maxYear = 0;
    std::uint16_t maxOriginalYear = 0;
    std::string date;
    std::string originalDate;
    std::string releaseDate;
    std::string createdAt;
    std::uint32_t songCount = 0;
    float duration = 0;
    bool starred = false;
    std::uint32_t playCount = 0;
    std::optional<std::string> playDate;
    std::uint8_t rating = 0;
    std::optional<float> rgAlbumGain;
    std::optional<float> rgAlbumPeak;
    /// Tag name to its values.
    std::map<std::string, std::vector<std::string>> tags;
    NdParticipants participants;
    /// Disc number, as the server writes it, to the disc's title.
    std::optional<std::map<std::string, std::string>> discs;
    std::optional<std::uint32_t> libraryId;
    std::optional<std::string> libraryName;
    /// What tells that the album's art may have changed. Before 0.55 a scan that found a change
    /// moved the update time and named the images here; from 0.55 the images are named nowhere, and
    /// a folder image put in or replaced changes nothing of the record. Servers after 0.63.2 send
    /// the hash of the image itself, or say there is none.
    std::string updatedAt;
    std::string embedArtPath;
    std::string imageFiles;
    std::string imageHash;
    bool imageAbsent = false;

    friend bool operator==(const NdAlbum&, const NdAlbum&) = default;
};

constexpr auto json_fields(json::Tag<NdAlbum>) {
    using json::defaulted;
    using A = NdAlbum;
    return json::fields(
        "NdAlbum", json::required("id", &A::id), json::required("name", &A::name),
        defaulted("albumArtist", &A::albumArtist), defaulted("albumArtistId", &A::albumArtistId),
        defaulted("catalogNum", &A::catalogNum), defaulted("maxYear", &A::maxYear),
        defaulted("maxOriginalYear", &A::maxOriginalYear), defaulted("date", &A::date),
        defaulted("originalDate", &A::originalDate), defaulted("releaseDate", &A::releaseDate),
        defaulted("createdAt", &A::createdAt), defaulted("songCount", &A::songCount),
        defaulted("duration", &A::duration), defaulted("starred", &A::starred),
        defaulted("playCount", &A::playCount), defaulted("playDate", &A::playDate),
        defaulted("rating", &A::rating).with<RatingOrNone>(), defaulted("rgAlbumGain", &A::rgAlbumGain),
        defaulted("rgAlbumPeak", &A::rgAlbumPeak), defaulted("tags", &A::tags),
        defaulted("participants", &A::participants), defaulted("discs", &A::discs),
        defaulted("libraryId", &A::libraryId), defaulted("libraryName", &A::libraryName),
        defaulted("updatedAt", &A::updatedAt).object_only(),
        defaulted("embedArtPath", &A::embedArtPath).object_only(),
        defaulted("imageFiles", &A::imageFiles).object_only(),
        defaulted("imageHash", &A::imageHash).object_only(),
        defaulted("imageAbsent", &A::imageAbsent).object_only());
}

}  // namespace vantor
