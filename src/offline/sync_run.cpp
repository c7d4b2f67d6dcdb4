/*
 * Prepares a sync, then downloads the missing tracks one by one and tells the listener on the way.
 * Playlists are fetched before the store is locked; storing them, deleting files and planning then
 * share one hold of the lock. Each download and the closing plan take the lock anew, so other
 * tasks can use the store between tracks.
 */
#include "offline/sync_run.hpp"

#include "base/log.hpp"
#include "library/track_index.hpp"

namespace vantor {

std::optional<PreparedSync> prepare_offline_sync(SyncInputs& inputs) {
    for (KeptPlaylist& playlist : inputs.kept_playlists) {
        if (inputs.cancel.cancelled()) break;
        auto fetched = inputs.client.get_playlist(playlist.summary.id);
        // A playlist that can't be fetched goes on with the tracks the caller passed in.
        if (!fetched) continue;
        playlist.tracks = *std::move(fetched);
        // The reply adds subtitles to the titles and versions to the albums' names.
        if (inputs.names) name_as_library(playlist.tracks, inputs.names->library, inputs.names->tracks);
    }
    return inputs.store->with([&](OfflineStore& store) -> std::optional<PreparedSync> {
        // A newer run or a change of account may have come while this one waited for the store.
        if (inputs.cancel.cancelled()) return std::nullopt;
        for (const KeptPlaylist& playlist : inputs.kept_playlists) {
            static_cast<void>(replace_playlist_tracks(store, playlist.summary.id, playlist.tracks));
        }
        FileCheck check(store);
        DownloadPlan plan = download_plan(store, inputs.library, inputs.kept_playlists, nullptr, &check);
        if (!plan.remove.empty()) static_cast<void>(remove_kept_files(store, plan.remove));
        // The same check serves both plans; without this the next one could go by answers from
        // before the deletion.
        check.forget(plan.remove);
        return PreparedSync{std::move(plan.missing),
                            offline_keep_plan(store, inputs.library, inputs.queue_track_ids, &check)};
    });
}

SyncSummary run_offline_sync(SyncInputs inputs, SyncListener& listener) {
    SyncSummary summary;
    auto prepared = prepare_offline_sync(inputs);
    if (!prepared) return summary;
    listener.planned(prepared->plan, prepared->missing);
    // The listener has the plan by now even when nothing is missing, so final_plan stays empty
    // here.
    if (prepared->missing.empty() || inputs.cancel.cancelled()) return summary;

    const std::uint64_t total = prepared->missing.size();
    for (std::uint64_t i = 0; i < total && !inputs.cancel.cancelled(); ++i) {
        const Track& track = prepared->missing[i];
        listener.downloading(track, i, total);
        const TrackDownload download =
            download_kept_track(*inputs.store, inputs.client, track, inputs.cancel);
        const DownloadOutcome& outcome = download.outcome;
        if (outcome.kind == DownloadOutcome::Saved) {
            ++summary.saved;
            listener.saved(track, download, i + 1, total);
        } else if (outcome.kind == DownloadOutcome::Skipped) {
            // A skipped track costs only itself; the outcomes below end the loop.
            ++summary.failed;
            log_error("offline download skipped {}: {}", track.id, outcome.text);
        } else {
            // A cancelled download also ends the loop but leaves stop empty, so no toast reports
            // it as an error.
            if (outcome.kind == DownloadOutcome::Stopped) summary.stop = outcome.text;
            break;
        }
    }
    // Also reached after a stop or a cancel among the downloads, so that tracks saved before it
    // can enter the plan.
    summary.final_plan = inputs.store->with([&](const OfflineStore& store) {
        return offline_keep_plan(store, inputs.library, inputs.queue_track_ids);
    });
    return summary;
}

// A stop hides the counts, and failures show whatever announce and cancelled say: 4 saved and 1
// failed gives "Offline sync: 4 saved, 1 failed". Only a run without failures needs announce.
std::optional<std::string> sync_summary_toast(const SyncSummary& summary, bool announce, bool cancelled) {
    if (summary.stop) return fmt::format("Offline downloads stopped: {}", *summary.stop);
    if (summary.failed > 0)
        return fmt::format("Offline sync: {} saved, {} failed", summary.saved, summary.failed);
    if (announce && summary.saved > 0 && !cancelled) {
        return fmt::format("Saved {} {} for offline playback", summary.saved,
                           summary.saved == 1 ? "track" : "tracks");
    }
    return std::nullopt;
}

}  // namespace vantor
