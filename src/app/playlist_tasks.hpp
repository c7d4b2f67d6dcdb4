#pragma once

#include "app/playlist_writes.hpp"
#include "base/cancel.hpp"
#include "library/track.hpp"
#include "server/native_sessions.hpp"
#include "server/subsonic_client.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The server side of every playlist edit: blocking bodies that run on the session's runner with
// copies of what they need, touch no state of the window, and hand back values. Each edit reads
// the playlists again afterwards; once the edit itself went through, a failed read is reported
// beside the success, never in place of it, so that nobody repeats an edit the server already made.

namespace vantor {

using SummariesRead = PlaylistsRead;

/// What an edit needs of the server's own interface: the account's kept session, and how to sign
/// in again. When `connection` is cancelled by the time it is used, the account may be another one
/// now: the edit stops before anything is sent with it.
struct NativeAccess {
    std::shared_ptr<NativeSessions> sessions;
    std::string server_url;
    std::string username;
    std::function<Result<std::string>(const std::string& username)> password;
    CancelFlag connection;
};

/// Which copy of its track an entry is: the `ordinal`-th of `count` entries with that id.
struct EntryCopy {
    std::size_t ordinal = 0;
    std::size_t count = 0;
};
EntryCopy copy_of(const std::vector<std::string>& ids, std::size_t position);
EntryCopy copy_of(const std::vector<Track>& entries, std::size_t position);

/// Finds an entry of the window's list again in another list, such as the server's after other
/// clients edited it: while that list holds as many copies of the track as the window did, the same
/// copy, wherever the others' edits moved it; otherwise the copy nearest `hint`, the earlier of two
/// equally near.
std::optional<std::size_t> find_entry_again(const std::vector<std::string>& ids, std::string_view track_id,
                                            std::size_t hint, std::optional<EntryCopy> copy);

struct TracksAdded {
    SummariesRead summaries;
    /// The playlist after the add; none when that read failed.
    std::optional<std::vector<Track>> entries;
    /// How many ids were sent: the album's track count for an album.
    std::size_t added = 0;
    /// Set when a request failed after others went through: the server holds the first `added`
    /// of the `asked` ids.
    std::optional<ServerError> cut_short;
    std::size_t asked = 0;
};

/// Where a write that takes several requests is noted: for the account, under the playlist's name.
/// Without `writes` nothing is noted.
struct NotedAs {
    PlaylistWrites* writes = nullptr;
    std::string account;
    std::string name;
};

/// Appends the tracks in batches, then reads the playlists and the playlist.
[[nodiscard]] ServerResult<TracksAdded> add_tracks_to_playlist_task(const SubsonicClient& client,
                                                                    const std::string& playlist_id,
                                                                    const std::vector<std::string>& track_ids,
                                                                    const NotedAs& noted = {},
                                                                    const NativeAccess& native = {});
/// Reads the album's tracks first, then adds them as above.
[[nodiscard]] ServerResult<TracksAdded> add_album_to_playlist_task(const SubsonicClient& client,
                                                                   const std::string& album_id,
                                                                   const std::string& playlist_id,
                                                                   const NotedAs& noted = {},
                                                                   const NativeAccess& native = {});

struct PlaylistCreated {
    /// The new playlist, when the server's reply carried it.
    std::optional<PlaylistSummary> created;
    SummariesRead summaries;
    std::size_t tracks = 0;
};

/// With `writes`, the write was noted there as `note` before it began, and each request the server
/// takes is noted too; one cut short by a quit is left for the next sign-in to finish.
[[nodiscard]] ServerResult<PlaylistCreated> create_playlist_task(
    const SubsonicClient& client, const std::string& name, const std::vector<std::string>& track_ids,
    PlaylistWrites* writes = nullptr, std::uint64_t note = 0, const NativeAccess& native = {});
/// Without `track_ids` the album's tracks are read from the server first. An album of more tracks
/// than a request carries is noted in `noted` once they are known, and forgotten once it ended.
[[nodiscard]] ServerResult<PlaylistCreated> create_playlist_from_album_task(
    const SubsonicClient& client, const std::string& album_id, const std::string& name,
    std::optional<std::vector<std::string>> track_ids, const NotedAs& noted = {},
    const NativeAccess& native = {});

/// "updatePlaylist" with the new name, then the playlists.
[[nodiscard]] ServerResult<SummariesRead> rename_playlist_task(const SubsonicClient& client,
                                                               const std::string& playlist_id,
                                                               const std::string& name,
                                                               const NativeAccess& native = {});
[[nodiscard]] ServerResult<SummariesRead> delete_playlist_task(const SubsonicClient& client,
                                                               const std::string& playlist_id,
                                                               const NativeAccess& native = {});

/// The playlists, numbered as the read is sent. Where the records don't say which are read-only,
/// the native listing tells the smart ones, when `native` names a session to ask it with.
[[nodiscard]] SummariesRead read_summaries(const SubsonicClient& client, const NativeAccess& native);

/// The server hides the entries whose files are missing from "getPlaylist", but counts them and
/// removes and moves by stored position, hidden rows included. The stored 0-based position of each
/// entry shown, from the native rows when the count says that some are hidden; none when they can't
/// be known, as when the rows don't match the entries shown.
std::optional<std::vector<std::size_t>> stored_positions(const std::vector<Track>& shown,
                                                         std::optional<std::uint32_t> song_count,
                                                         const std::vector<PlaylistRow>* rows);

/// Tells why an edit was refused when the places of the entries can't be known.
inline constexpr std::string_view places_unknown =
    "the playlist has hidden entries, and the server didn't say where";

/// How a playlist with hidden entries has one removed: by "songIndexToRemove" over the stored rows
/// on a release known to count them, by the native interface's own row elsewhere.
enum class RemovalBy { StoredIndex, NativeRow };
RemovalBy removal_by_index(std::optional<ServerVersion> version);

struct TrackRemoved {
    SummariesRead summaries;
    /// The request went out and the server took it.
    bool removed = false;
    /// Nothing was sent, since the entry's stored place couldn't be known.
    bool refused = false;
    /// The entries as last read.
    ServerResult<std::vector<Track>> entries;
};

/// Finds the entry again on the server's list, the occurrence of `track_id` nearest `index`,
/// and removes that one at its stored place; sends nothing when the track is gone or its place
/// can't be known.
[[nodiscard]] ServerResult<TrackRemoved> remove_playlist_track_task(
    const SubsonicClient& client, const NativeAccess& native, const std::string& playlist_id,
    const std::string& track_id, std::size_t index, std::optional<EntryCopy> copy);

/// What a move needs: the entry as the window saw it and where it went there; the server's own
/// interface alone reorders.
struct TrackMove {
    std::string playlist_id;
    std::string track_id;
    std::size_t from = 0;
    std::optional<EntryCopy> copy;
    /// The entry it was dropped in front of, if any, and which copy it was among the others.
    std::optional<std::string> anchor_id;
    std::optional<EntryCopy> anchor_copy;
    /// Its place in the window's list once moved.
    std::size_t to = 0;
};

struct TrackMoved {
    /// The track was not on the server's list, so nothing was sent.
    bool missing = false;
    /// Nothing was sent, since the entries' stored places couldn't be known.
    bool refused = false;
    ServerResult<std::vector<Track>> entries;
};

/// Where the entry ends on a list of ids: the source, and the final 0-based place, or none when the
/// track isn't there.
struct MovePlan {
    std::size_t source = 0;
    std::size_t destination = 0;
};
std::optional<MovePlan> plan_move(const std::vector<std::string>& ids, const TrackMove& move);

/// The move of the shown entries as the server makes it, over its stored rows: the stored place of
/// the entry, and its final stored place, right in front of the shown entry it is to stand before,
/// or right after the last shown one.
MovePlan stored_move(const std::vector<std::size_t>& positions, const MovePlan& shown);

/// Reads the list, finds the entry again, and when it must move, reorders with the account's
/// session at the entry's stored place, then reads the list again.
[[nodiscard]] ServerResult<TrackMoved> move_playlist_track_task(const SubsonicClient& client,
                                                                const TrackMove& move,
                                                                const NativeAccess& native);

/// The local reordering: the entry at `from` goes to `to`, or last when `to` is past the end.
/// Nothing changes when `from` is outside the list.
void move_playlist_entry(std::vector<Track>& entries, std::size_t from, std::size_t to);

}  // namespace vantor
