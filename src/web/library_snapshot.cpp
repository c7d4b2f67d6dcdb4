/*
 * Builds library snapshots from the cache files or from lists in memory, and derives changed ones
 * from them when a star is set or cleared. Both sources go through one conversion that puts the
 * library and the track index behind shared pointers to const, so copying a snapshot shares them.
 * An album's star lives in the library's own record, so changing it needs a copy of the library,
 * while a track's star is only membership in a set the snapshot holds by value. Overrides are
 * pruned against a snapshot before the remaining ones are applied to it.
 */
#include "web/library_snapshot.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vantor::web {

std::optional<FileTime> file_time(const Path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

namespace {

// Leaves both cache times absent; only the load from files fills them in afterwards.
LibrarySnapshot from_loaded(LoadedLibrary loaded) {
    return LibrarySnapshot{
        .library = std::make_shared<const Library>(std::move(loaded.library)),
        .tracks = std::make_shared<const TrackIndex>(std::move(loaded.tracks)),
        .shelves = std::move(loaded.shelves),
        .album_keys = std::move(loaded.album_keys),
        .track_keys = std::move(loaded.track_keys),
        .starred_tracks = std::move(loaded.starred_tracks),
    };
}

/// Stars the first album of `id`, if any.
void star_album(Library& library, std::string_view id, bool starred) {
    const auto album = std::ranges::find(library.albums, id, &Album::id);
    if (album != library.albums.end()) library.albums.edit(album - library.albums.begin()).starred = starred;
}

}  // namespace

LibrarySnapshot load_library_caches(const Path& library_file, const Path& tracks_file) {
    // The times are taken before the contents, so a rewrite while reading shows as a change later.
    const auto library_mtime = file_time(library_file);
    const auto tracks_mtime = file_time(tracks_file);
    LibrarySnapshot snapshot = from_loaded(load_library(library_file, tracks_file));
    snapshot.library_mtime = library_mtime;
    snapshot.tracks_mtime = tracks_mtime;
    return snapshot;
}

LibrarySnapshot build_library_snapshot(std::vector<Album> albums, std::vector<Track> tracks) {
    return from_loaded(build_loaded_library(std::move(albums), std::move(tracks)));
}

bool holds_library(const LibrarySnapshot& snapshot, const std::vector<Album>& albums,
                   const std::vector<Track>& tracks) {
    // Everything else is built from these lists alone. A star of an album shows in its record.
    return albums == snapshot.library->albums && tracks == snapshot.tracks->tracks &&
           starred_track_ids(tracks) == snapshot.starred_tracks;
}

// A later call for the same id replaces the earlier entry and its time, so a star followed by an
// unstar leaves just the unstar.
void StarOverrides::record(Kind kind, const std::string& id, bool starred, std::int64_t now) {
    (kind == Kind::Album ? albums : tracks)[id] = StarOverride{starred, now};
}

void StarOverrides::drop_recorded_before(std::int64_t time) {
    // An entry made in the very second of `time` stays: with `time` 100, one at 99 goes and one at
    // 100 is kept.
    std::erase_if(albums, [&](const auto& entry) { return entry.second.at < time; });
    std::erase_if(tracks, [&](const auto& entry) { return entry.second.at < time; });
}

LibrarySnapshot with_album_starred(const LibrarySnapshot& snapshot, std::string_view id, bool starred) {
    LibrarySnapshot changed = snapshot;
    // The published library is const and may be in use through other snapshots, so the edit goes
    // to a copy that is swapped in once done.
    auto library = std::make_shared<Library>(*snapshot.library);
    star_album(*library, id, starred);
    changed.library = std::move(library);
    return changed;
}

LibrarySnapshot with_track_starred(const LibrarySnapshot& snapshot, const std::string& id, bool starred) {
    LibrarySnapshot changed = snapshot;
    if (starred) {
        changed.starred_tracks.insert(id);
    } else {
        changed.starred_tracks.erase(id);
    }
    return changed;
}

bool prune_star_overrides(StarOverrides& overrides, const LibrarySnapshot& snapshot, std::int64_t now) {
    // With `now` at 100,000 the cutoff is 13,600: an entry at 13,600 is dropped and one at 13,601
    // stays.
    const std::int64_t cutoff = now - star_override_ttl_secs;
    std::erase_if(overrides.albums, [&](const auto& entry) {
        if (entry.second.at <= cutoff) return true;
        // An override for an album the library lacks is kept until it expires, since a later
        // library may hold that album.
        const Album* album = snapshot.library->album_by_id(entry.first);
        return album != nullptr && album->starred == entry.second.starred;
    });
    // Unlike albums, an id missing from the set counts as not starred, so an unstar of an unknown
    // track goes at once. Whatever is left here differs from the snapshot, which is why the result
    // below needs this map to be empty.
    std::erase_if(overrides.tracks, [&](const auto& entry) {
        return entry.second.at <= cutoff ||
               snapshot.starred_tracks.contains(entry.first) == entry.second.starred;
    });
    // An album override that stays changes nothing while the library holds no album of its id.
    return overrides.tracks.empty() && std::ranges::all_of(overrides.albums, [&](const auto& entry) {
               return snapshot.library->album_by_id(entry.first) == nullptr;
           });
}

LibrarySnapshot apply_star_overrides(StarOverrides& overrides, LibrarySnapshot snapshot, std::int64_t now) {
    prune_star_overrides(overrides, snapshot, now);
    // The library is copied once for all album overrides, and not at all when there are none.
    if (!overrides.albums.empty()) {
        auto library = std::make_shared<Library>(*snapshot.library);
        for (const auto& [id, entry] : overrides.albums) star_album(*library, id, entry.starred);
        snapshot.library = std::move(library);
    }
    // Applied overrides stay in the map, ready for the next snapshot, until pruning finds them
    // shown or too old.
    for (const auto& [id, entry] : overrides.tracks) {
        if (entry.starred) {
            snapshot.starred_tracks.insert(id);
        } else {
            snapshot.starred_tracks.erase(id);
        }
    }
    return snapshot;
}

std::int64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Fractions of a second are cut off: 12.9 gives 12.
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

}  // namespace vantor::web
