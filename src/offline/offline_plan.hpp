#pragma once

#include "library/album_list.hpp"
#include "library/track_list.hpp"
#include "offline/offline_store.hpp"

#include <span>

// Which tracks the kept targets want, which of them must still be downloaded, which files nobody
// wants any more, and what the player knows of it all. Everything here works on a store whose lock
// the caller holds, from lists that the caller took beforehand, and talks to no server.

namespace vantor {

/// The library that a plan works from. Always the whole library, never the part of one chosen
/// music library: a file that a smaller list does not mention would count as unwanted.
struct OfflineLibrary {
    /// The albums, shared with the library they come from.
    AlbumList albums;
    /// The track list, shared with the library it comes from.
    TrackList tracks;
    /// The track list is the server's whole list, from its cache or a sync. Until it is, a track
    /// missing from it proves nothing, so files are removed only for a target that was just released.
    bool tracks_loaded = false;
    /// The tracks of albums loaded since that the list lacks.
    std::span<const Track> loaded_tracks = {};
};

/// A target that was just released, with what it held.
struct ReleasedTarget {
    KeepTarget target;
    /// For a playlist: its stored tracks.
    std::vector<Track> playlist_tracks;
};

/// Ids of the tracks that the kept targets want. `fresher` holds newer track lists of kept playlists.
StringSet wanted_tracks(const OfflineStore& store, const OfflineLibrary& library,
                        std::span<const KeptPlaylist> fresher);

/// The listed files as found on disk, each looked at once however many steps of a plan ask.
class FileCheck {
  public:
    explicit FileCheck(const OfflineStore& store) : store_(&store), folder_(store) {}

    /// The track's listed file is on disk with its recorded size.
    bool present(std::string_view track_id);

    /// Looks at the files of many tracks at once, on a few threads: a look is a system call, and the
    /// calls of a large collection add up.
    void look_at(const std::vector<std::string_view>& track_ids);

    /// After these files were deleted.
    void forget(std::span<const std::string> ids);

  private:
    const OfflineStore* store_;
    KeptFolder folder_;
    StringMap<bool> seen_;
};

struct DownloadPlan {
    /// Wanted tracks without a good file, by id in byte order.
    std::vector<Track> missing;
    /// Listed files that nothing wants, by id.
    std::vector<std::string> remove;
};

/// A file is good when it has its recorded size and, for a track delivered unchanged, still has the
/// size that the server gives the track.
DownloadPlan download_plan(const OfflineStore& store, const OfflineLibrary& library,
                           std::span<const KeptPlaylist> fresher, const ReleasedTarget* released = nullptr,
                           FileCheck* check = nullptr);

/// Deletes the files and their entries, then saves the index when any went. Gives how many went.
/// A file that is already gone is fine; another failure is logged and its entry still goes.
[[nodiscard]] Result<std::size_t> remove_kept_files(OfflineStore& store, std::span<const std::string> ids);

/// Stores a newer track list of a kept playlist; a playlist that is not kept is left alone.
[[nodiscard]] Result<void> replace_playlist_tracks(OfflineStore& store, std::string_view playlist_id,
                                                   std::vector<Track> tracks);

/// What the player knows of the store.
struct OfflinePlan {
    std::vector<KeepTarget> kept;
    StringMap<KeptPlaylist> playlists;
    /// Track id to the path of the kept file that plays in place of the stream: every wanted or
    /// queued track whose file is there.
    StringMap<std::string> files;
    std::uint64_t kept_bytes = 0;
    std::uint64_t unsent_plays = 0;

    bool keeps(const KeepTarget& target) const;

    friend bool operator==(const OfflinePlan&, const OfflinePlan&) = default;
};

OfflinePlan offline_keep_plan(const OfflineStore& store, const OfflineLibrary& library,
                              std::span<const std::string> queue_track_ids, FileCheck* check = nullptr);

}  // namespace vantor
