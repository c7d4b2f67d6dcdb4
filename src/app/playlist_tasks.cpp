/*
 * Carries out the playlist edits against the server as blocking functions that return values. Adds
 * and long creates go through PlaylistWrites, so that what a quit cuts short stays noted on disk.
 * A removal or a move finds its entry again on a freshly read list, turns the place shown into the
 * stored place, and sends the request with that. The native session serves for smart playlist ids,
 * for rows when entries are hidden, and for reordering; the connection flag is checked ahead of
 * each use, since a cancelled one may mean that another account is signed in.
 */
#include "app/playlist_tasks.hpp"

#include "player/queue/play_queue.hpp"
#include "server/http/client.hpp"
#include "server/nd_session.hpp"

#include <algorithm>

namespace vantor {

namespace {

std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
    std::vector<std::string> ids;
    ids.reserve(tracks.size());
    for (const Track& track : tracks) ids.emplace_back(track.id);
    return ids;
}

/// The password, unless the account changed since the edit began: the keychain answers for the
/// account of now.
auto password_of(const NativeAccess& native) {
    // The closure holds a reference to `native`, not a copy, so the NativeAccess must outlive it.
    // The callers here pass it straight into with_native_session while their own `native` is still
    // alive.
    return [&native]() -> ServerResult<std::string> {
        auto secret = native.password(native.username);
        if (!secret) return fail_with(ServerError::network(secret.error()));
        // Checked after the lookup rather than before it, so that an account change during the
        // lookup is caught too; otherwise the new account's password could be paired with the old
        // user name.
        if (native.connection.cancelled())
            return fail_with(ServerError::network("the server connection changed"));
        return *std::move(secret);
    };
}

}  // namespace

SummariesRead read_summaries(const SubsonicClient& client, const NativeAccess& native) {
    SummariesRead read = client.read_playlists();
    // A scan since the sync may have made a smart playlist, whose tracks no edit may change: tell
    // it now rather than from the refusal of the first edit.
    if (!read.smart_untold || !read.list || read.list->empty() || !native.sessions ||
        native.connection.cancelled())
        return read;
    // This second request is a refinement of a read that has already ended, so its failure is
    // dropped and the first read is returned as it stands.
    auto smart = with_native_session<std::vector<std::string>>(
        *native.sessions, native.server_url, native.username, password_of(native),
        [](NdSession& session) { return session.smart_playlist_ids(); });
    // Without the listing, the playlists known as smart stay so.
    if (!smart) return read;
    // Marks the summaries before the ids are moved out on the next line; the other way round,
    // mark_smart would be handed a moved-from list.
    read.mark_smart(*smart);
    read.smart = *std::move(smart);
    return read;
}

namespace {

// Shared end of both add tasks. An error is returned only when no track went in; after a partial
// add the result is a success with `cut_short` set. If two full batches go through and the third
// fails, `added` is two batches, `asked` is the whole list, and the caller can tell how many are
// left.
ServerResult<TracksAdded> add_and_read(const SubsonicClient& client, const std::string& playlist_id,
                                       const std::vector<std::string>& track_ids, const NotedAs& noted,
                                       const NativeAccess& native) {
    const PlaylistWrite write{
        .account = noted.account, .name = noted.name, .song_ids = track_ids, .playlist_id = playlist_id};
    AddEnded ended = add_noted(client, noted.writes, write);
    // Nothing went in; else the view is to show what did.
    if (ended.failed && ended.sent == 0) return fail_with(*std::move(ended.failed));
    TracksAdded outcome{.summaries = read_summaries(client, native),
                        .added = ended.sent,
                        .cut_short = std::move(ended.failed),
                        .asked = track_ids.size()};
    // A failed read leaves `entries` empty instead of failing the task, because the tracks are
    // already on the server and an error would invite a second add.
    if (auto entries = client.get_playlist(playlist_id)) outcome.entries = *std::move(entries);
    return outcome;
}

}  // namespace

// Counts in one pass: equal ids before `position` give the ordinal, and all equal ids, the entry
// itself included, give the count. For {a, b, a, a} and position 2 the result is ordinal 1 of
// count 3. A position past the end gives 0 of 0, which find_entry_again can't match and answers
// with its nearest search.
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
    // The ordinal is trusted while the number of copies is unchanged. With {b, a, c, a} and copy 1
    // of 2 the answer is index 3, whatever the hint says. If another client removed one `a`, the
    // counts differ and the hint decides.
    if (copy) {
        std::vector<std::size_t> copies;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == track_id) copies.push_back(i);
        }
        // The second test also covers a track that is gone: with 0 copies found and a count of 0
        // the sizes agree, but no ordinal is below 0, so nothing is indexed.
        if (copies.size() == copy->count && copy->ordinal < copies.size()) return copies[copy->ordinal];
    }
    return find_nearest_str(ids, track_id, hint);
}

