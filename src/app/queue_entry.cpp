/*
 * Builds queue entries from tracks and brings the names in existing entries in line with the
 * library. Both prefer the library's album record and use the track's own fields only when that
 * record can't be found.
 */
#include "app/queue_entry.hpp"

namespace vantor {

QueueItem queue_item_from_entry(const Library& library, const Track& track) {
    if (track.albumId) {
        if (const Album* album = library.album_by_id(*track.albumId))
            return QueueItem::from_album_track(*album, track);
    }
    // Without an album record, the track's artist also stands in as album artist. A missing album
    // id or name becomes empty text, and a BPM of 0 becomes none.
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

bool name_entries_as_library(std::span<QueueItem> entries, const Library& library, const TrackIndex& known) {
    bool changed = false;
    const auto rename = [&changed](std::string& name, std::string_view as_library) {
        // Equal names are skipped, so a second pass over the same entries reports no change.
        if (name == as_library) return;
        name = as_library;
        changed = true;
    };
    for (QueueItem& entry : entries) {
        const Track* track = known.track_by_id(entry.track_id);
        if (track != nullptr) rename(entry.title, track->title);
        // The track's album name is used only if its album id equals the entry's; otherwise the
        // entry could get the name of another album. A track without an album id never matches.
        if (const Album* album = library.album_by_id(entry.album_id)) {
            rename(entry.album_name, album->name);
        } else if (track != nullptr && track->album && track->albumId == entry.album_id) {
            rename(entry.album_name, *track->album);
        }
    }
    return changed;
}

}  // namespace vantor
