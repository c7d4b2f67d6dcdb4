#pragma once

#include "library/track.hpp"

namespace vantor {

struct Album;

/// One entry of the play queue: what the queue, the transport bar and `queue.json` need of a track
/// and its album, so that a saved queue plays and shows without the library.
struct QueueItem {
    std::string track_id;
    std::string title;
    std::string artist;
    std::vector<ArtistRef> artists;
    std::string album_id;
    std::string album_name;
    std::string album_artist;
    std::string album_artist_id;
    std::vector<std::string> labels;
    std::optional<std::string> catalog_num;
    std::optional<std::uint32_t> duration_secs;
    std::optional<std::string> suffix;
    std::optional<std::uint16_t> bpm;
    ReplayGain replay_gain;
    std::optional<std::uint8_t> bit_depth;
    std::optional<std::uint32_t> sampling_rate;
    std::optional<std::string> remixer;
    std::optional<std::string> comment;

    /// The entry for one track of a library album: the album fills what the track lacks.
    static QueueItem from_album_track(const Album& album, const Track& track);

    friend bool operator==(const QueueItem&, const QueueItem&) = default;
};

constexpr auto json_fields(json::Tag<QueueItem>) {
    using json::defaulted;
    using json::required;
    return json::fields(
        "QueueItem", required("track_id", &QueueItem::track_id), required("title", &QueueItem::title),
        required("artist", &QueueItem::artist), defaulted("artists", &QueueItem::artists),
        required("album_id", &QueueItem::album_id), required("album_name", &QueueItem::album_name),
        required("album_artist", &QueueItem::album_artist),
        required("album_artist_id", &QueueItem::album_artist_id), required("labels", &QueueItem::labels),
        defaulted("catalog_num", &QueueItem::catalog_num),
        defaulted("duration_secs", &QueueItem::duration_secs), defaulted("suffix", &QueueItem::suffix),
        defaulted("bpm", &QueueItem::bpm), defaulted("replay_gain", &QueueItem::replay_gain),
        defaulted("bit_depth", &QueueItem::bit_depth), defaulted("sampling_rate", &QueueItem::sampling_rate),
        defaulted("remixer", &QueueItem::remixer), defaulted("comment", &QueueItem::comment));
}

}  // namespace vantor