ServerResult<TracksAdded> add_tracks_to_playlist_task(const SubsonicClient& client,
                                                      const std::string& playlist_id,
                                                      const std::vector<std::string>& track_ids,
                                                      const NotedAs& noted, const NativeAccess& native) {
    return add_and_read(client, playlist_id, track_ids, noted, native);
}

ServerResult<TracksAdded> add_album_to_playlist_task(const SubsonicClient& client,
                                                     const std::string& album_id,
                                                     const std::string& playlist_id, const NotedAs& noted,
                                                     const NativeAccess& native) {
    auto tracks = client.get_album(album_id);
    // An album that can't be read ends the task before the playlist is touched.
    if (!tracks) return fail_with(tracks.error());
    return add_and_read(client, playlist_id, ids_of(*tracks), noted, native);
}

// Makes the playlist in one call without `writes`, or in batches through send_playlist_write with
// them. In the second case `note` must be the id that PlaylistWrites::note returned, since advance
// finds the entry by it, and forgetting the note is left to the caller.
ServerResult<PlaylistCreated> create_playlist_task(const SubsonicClient& client, const std::string& name,
                                                   const std::vector<std::string>& track_ids,
                                                   PlaylistWrites* writes, std::uint64_t note,
                                                   const NativeAccess& native) {
    ServerResult<std::optional<PlaylistSummary>> created;
    if (writes == nullptr) {
        created = client.create_playlist(name, track_ids);
    } else {
        PlaylistWrite write{.id = note, .name = name, .song_ids = track_ids};
        // `write` is passed by reference and gets its playlist_id as soon as the server has made
        // the playlist. That is how the clean-up below knows, after a failure, whether there is
        // something to delete and under which id.
        created = send_playlist_write(client, write, *writes);
        // A playlist with only some of its songs is worse than none; one cut short by the quit is
        // finished at the next start instead.
        if (!created && !write.playlist_id.empty() && !http::all_transfers_ended())
            static_cast<void>(client.delete_playlist(write.playlist_id));
    }
    // The error reported is the one that stopped the save; the result of the clean-up delete
    // doesn't replace it.
    if (!created) return fail_with(created.error());
    return PlaylistCreated{.created = *std::move(created),
                           .summaries = read_summaries(client, native),
                           .tracks = track_ids.size()};
}

ServerResult<PlaylistCreated> create_playlist_from_album_task(
    const SubsonicClient& client, const std::string& album_id, const std::string& name,
    std::optional<std::vector<std::string>> track_ids, const NotedAs& noted, const NativeAccess& native) {
    if (!track_ids) {
        auto tracks = client.get_album(album_id);
        if (!tracks) return fail_with(tracks.error());
        track_ids = ids_of(*tracks);
    }
    // A list that fits in one request is not noted, as there is no half-finished state between
    // batches to resume. A list of exactly playlist_ids_per_request still counts as fitting.
    if (noted.writes == nullptr || track_ids->size() <= playlist_ids_per_request)
        return create_playlist_task(client, name, *track_ids, nullptr, 0, native);
    // Noted before the first request goes out, so that a quit at any later point finds the write
    // on disk. The note is dropped below after a success or an ordinary failure, when
    // create_playlist_task has already tried to delete what was made.
    const std::uint64_t note = noted.writes->note(noted.account, name, *track_ids);
    auto created = create_playlist_task(client, name, *track_ids, noted.writes, note, native);
    // One cut short by a quit is left for the next sign-in.
    if (created || !http::all_transfers_ended()) noted.writes->forget(note);
    return created;
}

ServerResult<SummariesRead> rename_playlist_task(const SubsonicClient& client, const std::string& playlist_id,
                                                 const std::string& name, const NativeAccess& native) {
    if (auto renamed = client.call("updatePlaylist", {{"playlistId", playlist_id}, {"name", name}}); !renamed)
        return fail_with(renamed.error());
    // A failed read travels inside the SummariesRead, so a rename that the server took is still
    // returned as a success.
    return read_summaries(client, native);
}

ServerResult<SummariesRead> delete_playlist_task(const SubsonicClient& client, const std::string& playlist_id,
                                                 const NativeAccess& native) {
    if (auto deleted = client.delete_playlist(playlist_id); !deleted) return fail_with(deleted.error());
    return read_summaries(client, native);
}

