#pragma once

#include "base/compact_optional.hpp"
#include "base/compact_text.hpp"
#include "base/json.hpp"
#include "base/rare_text.hpp"
#include "base/shared.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records that describe songs and playlists everywhere: in server replies, in the caches, in the
// offline index and in the queue. One reader serves replies and files alike, so the keys are the
// Subsonic API's own.

namespace vantor {

/// One credited artist. The id is empty when the server gave none. Each text takes the room of a
/// pointer (see `CompactText`): an artist's id and a short name fit within it, and the lists that
/// tracks share hold a reference in sixteen bytes, where two strings took sixty-four.
struct ArtistRef {
    CompactText id;
    CompactText name;

    friend bool operator==(const ArtistRef&, const ArtistRef&) = default;
};

/// Equal artist lists of many tracks share one copy.
template <>
struct SharingHash<std::vector<ArtistRef>> {
    std::size_t operator()(const std::vector<ArtistRef>& refs) const {
        std::size_t hash = refs.size();
        for (const ArtistRef& ref : refs) {
            hash = (hash * 1'000'003) ^ std::hash<std::string_view>{}(ref.id);
            hash = (hash * 1'000'003) ^ std::hash<std::string_view>{}(ref.name);
        }
        return hash;
    }
};

constexpr auto json_fields(json::Tag<ArtistRef>) {
    return json::fields("ArtistRef", json::defaulted("id", &ArtistRef::id),
                        json::required("name", &ArtistRef::name));
}

/// The loudness values of a song: gains in dB, peaks as linear amplitudes (1.0 is full scale).
struct ReplayGain {
    CompactOptional<float> trackGain;
    CompactOptional<float> albumGain;
    CompactOptional<float> trackPeak;
    CompactOptional<float> albumPeak;

    friend bool operator==(const ReplayGain&, const ReplayGain&) = default;
};

constexpr auto json_fields(json::Tag<ReplayGain>) {
    return json::fields("ReplayGain", json::defaulted("trackGain", &ReplayGain::trackGain),
                        json::defaulted("albumGain", &ReplayGain::albumGain),
                        json::defaulted("trackPeak", &ReplayGain::trackPeak),
                        json::defaulted("albumPeak", &ReplayGain::albumPeak));
}

/// One song. Field names follow their JSON keys. The library holds one for every track, so its own
/// texts take the room of a pointer, the texts that most songs lack are kept out of line, those
/// that the tracks of an album repeat are shared between tracks read together, numbers keep their
/// absence in their own room, and the fields go from the widest to the narrowest, leaving no
/// padding between them.
struct Track {
    CompactText id;
    CompactText title;
    SharedString artist;
    SharedList<ArtistRef> artists;
    SharedText album;
    SharedText albumId;
    SharedText suffix;
    /// The starred time, remixer and comment, which most tracks leave out.
    RareTexts rare;
    /// The album's folder is shared by its tracks.
    SharedPath path;
    /// Unix seconds; 0 for never, or not reported.
    std::int64_t lastPlayed = 0;
    /// Bytes.
    CompactOptional<std::uint64_t> size;
    CompactOptional<std::uint32_t> track;
    CompactOptional<std::uint32_t> discNumber;
    /// Whole seconds.
    CompactOptional<std::uint32_t> duration;
    /// Hz.
    CompactOptional<std::uint32_t> samplingRate;
    /// kbit/s.
    CompactOptional<std::uint32_t> bitRate;
    CompactOptional<std::uint32_t> libraryId;
    std::uint32_t playCount = 0;
    ReplayGain replayGain;
    // Tags pass on any number that fits: no value of these is free to stand for none.
    std::optional<std::uint16_t> bpm;
    std::optional<std::uint8_t> bitDepth;
    /// 1 to 5 stars, 0 for none.
    std::uint8_t rating = 0;

