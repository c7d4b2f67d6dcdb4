#pragma once

#include "offline/offline_plan.hpp"

// The blocking steps of keeping, releasing, refreshing and clearing. Each takes the store's lock for
// its whole work; call them off the drawing thread.

namespace vantor {

/// What a download of some tracks would cost, for the confirmation.
struct DownloadEstimate {
    std::uint64_t track_count = 0;
    std::uint64_t bytes = 0;
    /// Tracks with neither a size nor both a bit rate and a duration.
    std::uint64_t unknown_size_count = 0;

    friend bool operator==(const DownloadEstimate&, const DownloadEstimate&) = default;
};

DownloadEstimate estimate_download(std::span<const Track> tracks);

/// Adds the target (and, for a playlist, its copy) and saves the index, then plans. A target that is
/// kept already is not written again. A failed save leaves the change in memory.
[[nodiscard]] Result<OfflinePlan> keep_offline_target(SharedOfflineStore& shared, const KeepTarget& target,
                                                      std::optional<KeptPlaylist> playlist,
                                                      const OfflineLibrary& library,
                                                      std::span<const std::string> queue_track_ids);

struct ReleaseOutcome {
    OfflinePlan plan;
    /// Wanted tracks still lack their files: the downloads should run again.
    bool downloads_owed = false;
};

/// Drops the target and deletes the files that no remaining target wants. `kept_playlists` are the
/// newest lists of the kept playlists. When the index can't be saved, no file is deleted.
[[nodiscard]] Result<ReleaseOutcome> release_offline_target(SharedOfflineStore& shared,
                                                            const KeepTarget& target,
                                                            const OfflineLibrary& library,
                                                            std::span<const KeptPlaylist> kept_playlists,
                                                            std::span<const std::string> queue_track_ids);

/// Stores a kept playlist's newer track list; the outcome of the save is the next save's business.
void refresh_kept_playlist(SharedOfflineStore& shared, std::string_view playlist_id,
                           std::vector<Track> tracks);

/// Forgets every kept target, file and unsent play of the account and deletes its files. Fails when
/// any file could not be deleted (its entry then stays listed) or a file could not be saved.
[[nodiscard]] Result<void> clear_offline_audio(SharedOfflineStore& shared);

struct OfflineAccount {
    std::shared_ptr<SharedOfflineStore> store;
    OfflinePlan plan;
};

/// The account's store with its plan, as the player starts with it or switches to it.
OfflineAccount load_offline_account(const std::string& account_key, const OfflineLibrary& library,
                                    std::span<const std::string> queue_track_ids);

}  // namespace vantor