std::optional<std::vector<std::size_t>> stored_positions(const std::vector<Track>& shown,
                                                         std::optional<std::uint32_t> song_count,
                                                         const std::vector<PlaylistRow>* rows) {
    std::vector<std::size_t> positions;
    positions.reserve(shown.size());
    // Without a count, or with one equal to the entries shown, nothing is known to be hidden and
    // each entry's stored place is its index: three entries give {0, 1, 2}.
    if (!song_count || *song_count == shown.size()) {
        for (std::size_t i = 0; i < shown.size(); ++i) positions.push_back(i);
        return positions;
    }
    if (rows == nullptr) return std::nullopt;
    // Walks the native rows beside the entries shown, skipping the missing ones. Rows 1 = a, 2 =
    // missing, 3 = b against the shown {a, b} give {0, 2}. Row positions start at 1, hence the
    // subtraction.
    for (const PlaylistRow& row : *rows) {
        if (row.missing) continue;
        const std::size_t at = positions.size();
        // The bound is tested before the index is used. An extra row or a different id means the
        // playlist changed between the two reads, and no answer is better than an edit at the
        // wrong place.
        if (at >= shown.size() || row.track_id != shown[at].id) return std::nullopt;
        positions.push_back(static_cast<std::size_t>(row.position - 1));
    }
    // The rows may also run out early, which the loop can't notice; a shorter result would leave
    // some shown entries without a place.
    if (positions.size() != shown.size()) return std::nullopt;
    return positions;
}

namespace {

/// The stored places of the entries shown: at once when none are hidden, else from the native rows.
ServerResult<std::optional<std::vector<std::size_t>>> read_positions(const ShownPlaylist& shown,
                                                                     const std::string& playlist_id,
                                                                     const NativeAccess& native) {
    // Passing no rows makes this succeed just where no entries are hidden, which spares the native
    // request.
    if (auto known = stored_positions(shown.entries, shown.song_count, nullptr)) return known;
    if (native.connection.cancelled())
        return fail_with(ServerError::network("the server connection changed"));
    auto rows = with_native_session<std::vector<PlaylistRow>>(
        *native.sessions, native.server_url, native.username, password_of(native),
        [&](NdSession& session) { return session.playlist_rows(playlist_id); });
    if (!rows) return fail_with(rows.error());
    // An empty optional inside a successful result means that the rows didn't match the list; the
    // callers report that as refused, apart from a request that failed.
    return stored_positions(shown.entries, shown.song_count, &*rows);
}

/// Removes the stored row at 0-based `stored`. With no entry hidden, the Subsonic index is the
/// same on every release. With some hidden, releases before 0.61 count "songIndexToRemove" over the
/// rows shown and then store the playlist without the hidden rows, and a release that can't be told
/// might be either: there the native interface removes the one stored row and keeps the hidden ones.
ServerResult<void> remove_at(const SubsonicClient& client, const NativeAccess& native,
                             const std::string& playlist_id, const ShownPlaylist& shown, std::size_t stored) {
    // Must be given the same `shown` that `stored` was worked out from, since the choice of
    // request rests on its counts.
    const bool hidden = shown.song_count && *shown.song_count != shown.entries.size();
    if (hidden) {
        const auto identity = client.server_release();
        // Without an answer about the release the removal stops here, before anything is sent.
        if (!identity) return fail_with(identity.error());
        if (removal_by_index(identity->version) == RemovalBy::NativeRow) {
            if (native.connection.cancelled())
                return fail_with(ServerError::network("the server connection changed"));
            return with_native_session<void>(
                *native.sessions, native.server_url, native.username, password_of(native),
                [&](NdSession& session) { return session.remove_playlist_row(playlist_id, stored + 1); });
        }
    }
    return client.call("updatePlaylist",
                       {{"playlistId", playlist_id}, {"songIndexToRemove", std::to_string(stored)}});
}

}  // namespace

RemovalBy removal_by_index(std::optional<ServerVersion> version) {
    // An unknown version falls to NativeRow, and the release equal to removes_by_stored_row
    // already counts as StoredIndex.
    return version && *version >= removes_by_stored_row ? RemovalBy::StoredIndex : RemovalBy::NativeRow;
}

ServerResult<TrackRemoved> remove_playlist_track_task(const SubsonicClient& client,
                                                      const NativeAccess& native,
                                                      const std::string& playlist_id,
                                                      const std::string& track_id, std::size_t index,
                                                      std::optional<EntryCopy> copy) {
    auto shown = client.get_playlist_shown(playlist_id);
    if (!shown) return fail_with(shown.error());
    // `found` is an index into the entries shown, not a stored place; it has to pass through
    // `positions` before it is sent.
    const auto found = find_entry_again(ids_of(shown->entries), track_id, index, copy);
    std::optional<std::vector<std::size_t>> positions;
    if (found) {
        auto read = read_positions(*shown, playlist_id, native);
        if (!read) return fail_with(read.error());
        positions = *std::move(read);
        if (!positions) {
            return TrackRemoved{.summaries = read_summaries(client, native),
                                .refused = true,
                                .entries = std::move(shown->entries)};
        }
        // `positions` holds one item per entry shown, so `*found` is always inside it.
        auto removed = remove_at(client, native, playlist_id, *shown, (*positions)[*found]);
        if (!removed) return fail_with(removed.error());
    }
    TrackRemoved outcome{
        .summaries = read_summaries(client, native), .removed = found.has_value(), .entries = {}};
    // The list is read again after a removal. When the track was already gone, the list read at
    // the start is still the latest one and is handed back without another request.
    outcome.entries = found ? client.get_playlist(playlist_id) : std::move(shown->entries);
    return outcome;
}

