/*
 * Looks up tracks and playlists in what the server sent and, where that falls short, in the kept
 * copies. Being signed in decides when a kept copy may stand in: for a summary only when signed
 * out, for tracks also when nothing was loaded. kept_playlists_snapshot joins both lookups into
 * whole playlists.
 */
#include "offline/offline_lookups.hpp"

#include <algorithm>

namespace vantor {

std::vector<Track> tracks_beyond(const TrackIndex& track_list, const StringMap<LoadedTracks>& loaded_albums) {
    std::vector<Track> beyond;
    StringSet seen;
    for (const auto& [album_id, loaded] : loaded_albums) {
        const auto* tracks = std::get_if<std::vector<Track>>(&loaded);
        // A failed load holds an error text and has no tracks to offer.
        if (tracks == nullptr) continue;
        for (const Track& track : *tracks) {
            // The second test is true only at a track's first sight, so one that is in two loaded
            // albums is added once.
            if (track_list.track_by_id(track.id) == nullptr && seen.emplace(track.id).second)
                beyond.push_back(track);
        }
    }
    return beyond;
}

std::vector<std::string> queue_track_ids(std::span<const QueueItem> queue) {
    std::vector<std::string> ids;
    ids.reserve(queue.size());
    for (const QueueItem& item : queue) ids.push_back(item.track_id);
    return ids;
}

std::optional<PlaylistSummary> playlist_summary(const PlaylistSources& sources, std::string_view id) {
    const auto listed = std::ranges::find_if(
        sources.server_list, [&](const PlaylistSummary& summary) { return summary.id == id; });
    if (listed != sources.server_list.end()) return *listed;
    // Signed in, the server's list decides: a playlist it lacks has no summary, even if a copy is
    // kept.
    if (sources.signed_in) return std::nullopt;
    const auto kept = sources.kept.find(id);
    if (kept == sources.kept.end()) return std::nullopt;
    return kept->second.summary;
}

std::optional<LoadedTracks> playlist_tracks(const PlaylistSources& sources, std::string_view id) {
    if (const auto loaded = sources.loaded.find(id); loaded != sources.loaded.end()) {
        // Signed out, a load error gives way to the kept copy; if there is none, the result is
        // empty and the error isn't passed on.
        if (std::holds_alternative<std::vector<Track>>(loaded->second) || sources.signed_in)
            return loaded->second;
    }
    const auto kept = sources.kept.find(id);
    if (kept == sources.kept.end()) return std::nullopt;
    return kept->second.tracks;
}

std::vector<KeptPlaylist> kept_playlists_snapshot(const PlaylistSources& sources,
                                                  std::span<const KeepTarget> kept_targets) {
    std::vector<KeptPlaylist> snapshot;
    for (const KeepTarget& target : kept_targets) {
        if (target.kind != KeepKind::Playlist) continue;
        const auto loaded = sources.loaded.find(target.id);
        const auto* tracks =
            loaded == sources.loaded.end() ? nullptr : std::get_if<std::vector<Track>>(&loaded->second);
        if (tracks != nullptr) {
            // Loaded tracks need a summary to form a playlist. Without one, as when the server no
            // longer lists it, the kept copy is used whole.
            if (auto summary = playlist_summary(sources, target.id)) {
                snapshot.push_back({std::move(*summary), *tracks});
                continue;
            }
        }
        // A target with no copy at all is skipped, so the snapshot can be shorter than
        // `kept_targets`.
        if (const auto kept = sources.kept.find(target.id); kept != sources.kept.end()) {
            snapshot.push_back(kept->second);
        }
    }
    return snapshot;
}

}  // namespace vantor
