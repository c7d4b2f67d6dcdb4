#pragma once

#include "library/queue_item.hpp"
#include "library/track_index.hpp"
#include "offline/offline_records.hpp"

#include <optional>
#include <span>
#include <variant>

// What the player knows of tracks and playlists, with the kept copies filling in while the server is
// away. Plain lookups over copies; nothing here touches the store.

namespace vantor {

/// The tracks fetched for an album or a playlist, or the text of the failed load.
using LoadedTracks = std::variant<std::vector<Track>, std::string>;

/// The tracks of loaded albums that the track list lacks, each once: all the player knows beside the
/// list, without a copy of the list.
std::vector<Track> tracks_beyond(const TrackIndex& track_list, const StringMap<LoadedTracks>& loaded_albums);

/// The queue's track ids in order, repeats kept.
std::vector<std::string> queue_track_ids(std::span<const QueueItem> queue);

/// What the player knows of playlists: the server's list and loads, and the kept copies.
struct PlaylistSources {
    std::span<const PlaylistSummary> server_list;
    const StringMap<LoadedTracks>& loaded;
    const StringMap<KeptPlaylist>& kept;
    bool signed_in = false;
};

/// The server's summary; signed out, the kept copy's.
std::optional<PlaylistSummary> playlist_summary(const PlaylistSources& sources, std::string_view id);

/// The loaded tracks or load error; the kept copy where nothing loaded, or where a load failed while
/// signed out. None when neither is at hand.
std::optional<LoadedTracks> playlist_tracks(const PlaylistSources& sources, std::string_view id);

/// The newest copy of each kept playlist that has one, in the order of `kept_targets`.
std::vector<KeptPlaylist> kept_playlists_snapshot(const PlaylistSources& sources,
                                                  std::span<const KeepTarget> kept_targets);

}  // namespace vantor