// Works out the final place by taking the entry out first and then looking for the anchor among
// the rest. For {a, b, c, d} with `a` dropped in front of `d`, the rest is {b, c, d}, the anchor
// is at 2, and the result {b, c, a, d} has `a` at 2.
std::optional<MovePlan> plan_move(const std::vector<std::string>& ids, const TrackMove& move) {
    const auto source = find_entry_again(ids, move.track_id, move.from, move.copy);
    if (!source) return std::nullopt;
    std::vector<std::string> rest = ids;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*source));
    std::size_t destination = move.to;
    if (move.anchor_id) {
        // `move.to` serves as the hint because, with the entry taken out, the anchor stood at that
        // very index in the window's list. If the anchor is gone, `move.to` itself is used, cut to
        // the end of the list below.
        if (const auto anchor = find_entry_again(rest, *move.anchor_id, move.to, move.anchor_copy))
            destination = *anchor;
    }
    return MovePlan{*source, std::min(destination, rest.size())};
}

// Example: stored places {0, 2, 3} with a hidden row at 1, moving the first entry to shown place
// 1. With row 0 out, the others stand at {1, 2}, so the target is 2, right in front of the last
// entry. For shown place 2 it is 2 + 1 = 3, behind it. `positions` must be ascending for the last
// item to be the furthest.
MovePlan stored_move(const std::vector<std::size_t>& positions, const MovePlan& shown) {
    const std::size_t from = positions.at(shown.source);
    // The others' places once the entry is out of its own.
    std::vector<std::size_t> rest;
    rest.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i != shown.source) rest.push_back(positions[i] > from ? positions[i] - 1 : positions[i]);
    }
    if (shown.destination < rest.size()) return {from, rest[shown.destination]};
    return {from, rest.empty() ? 0 : rest.back() + 1};
}

ServerResult<TrackMoved> move_playlist_track_task(const SubsonicClient& client, const TrackMove& move,
                                                  const NativeAccess& native) {
    auto shown = client.get_playlist_shown(move.playlist_id);
    if (!shown) return fail_with(shown.error());
    const auto plan = plan_move(ids_of(shown->entries), move);
    if (!plan) return TrackMoved{.missing = true, .entries = std::move(shown->entries)};
    // Both are places in the shown list, the destination being the final one, so equal values mean
    // the entry already stands where it should and no request is needed.
    if (plan->destination == plan->source) return TrackMoved{.entries = std::move(shown->entries)};

    auto positions = read_positions(*shown, move.playlist_id, native);
    if (!positions) return fail_with(positions.error());
    if (!*positions) return TrackMoved{.refused = true, .entries = std::move(shown->entries)};
    const MovePlan stored = stored_move(**positions, *plan);
    // Needed here as well, because read_positions returns without looking at the flag when no
    // entry is hidden.
    if (native.connection.cancelled())
        return fail_with(ServerError::network("the server connection changed"));
    auto moved =
        with_native_session<bool>(*native.sessions, native.server_url, native.username, password_of(native),
                                  [&](NdSession& session) -> ServerResult<bool> {
                                      if (auto sent = session.move_playlist_track(
                                              move.playlist_id, stored.source + 1, stored.destination + 1);
                                          !sent) {
                                          return fail_with(sent.error());
                                      }
                                      return true;
                                  });
    if (!moved) return fail_with(moved.error());
    return TrackMoved{.entries = client.get_playlist(move.playlist_id)};
}

void move_playlist_entry(std::vector<Track>& entries, std::size_t from, std::size_t to) {
    // Also covers the empty list, for which `size() - 1` below would wrap around.
    if (from >= entries.size()) return;
    const std::size_t last = entries.size() - 1;
    Track moved = std::move(entries[from]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(from));
    // After the erase the list has `last` entries, so `last` is its end and the largest valid
    // insert place. {a, b, c} with from 0 and to 9 becomes {b, c, a}.
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min(to, last)), std::move(moved));
}

}  // namespace vantor
