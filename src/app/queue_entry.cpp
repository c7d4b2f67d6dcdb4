#include "app/queue_entry.hpp"

namespace vantor {

QueueItem queue_item_from_entry(const Library& library, const Track& track) {
    if (track.albumId) {
        if (const Album* album = library.album_by_id(*track.albumId))
            return QueueItem::from_album_track(*album, track);
    }
    return {
        .track_id = std::string(track.id),
        .title = std::string(track.title),
        .artist = track.artist,
        .artists = track.artists,
        .album_id = track.albumId.value_or(""),
        .album_name = track.album.value_or(""),
        .album_artist = track.artist,
        .duration_secs = track.duration,
        .suffix = track.suffix,
        .bpm = track.bpm == 0 ? std::nullopt : track.bpm,
        .replay_gain = track.replayGain,
        .bit_depth = track.bitDepth,
        .sampling_rate = track.samplingRate,
        .remixer = track.remixer(),
        .comment = track.comment(),
    };
}

}  // namespace vantor
