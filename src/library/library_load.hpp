#pragma once

#include "base/cancel.hpp"
#include "base/file.hpp"
#include "library/album_list.hpp"
#include "library/query/album_keys.hpp"
#include "library/query/shelves.hpp"
#include "library/query/track_keys.hpp"
#include "library/track_index.hpp"

#include <initializer_list>
#include <memory>
#include <optional>

namespace vantor {

/// The library as the caches left it, with every index and the shelves built: what both programs
/// show before their first sync.
struct LoadedLibrary {
    Library library;
    TrackIndex tracks;
    StringSet starred_tracks;
    std::shared_ptr<const ShelfSet> shelves;
    std::shared_ptr<const AlbumKeyTable> album_keys;
    std::shared_ptr<const TrackKeys> track_keys;
};

/// Reads both caches and builds everything from them, the independent steps on threads of their
/// own. A cache that is missing or does not read gives an empty part. Blocks; call it off the
/// thread that draws.
LoadedLibrary load_library(const Path& library_cache, const Path& tracks_cache);

/// The same from lists at hand, such as a sync's, or from the albums of a library built before,
/// which the new one shares rather than copies. Blocks.
LoadedLibrary build_loaded_library(AlbumList albums, std::vector<Track> tracks);
/// The same, given up once `stop` is set: it looks between its steps, and gives nothing once it
/// has, so that no library built in part is shown or kept.
std::optional<LoadedLibrary> build_loaded_library(AlbumList albums, std::vector<Track> tracks,
                                                  const CancelFlag& stop);
inline LoadedLibrary build_loaded_library(std::initializer_list<Album> albums, std::vector<Track> tracks) {
    return build_loaded_library(AlbumList(std::vector<Album>(albums)), std::move(tracks));
}

/// Indexes the library again around tracks whose artists it has already learnt. Blocks.
LoadedLibrary index_library(Library library, TrackList tracks);
/// The same, given up once `stop` is set, as `build_loaded_library` gives up.
std::optional<LoadedLibrary> index_library(Library library, TrackList tracks, const CancelFlag& stop);

/// The library after a play of a track: its play count and last play, and its album's. Nothing when
/// no track has the id.
std::optional<LoadedLibrary> with_play_counted(const LoadedLibrary& from, std::string_view track_id,
                                               std::int64_t now_secs);

/// The library after a star or a rating given to a track, or to an album. Nothing when none has the
/// id, or when it already has them.
std::optional<LoadedLibrary> with_track_marked(const LoadedLibrary& from, std::string_view track_id,
                                               std::optional<bool> starred,
                                               std::optional<std::uint8_t> rating);
std::optional<LoadedLibrary> with_album_marked(const LoadedLibrary& from, std::string_view album_id,
                                               std::optional<bool> starred,
                                               std::optional<std::uint8_t> rating);

/// The library after tracks that arrived outside the track list lent it their artists: the albums
/// learn the artists their tracks name. Nothing when the tracks name no one new.
std::optional<LoadedLibrary> with_track_artists(const LoadedLibrary& from, std::span<const Track> tracks);

/// The same library with other favourite tracks, such as those of the account's whole library.
LoadedLibrary with_favourites(const LoadedLibrary& from, StringSet starred);

}  // namespace vantor
