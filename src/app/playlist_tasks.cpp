#include "app/playlist_tasks.hpp"

#include "player/queue/play_queue.hpp"
#include "server/nd_session.hpp"

#include <algorithm>

namespace vantor {

namespace {

std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
    std::vector<std::string> ids;
    ids.reserve(tracks.size());
    for (const Track& track : tracks) ids.push_back(track.id);
    return ids;
}

ServerResult<TracksAdded> add_and_read(const SubsonicClient& client, const std::string& playlist_id,
                                       const std::vector<std::string>& track_ids) {
    if (auto added = client.add_to_playlist(playlist_id, track_ids); !added) return fail_with(added.error());
    TracksAdded outcome{.summaries = client.get_playlists(), .added = track_ids.size()};
    if (auto entries = client.get_playlist(playlist_id)) outcome.entries = *std::move(entries);
    return outcome;
}

}  // namespace

EntryCopy copy_of(const std::vector<std::string>& ids, std::size_t position) {
    EntryCopy copy;
    if (position >= ids.size()) return copy;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != ids[position]) continue;
        if (i < position) ++copy.ordinal;
        ++copy.count;
    }
    return copy;
}

EntryCopy copy_of(const std::vector<Track>& entries, std::size_t position) {
    return copy_of(ids_of(entries), position);
}

std::optional<std::size_t> find_entry_again(const std::vector<std::string>& ids, std::string_view track_id,
                                            std::size_t hint, std::optional<EntryCopy> copy) {
    if (copy) {
        std::vector<std::size_t> copies;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == track_id) copies.push_back(i);
        }
        if (copies.size() == copy->count && copy->ordinal < copies.size()) return copies[copy->ordinal];
    }
    return find_nearest_str(ids, track_id, hint);
}

ServerResult<TracksAdded> add_tracks_to_playlist_task(const SubsonicClient& client,
                                                      const std::string& playlist_id,
                                                      const std::vector<std::string>& track_ids) {
    return add_and_read(client, playlist_id, track_ids);
}

ServerResult<TracksAdded> add_album_to_playlist_task(const SubsonicClient& client,
                                                     const std::string& album_id,
                                                     const std::string& playlist_id) {
    auto tracks = client.get_album(album_id);
    if (!tracks) return fail_with(tracks.error());
    return add_and_read(client, playlist_id, ids_of(*tracks));
}

ServerResult<PlaylistCreated> create_playlist_task(const SubsonicClient& client, const std::string& name,
                                                   const std::vector<std::string>& track_ids) {
    auto created = client.create_playlist(name, track_ids);
    if (!created) return fail_with(created.error());
    return PlaylistCreated{
        .created = *std::move(created), .summaries = client.get_playlists(), .tracks = track_ids.size()};
}

ServerResult<PlaylistCreated> create_playlist_from_album_task(
    const SubsonicClient& client, const std::string& album_id, const std::string& name,
    std::optional<std::vector<std::string>> track_ids) {
    if (!track_ids) {
        auto tracks = client.get_album(album_id);
        if (!tracks) return fail_with(tracks.error());
        track_ids = ids_of(*tracks);
    }
    return create_playlist_task(client, name, *track_ids);
}

ServerResult<SummariesRead> rename_playlist_task(const SubsonicClient& client, const std::string& playlist_id,
                                                 const std::string& name) {
    if (auto renamed = client.call("updatePlaylist", {{"playlistId", playlist_id}, {"name", name}}); !renamed)
        return fail_with(renamed.error());
    return client.get_playlists();
}

ServerResult<SummariesRead> delete_playlist_task(const SubsonicClient& client,
                                                 const std::string& playlist_id) {
    if (auto deleted = client.delete_playlist(playlist_id); !deleted) return fail_with(deleted.error());
    return client.get_playlists();
}

ServerResult<TrackRemoved> remove_playlist_track_task(const SubsonicClient& client,
                                                      const std::string& playlist_id,
                                                      const std::string& track_id, std::size_t index,
                                                      std::optional<EntryCopy> copy) {
    auto entries = client.get_playlist(playlist_id);
    if (!entries) return fail_with(entries.error());
    const auto found = find_entry_again(ids_of(*entries), track_id, index, copy);
    if (found) {
        auto removed = client.call(
            "updatePlaylist", {{"playlistId", playlist_id}, {"songIndexToRemove", std::to_string(*found)}});
        if (!removed) return fail_with(removed.error());
    }
    TrackRemoved outcome{.summaries = client.get_playlists(), .removed = found.has_value(), .entries = {}};
    outcome.entries = found ? client.get_playlist(playlist_id) : *std::move(entries);
    return outcome;
}

std::optional<MovePlan> plan_move(const std::vector<std::string>& ids, const TrackMove& move) {
    const auto source = find_entry_again(ids, move.track_id, move.from, move.copy);
    if (!source) return std::nullopt;
    std::vector<std::string> rest = ids;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*source));
    std::size_t destination = move.to;
    if (move.anchor_id) {
        if (const auto anchor = find_entry_again(rest, *move.anchor_id, move.to, move.anchor_copy))
            destination = *anchor;
    }
    return MovePlan{*source, std::min(destination, rest.size())};
}

ServerResult<TrackMoved> move_playlist_track_task(
    const SubsonicClient& client, const TrackMove& move,
    const std::function<Result<std::string>(const std::string& username)>& password,
    const CancelFlag& connection) {
    auto entries = client.get_playlist(move.playlist_id);
    if (!entries) return fail_with(entries.error());
    const auto plan = plan_move(ids_of(*entries), move);
    if (!plan) return TrackMoved{.missing = true, .entries = *std::move(entries)};
    if (plan->destination == plan->source)
        return TrackMoved{.missing = false, .entries = *std::move(entries)};

    auto secret = password(move.username);
    if (!secret) return fail_with(ServerError::network(secret.error()));
    // The keychain answers for the account of now; a switch meanwhile makes it another server's.
    if (connection.cancelled()) return fail_with(ServerError::network("the server connection changed"));
    auto session = navidrome_login(move.server_url, move.username, *secret);
    if (!session) return fail_with(session.error());
    if (auto moved = session->move_playlist_track(move.playlist_id, plan->source + 1, plan->destination + 1);
        !moved) {
        return fail_with(moved.error());
    }
    return TrackMoved{.missing = false, .entries = client.get_playlist(move.playlist_id)};
}

void move_playlist_entry(std::vector<Track>& entries, std::size_t from, std::size_t to) {
    if (from >= entries.size()) return;
    const std::size_t last = entries.size() - 1;
    Track moved = std::move(entries[from]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(from));
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min(to, last)), std::move(moved));
}

}  // namespace vantor