    static constexpr std::size_t starred_text = 0;
    static constexpr std::size_t remixer_text = 1;
    static constexpr std::size_t comment_text = 2;

    /// Present, even empty, for a favourite: the server's time of starring, or "" when it gave none.
    RareView starred() const { return rare.get(starred_text); }
    RareView remixer() const { return rare.get(remixer_text); }
    RareView comment() const { return rare.get(comment_text); }
    void set_starred(std::optional<std::string_view> text) { rare.set(starred_text, text); }
    void set_remixer(std::optional<std::string_view> text) { rare.set(remixer_text, text); }
    void set_comment(std::optional<std::string_view> text) { rare.set(comment_text, text); }

    bool is_starred() const { return starred().has_value(); }

    friend bool operator==(const Track&, const Track&) = default;
};

constexpr auto json_fields(json::Tag<Track>) {
    return json::fields(
        "Track", json::required("id", &Track::id), json::required("title", &Track::title),
        json::defaulted("artist", &Track::artist), json::defaulted("artists", &Track::artists),
        json::defaulted("album", &Track::album), json::defaulted("albumId", &Track::albumId),
        json::defaulted("track", &Track::track).needed_in_array(),
        json::defaulted("discNumber", &Track::discNumber).needed_in_array(),
        json::defaulted("duration", &Track::duration).needed_in_array(),
        json::defaulted("suffix", &Track::suffix).needed_in_array(),
        json::defaulted("starred", &Track::rare).with<RareTextCodec<Track::starred_text>>(),
        json::defaulted("bpm", &Track::bpm), json::defaulted("bitDepth", &Track::bitDepth),
        json::defaulted("samplingRate", &Track::samplingRate).alias("sampleRate"),
        json::defaulted("bitRate", &Track::bitRate), json::defaulted("playCount", &Track::playCount),
        json::defaulted("lastPlayed", &Track::lastPlayed),
        // The server's Subsonic songs carry the user's rating as "userRating".
        json::defaulted("rating", &Track::rating).alias("userRating"),
        json::defaulted("replayGain", &Track::replayGain),
        json::defaulted("remixer", &Track::rare).with<RareTextCodec<Track::remixer_text>>(),
        json::defaulted("comment", &Track::rare).with<RareTextCodec<Track::comment_text>>(),
        json::defaulted("path", &Track::path), json::defaulted("size", &Track::size),
        json::defaulted("libraryId", &Track::libraryId).omit_empty());
}

/// While it lives, the tracks made on its thread share the album names and ids, suffixes, folders and
/// artist lists that they repeat, and keep their own ids, titles and file names side by side. Open
/// one around the reading of a whole library's tracks.
struct TrackSharing {
    SharingScope<std::string> texts;
    SharingScope<std::vector<ArtistRef>> artists;
    TextRoom own_texts;
};

/// One playlist without its songs.
struct PlaylistSummary {
    std::string id;
    std::string name;
    std::uint32_t songCount = 0;
    /// Seconds.
    std::uint32_t duration = 0;
    std::optional<std::string> coverArt;
    std::optional<std::string> comment;
    bool readonly = false;
    /// The owner's user name, as the server gives it.
    std::optional<std::string> owner;

    friend bool operator==(const PlaylistSummary&, const PlaylistSummary&) = default;
};

constexpr auto json_fields(json::Tag<PlaylistSummary>) {
    return json::fields("PlaylistSummary", json::required("id", &PlaylistSummary::id),
                        json::required("name", &PlaylistSummary::name),
                        json::defaulted("songCount", &PlaylistSummary::songCount),
                        json::defaulted("duration", &PlaylistSummary::duration),
                        json::defaulted("coverArt", &PlaylistSummary::coverArt),
                        json::defaulted("comment", &PlaylistSummary::comment),
                        json::defaulted("readonly", &PlaylistSummary::readonly),
                        json::defaulted("owner", &PlaylistSummary::owner));
}

}  // namespace vantor
