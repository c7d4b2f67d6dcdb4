/*
 * Builds a queue entry from a track and its album, preferring the track's own values and falling
 * back to the album's for the artist, the artist list and the album gain and peak.
 */
#include "library/queue_item.hpp"

#include "library/album.hpp"

namespace vantor {

QueueItem QueueItem::from_album_track(const Album& album, const Track& track) {
    // The album's artist list is borrowed only when the credit is the album's too. A guest track
    // with its own credit but no list gets an empty list, not the wrong artists.
    const bool credited_like_album = track.artist.empty() || track.artist == album.artist;
    // Only album gain and peak fall back to the album; a missing track gain stays missing.
    const ReplayGain& gain = track.replayGain;
    return {
        .track_id = std::string(track.id),
        .title = std::string(track.title),
        .artist = track.artist.empty() ? album.artist : track.artist.str(),
        .artists = !track.artists.empty() ? track.artists.items()
                   : credited_like_album  ? album.artists
                                          : std::vector<ArtistRef>{},
        .album_id = album.id,
        .album_name = album.name,
        .album_artist = album.artist,
        .album_artist_id = std::string(album.artist_id),
        .labels = album.labels.items(),
        .catalog_num = album.catalog_num,
        .duration_secs = track.duration,
        .suffix = track.suffix,
        .bpm = track.bpm == 0 ? std::nullopt : track.bpm,
        .replay_gain = {.trackGain = gain.trackGain,
                        .albumGain = gain.albumGain ? gain.albumGain : CompactOptional(album.rg_album_gain),
                        .trackPeak = gain.trackPeak,
                        .albumPeak = gain.albumPeak ? gain.albumPeak : CompactOptional(album.rg_album_peak)},
        .bit_depth = track.bitDepth,
        .sampling_rate = track.samplingRate,
        .remixer = track.remixer(),
        .comment = track.comment(),
    };
}

}  // namespace vantor
