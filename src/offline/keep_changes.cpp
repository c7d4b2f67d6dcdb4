/*
 * Changes what is kept offline and reports the state that results. Keeping and releasing follow
 * one order inside the store's lock: change the index in memory, save it, then plan from it.
 * Releasing deletes files only after that save, so a failure there leaves them all in place.
 * Clearing goes the other way round: it deletes first and then saves an index of what is left.
 */
#include "offline/keep_changes.hpp"

#include <algorithm>

namespace vantor {

DownloadEstimate estimate_download(std::span<const Track> tracks) {
    DownloadEstimate estimate;
    for (const Track& track : tracks) {
        ++estimate.track_count;
        // A size of 0 counts as unknown, as do a bit rate or duration of 0 below.
        if (track.size && *track.size != 0) {
            estimate.bytes += *track.size;
        } else if (track.bitRate && track.duration && *track.bitRate != 0 && *track.duration != 0) {
            // Kilobits per second times seconds, in bytes: 320 for 200 s gives 320 * 200 * 1000 /
            // 8 = 8,000,000. The first factor is widened so that the whole product is worked out
            // in 64 bits.
            estimate.bytes += std::uint64_t{*track.bitRate} * *track.duration * 1000 / 8;
        } else {
            ++estimate.unknown_size_count;
        }
    }
    return estimate;
}

Result<OfflinePlan> keep_offline_target(SharedOfflineStore& shared, const KeepTarget& target,
                                        std::optional<KeptPlaylist> playlist, const OfflineLibrary& library,
                                        std::span<const std::string> queue_track_ids) {
    return shared.with([&](OfflineStore& store) -> Result<OfflinePlan> {
        auto& kept = store.index.kept;
        // A given playlist decides the target by its own id, whatever `target` says. The id is
        // copied here, before the playlist is moved into the index.
        const KeepTarget added = playlist ? KeepTarget{KeepKind::Playlist, playlist->summary.id} : target;
        const bool known = std::ranges::find(kept, added) != kept.end();
        if (!known) kept.push_back(added);
        if (playlist) store.index.playlists.insert_or_assign(added.id, std::move(*playlist));
        // A playlist is saved even when it was kept already, since its copy may have changed; a
        // known album or label leaves the index as it was.
        if (!known || added.kind == KeepKind::Playlist) {
            if (auto saved = store.save_index(); !saved) return fail_with(saved.error());
        }
        return offline_keep_plan(store, library, queue_track_ids);
    });
}

Result<ReleaseOutcome> release_offline_target(SharedOfflineStore& shared, const KeepTarget& target,
                                              const OfflineLibrary& library,
                                              std::span<const KeptPlaylist> kept_playlists,
                                              std::span<const std::string> queue_track_ids) {
    return shared.with([&](OfflineStore& store) -> Result<ReleaseOutcome> {
        // Carries the playlist's tracks past the erasure below: download_plan may need them to
        // tell which files belonged to it.
        ReleasedTarget released{target, {}};
        if (target.kind == KeepKind::Playlist) {
            if (const auto stored = store.index.playlists.find(target.id);
                stored != store.index.playlists.end()) {
                released.playlist_tracks = std::move(stored->second.tracks);
                store.index.playlists.erase(stored);
            }
        }
        const auto removed = std::erase(store.index.kept, target);
        if (removed > 0) {
            if (auto saved = store.save_index(); !saved) return fail_with(saved.error());
        }
        // Both plans share one check, so that a file is looked up on disk at most once.
        FileCheck check(store);
        const DownloadPlan plan = download_plan(store, library, kept_playlists, &released, &check);
        // The entries leave the index in memory even if this second save fails, so the plan below
        // is right either way.
        if (!plan.remove.empty()) static_cast<void>(remove_kept_files(store, plan.remove));
        // Without this a removed track that is still in the queue would count as present, and
        // offline_keep_plan would look up an index entry that is gone.
        check.forget(plan.remove);
        return ReleaseOutcome{offline_keep_plan(store, library, queue_track_ids, &check),
                              !plan.missing.empty()};
    });
}

void refresh_kept_playlist(SharedOfflineStore& shared, std::string_view playlist_id,
                           std::vector<Track> tracks) {
    shared.with([&](OfflineStore& store) {
        static_cast<void>(replace_playlist_tracks(store, playlist_id, std::move(tracks)));
    });
}

Result<void> clear_offline_audio(SharedOfflineStore& shared) {
    return shared.with([&](OfflineStore& store) -> Result<void> {
        std::error_code removal;
        std::filesystem::remove_all(store.files_dir(), removal);
        // What could not be deleted stays listed, so that it is neither lost track of nor counted as gone.
        StringMap<KeptFile> left;
        // A folder that was never made counts as cleared.
        if (removal && removal != std::errc::no_such_file_or_directory) {
            for (auto& [id, file] : store.index.files) {
                std::error_code error;
                const auto path = store.file_path(file);
                // Links aren't followed, so a dangling link is still there. So is a file whose
                // status can't be read: only a definite "not found" drops the entry.
                if (path && std::filesystem::symlink_status(*path, error).type() !=
                                std::filesystem::file_type::not_found) {
                    left.emplace(id, std::move(file));
                }
            }
        } else {
            removal.clear();
        }
        // Replaces the whole index, which drops the kept targets and playlists too.
        store.index = Index{.files = std::move(left)};
        store.plays.clear();
        // The plays are saved only once the index is. A failed deletion is reported ahead of a
        // failed save.
        auto saved = store.save_index().and_then([&] { return store.save_plays(); });
        if (removal) return fail("{}", describe(removal));
        return saved;
    });
}

OfflineAccount load_offline_account(const std::string& account_key, const OfflineLibrary& library,
                                    std::span<const std::string> queue_track_ids) {
    OfflineAccount account{shared_offline_store(account_key), {}};
    account.plan = account.store->with(
        [&](const OfflineStore& store) { return offline_keep_plan(store, library, queue_track_ids); });
    return account;
}

}  // namespace vantor
