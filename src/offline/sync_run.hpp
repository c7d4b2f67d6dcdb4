#pragma once

#include "library/library_load.hpp"
#include "offline/offline_plan.hpp"
#include "offline/track_download.hpp"

// One run that brings the store in line with what the user keeps: the kept playlists refreshed,
// unwanted files deleted, missing tracks downloaded one after another. It runs on one worker thread;
// its listener hears each step there and forwards what is still current to the drawing thread.

namespace vantor {

struct SyncInputs {
    SubsonicClient client;
    /// The caller keeps the lists alive until the run returns.
    OfflineLibrary library;
    std::vector<std::string> queue_track_ids;
    /// The kept playlists as the player knows them, refreshed from the server first.
    std::vector<KeptPlaylist> kept_playlists;
    std::shared_ptr<SharedOfflineStore> store;
    /// Every start, cancel and account change sets the old run's flag.
    CancelFlag cancel;
    /// The library whose names the refreshed playlists take, where it holds their songs.
    std::shared_ptr<const LoadedLibrary> names = nullptr;
};

struct PreparedSync {
    /// By id.
    std::vector<Track> missing;
    OfflinePlan plan;
};

/// Refreshes the kept playlists, deletes unwanted files and plans. None when the run was cancelled
/// before it had the store, which then stays untouched.
std::optional<PreparedSync> prepare_offline_sync(SyncInputs& inputs);

/// Hears a run's steps, on the run's thread.
class SyncListener {
  public:
    virtual ~SyncListener() = default;
    /// After planning; `missing` tracks are to be fetched.
    virtual void planned(const OfflinePlan& plan, const std::vector<Track>& missing) = 0;
    /// Before each track: `done` of `total` handled.
    virtual void downloading(const Track& track, std::uint64_t done, std::uint64_t total) = 0;
    /// After a track was saved.
    virtual void saved(const Track& track, const TrackDownload& download, std::uint64_t done,
                       std::uint64_t total) = 0;
};

struct SyncSummary {
    std::uint64_t saved = 0;
    std::uint64_t failed = 0;
    /// Why the run stopped early.
    std::optional<std::string> stop;
    /// The plan at the end; none when the run ended after planning, with nothing to fetch or cancelled.
    std::optional<OfflinePlan> final_plan;
};

/// The whole run. Blocks.
SyncSummary run_offline_sync(SyncInputs inputs, SyncListener& listener);

/// The toast at the end of a run that downloaded, if any.
std::optional<std::string> sync_summary_toast(const SyncSummary& summary, bool announce, bool cancelled);

}  // namespace vantor
