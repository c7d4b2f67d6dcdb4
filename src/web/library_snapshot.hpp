#pragma once

#include "base/file.hpp"
#include "library/library_load.hpp"
#include "web/reply_memo.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantor::web {

/// A file's modification time; two are equal only to the nanosecond.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

/// None when the file can't be examined.
std::optional<FileTime> file_time(const Path& path);

/// The library that the API answers from. What it holds is never changed once published: a star or
/// a reload makes a new one that shares every part it does not change.
struct LibrarySnapshot {
    /// The times of the caches this library stands for. A sync that brings the library served
    /// leaves it published and moves these to the caches it wrote, so that the refresh finds them
    /// read already; the state writes and reads them under its snapshot lock.
    mutable std::optional<FileTime> library_mtime;
    mutable std::optional<FileTime> tracks_mtime;
    std::shared_ptr<const Library> library;
    std::shared_ptr<const TrackIndex> tracks;
    std::shared_ptr<const ShelfSet> shelves;
    std::shared_ptr<const AlbumKeyTable> album_keys;
    std::shared_ptr<const TrackKeys> track_keys;
    /// Whether a track is a favourite is read here alone, never from the track.
    StringSet starred_tracks;
    /// Replies made from this snapshot and no other, for the next ask.
    ReplyMemo replies;

    const std::vector<LabelGroup>& label_groups() const { return shelves->label_groups; }
    const std::vector<ShelfGroup>& artist_groups() const { return shelves->artist_groups; }
};

/// Both caches, each as empty when it is missing, broken or of another version. Blocks.
LibrarySnapshot load_library_caches(const Path& library_file, const Path& tracks_file);
/// From lists in memory; both times absent.
LibrarySnapshot build_library_snapshot(std::vector<Album> albums, std::vector<Track> tracks);

/// Whether building from these lists would give `snapshot` again: the same albums and tracks, and
/// the same favourites, which a star made through the API may have changed in it alone.
bool holds_library(const LibrarySnapshot& snapshot, const std::vector<Album>& albums,
                   const std::vector<Track>& tracks);

/// A star or unstar made through the API, and when.
struct StarOverride {
    bool starred = false;
    std::int64_t at = 0;
};

/// Stars and unstars made through the API that the caches may not show yet. Guarded by the owner.
struct StarOverrides {
    enum class Kind { Album, Track };

    StringMap<StarOverride> albums;
    StringMap<StarOverride> tracks;

    void record(Kind kind, const std::string& id, bool starred, std::int64_t now);
    /// Drops what a sync that started at `time` has seen already.
    void drop_recorded_before(std::int64_t time);
};

/// How long an override is applied at most.
constexpr std::int64_t star_override_ttl_secs = 86'400;

/// Drops the overrides that are too old or that `snapshot` shows already. True when none of the
/// others would change it.
bool prune_star_overrides(StarOverrides& overrides, const LibrarySnapshot& snapshot, std::int64_t now);
/// Prunes the overrides and applies the others.
LibrarySnapshot apply_star_overrides(StarOverrides& overrides, LibrarySnapshot snapshot, std::int64_t now);

/// The snapshot with one album's star changed, on a copy of its library.
LibrarySnapshot with_album_starred(const LibrarySnapshot& snapshot, std::string_view id, bool starred);
/// The snapshot with one track in or out of the favourites.
LibrarySnapshot with_track_starred(const LibrarySnapshot& snapshot, const std::string& id, bool starred);

/// Unix seconds now; 0 before 1970.
std::int64_t unix_now();

}  // namespace vantor::web
