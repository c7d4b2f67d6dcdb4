/*
 * Works out which tracks the kept targets want, which of their files are on disk, and what is to
 * be fetched or deleted. wanted_records turns targets into track records; download_plan sets these
 * against the index and the disk, while offline_keep_plan gathers the kept state and the paths of
 * files that can be played. Disk lookups go through FileCheck, which remembers its answers.
 * Nothing here takes the store's lock, so the caller must hold it. The records and ids are views
 * into the store, the library and the given lists, which must not change while a plan is being
 * made.
 */
#include "offline/offline_plan.hpp"

#include "base/log.hpp"
#include "library/fold_key.hpp"
#include "offline/format_class.hpp"

#include <unistd.h>

#include <algorithm>
#include <thread>
#include <unordered_set>

namespace vantor {
namespace {

/// The ids of the kept albums and of every album on a kept label.
StringSet kept_album_ids(const OfflineStore& store, const AlbumList& albums) {
    StringSet ids;
    StringSet labels;
    for (const KeepTarget& target : store.index.kept) {
        if (target.kind == KeepKind::Album) ids.insert(target.id);
        if (target.kind == KeepKind::Label) labels.insert(target.id);
    }
    // The walk over all albums is needed for labels alone.
    if (labels.empty()) return ids;
    for (const Album& album : albums) {
        // Label targets are matched in folded form, so their ids must be fold keys themselves.
        const bool on_label = std::ranges::any_of(
            album.labels, [&](const std::string& label) { return labels.contains(fold_key(label)); });
        if (on_label) ids.insert(album.id);
    }
    return ids;
}

/// The newer list of a kept playlist, else the stored one.
const std::vector<Track>* playlist_tracks(const OfflineStore& store, std::span<const KeptPlaylist> fresher,
                                          std::string_view id) {
    const auto newer =
        std::ranges::find_if(fresher, [&](const KeptPlaylist& p) { return p.summary.id == id; });
    // A newer list wins even when it is empty. The pointer leads into `fresher` or the index and
    // holds only as long as they stay unchanged.
    if (newer != fresher.end()) return &newer->tracks;
    const auto stored = store.index.playlists.find(id);
    return stored == store.index.playlists.end() ? nullptr : &stored->second.tracks;
}

bool is_good_file(const OfflineStore& store, FileCheck& check, const Track& track) {
    // present() is true only for a listed id, which is why the entry below is used without a test.
    // Whoever erases an entry must call forget() to keep this so.
    if (!check.present(track.id)) return false;
    const auto entry = store.index.files.find(track.id);
    // A file fetched unchanged is stale once the server's copy has another size.
    const bool unchanged = suffix_format_class(track.suffix) == FormatClass::Unchanged;
    // A source of 5,000,000 bytes that is now 5,100,000 makes the file stale. A transcoded file is
    // never compared, and an unknown size passes.
    return !unchanged || !track.size || entry->second.source_size == *track.size;
}

/// Track ids, viewed where they are stored, to their first record.
using TrackViews = std::unordered_map<std::string_view, const Track*, StringHash, std::equal_to<>>;

/// Each wanted track with its first record: the track list's, else a kept playlist's own copy.
TrackViews wanted_records(const OfflineStore& store, const OfflineLibrary& library,
                          std::span<const KeptPlaylist> fresher) {
    const StringSet albums = kept_album_ids(store, library.albums);
    std::vector<const std::vector<Track>*> lists;
    // Lets the library's record of a playlist track be found first, ahead of the playlist's own
    // copy.
    std::unordered_set<std::string_view, StringHash, std::equal_to<>> in_playlists;
    for (const KeepTarget& target : store.index.kept) {
        if (target.kind != KeepKind::Playlist) continue;
        if (const auto* tracks = playlist_tracks(store, fresher, target.id)) {
            lists.push_back(tracks);
            for (const Track& track : *tracks) in_playlists.insert(track.id);
        }
    }
    TrackViews wanted;
    if (!albums.empty() || !in_playlists.empty()) {
        const auto take = [&](const Track& track) {
            if ((track.albumId && albums.contains(*track.albumId)) || in_playlists.contains(track.id)) {
                // The first record stays, so the order of the walks is the order of preference:
                // track list, loaded albums, playlists. The key views the id inside that same
                // record and lives as long as it does.
                wanted.try_emplace(track.id, &track);
            }
        };
        std::ranges::for_each(library.tracks, take);
        std::ranges::for_each(library.loaded_tracks, take);
    }
    // Adds the playlist tracks that the library doesn't know.
    for (const auto* tracks : lists) {
        for (const Track& track : *tracks) wanted.try_emplace(track.id, &track);
    }
    return wanted;
}

/// Whether a listed file was part of the released target.
bool belongs_to(const ReleasedTarget& released, const StringSet& released_albums, const std::string& id,
                const KeptFile& file) {
    switch (released.target.kind) {
        // The album comes from the file's own entry, since the track's record may not be loaded.
        case KeepKind::Album: return file.album_id == released.target.id;
        case KeepKind::Label: return released_albums.contains(file.album_id);
        case KeepKind::Playlist:
            return std::ranges::any_of(released.playlist_tracks, [&](const Track& t) { return t.id == id; });
    }
    return false;
}

/// Files that may go while the track list is not loaded: those of the released target that no
/// remaining target claims, by track or by the album recorded with the file.
std::vector<std::string> released_files(const OfflineStore& store, const OfflineLibrary& library,
                                        const TrackViews& keep, const ReleasedTarget& released) {
    // The released target must have left the index by now, or it would claim its own files here.
    const StringSet claimed_albums = kept_album_ids(store, library.albums);
    StringSet released_albums;
    if (released.target.kind == KeepKind::Label) {
        for (const Album& album : library.albums) {
            const bool on_label = std::ranges::any_of(album.labels, [&](const std::string& label) {
                return fold_key(label) == released.target.id;
            });
            if (on_label) released_albums.insert(album.id);
        }
    }
    std::vector<std::string> ids;
    for (const auto& [id, file] : store.index.files) {
        // `keep` covers tracks whose records are known, the album claim those whose records
        // aren't. An album kept by itself thus holds its files when a label it is on is released.
        if (keep.contains(id) || claimed_albums.contains(file.album_id)) continue;
        if (belongs_to(released, released_albums, id, file)) ids.push_back(id);
    }
    return ids;
}

}  // namespace

// Answers from memory after the first look, a "no" included, so later changes on disk go unseen. A
// file counts only if it is listed and has its recorded size.
bool FileCheck::present(std::string_view track_id) {
    if (const auto seen = seen_.find(track_id); seen != seen_.end()) return seen->second;
    const auto entry = store_->index.files.find(track_id);
    const bool found = entry != store_->index.files.end() && folder_.has_recorded_size(entry->second);
    seen_.emplace(track_id, found);
    return found;
}

// Fills the memory for many ids at once. Only the disk lookups run in parallel: the index is read
// before and `seen_` written after them, both on the calling thread, so neither needs a lock.
void FileCheck::look_at(const std::vector<std::string_view>& track_ids) {
    std::vector<std::pair<std::string_view, const KeptFile*>> unseen;
    for (const std::string_view id : track_ids) {
        if (seen_.contains(id)) continue;
        const auto entry = store_->index.files.find(id);
        if (entry == store_->index.files.end()) {
            seen_.emplace(id, false);
        } else {
            unseen.emplace_back(id, &entry->second);
        }
    }
    constexpr std::size_t per_thread = 2048;
    // One thread for each full 2048 files, at most half the processors: 10,000 files on 8
    // processors give 10,000 / 2048 = 4. The inner max keeps the upper bound at 1 or more, as the
    // processor count may be reported as 0.
    const std::size_t threads = std::clamp<std::size_t>(
        unseen.size() / per_thread, 1, std::max(1U, std::thread::hardware_concurrency() / 2));
    // Not a vector of bool, whose packed bits would make threads that write neighbouring results
    // race.
    std::vector<char> found(unseen.size());
    const auto look = [&](std::size_t part) {
        // Each thread takes every `threads`-th file from its own start: with 4 threads, part 1
        // takes 1, 5, 9 and so on. No two write the same element.
        for (std::size_t i = part; i < unseen.size(); i += threads) {
            found[i] = folder_.has_recorded_size(*unseen[i].second) ? 1 : 0;
        }
    };
    {
        // The helpers are joined at the end of this block, before `found` is read.
        std::vector<std::jthread> helpers;
        for (std::size_t part = 1; part < threads; ++part) helpers.emplace_back(look, part);
        // The calling thread does the first part itself, so a small batch starts no thread.
        look(0);
    }
    for (std::size_t i = 0; i < unseen.size(); ++i) seen_.emplace(unseen[i].first, found[i] != 0);
}

void FileCheck::forget(std::span<const std::string> ids) {
    // Records a "no" instead of dropping the answer, so the disk isn't asked again.
    for (const std::string& id : ids) seen_.insert_or_assign(id, false);
}

StringSet wanted_tracks(const OfflineStore& store, const OfflineLibrary& library,
                        std::span<const KeptPlaylist> fresher) {
    StringSet ids;
    for (const auto& [id, track] : wanted_records(store, library, fresher)) ids.emplace(id);
    return ids;
}

DownloadPlan download_plan(const OfflineStore& store, const OfflineLibrary& library,
                           std::span<const KeptPlaylist> fresher, const ReleasedTarget* released,
                           FileCheck* check) {
    const TrackViews keep = wanted_records(store, library, fresher);
    const TrackViews& found = keep;

    DownloadPlan plan;
    std::optional<FileCheck> own;
    // Without a check from the caller, one is made for this call alone.
    FileCheck& files = check != nullptr ? *check : own.emplace(store);
    std::vector<std::string_view> ids;
    for (const auto& [id, track] : found) ids.push_back(id);
    // Looks at all files in one batch, so that the loop below answers from memory.
    files.look_at(ids);
    for (const auto& [id, track] : found) {
        if (!is_good_file(store, files, *track)) plan.missing.push_back(*track);
    }
    // With the track list loaded, any listed file that nobody wants may go. Without it, an album's
    // tracks may be unknown and their files would seem unwanted, so only a released target's files
    // are considered, and with no release none.
    if (library.tracks_loaded) {
        for (const auto& [id, file] : store.index.files) {
            if (!keep.contains(id)) plan.remove.push_back(id);
        }
    } else if (released != nullptr) {
        plan.remove = released_files(store, library, keep, *released);
    }
    // The maps have no order of their own; sorting makes equal input give equal plans.
    std::ranges::sort(plan.missing, {}, &Track::id);
    std::ranges::sort(plan.remove);
    return plan;
}

Result<std::size_t> remove_kept_files(OfflineStore& store, std::span<const std::string> ids) {
    std::size_t removed = 0;
    for (const std::string& id : ids) {
        const auto entry = store.index.files.find(id);
        if (entry == store.index.files.end()) continue;
        // A file that is gone already counts as removed. After any other failure the log names the
        // file, and its entry is dropped all the same.
        if (const auto path = store.file_path(entry->second); path && ::unlink(path->c_str()) != 0) {
            const auto error = last_error();
            if (error != std::errc::no_such_file_or_directory) {
                log_error("couldn't remove kept file {}: {}", path_text(*path), describe(error));
            }
        }
        store.index.files.erase(entry);
        ++removed;
    }
    // One save serves the whole batch, and none is made when nothing was dropped. If it fails, the
    // entries are still gone from memory.
    if (removed == 0) return removed;
    return store.save_index().transform([&] { return removed; });
}

Result<void> replace_playlist_tracks(OfflineStore& store, std::string_view playlist_id,
                                     std::vector<Track> tracks) {
    const auto entry = store.index.playlists.find(playlist_id);
    // A playlist that isn't stored is no error: nothing is added or saved.
    if (entry == store.index.playlists.end()) return {};
    entry->second.tracks = std::move(tracks);
    return store.save_index();
}

bool OfflinePlan::keeps(const KeepTarget& target) const {
    return std::ranges::find(kept, target) != kept.end();
}

OfflinePlan offline_keep_plan(const OfflineStore& store, const OfflineLibrary& library,
                              std::span<const std::string> queue_track_ids, FileCheck* check) {
    OfflinePlan plan;
    plan.kept = store.index.kept;
    for (const KeepTarget& target : store.index.kept) {
        if (target.kind != KeepKind::Playlist) continue;
        // A kept playlist without a stored copy stays in `kept` but has no entry in `playlists`.
        const auto stored = store.index.playlists.find(target.id);
        if (stored != store.index.playlists.end()) plan.playlists.insert_or_assign(target.id, stored->second);
    }
    std::unordered_set<std::string_view, StringHash, std::equal_to<>> ids;
    // With no newer lists given, the stored playlists alone count. The map is temporary, but its
    // keys view ids held by the store and the library, so they outlast it.
    for (const auto& [id, track] : wanted_records(store, library, {})) ids.insert(id);
    // Queued tracks count too, so that one whose file is on disk gets its path even if no target
    // wants it.
    ids.insert(queue_track_ids.begin(), queue_track_ids.end());
    std::optional<FileCheck> own;
    FileCheck& files = check != nullptr ? *check : own.emplace(store);
    const std::string folder = path_text(store.files_dir()) + "/";
    files.look_at({ids.begin(), ids.end()});
    for (const std::string_view id : ids) {
        // Presence is enough here: a file that download_plan finds stale still gets its path. It
        // also means that the index lists the id, so the lookup can't come up empty.
        if (files.present(id)) plan.files.emplace(id, folder + store.index.files.find(id)->second.name);
    }
    plan.kept_bytes = store.kept_bytes();
    plan.unsent_plays = store.plays.size();
    return plan;
}

}  // namespace vantor
