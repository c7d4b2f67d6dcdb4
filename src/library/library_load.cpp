#include "library/library_load.hpp"

#include "library/cache_files.hpp"

#include <algorithm>
#include <future>

namespace vantor {

namespace {

/// What is built from the library and its track index together and reads the artists that the
/// library knows or its albums' collaborators, with `also_here` run beside it. False when `stop` was
/// set between the steps, and then `loaded` is not whole.
template <class AlsoHere>
bool add_artist_indexes(LoadedLibrary& loaded, const CancelFlag& stop, AlsoHere also_here) {
    auto shelves = std::async(std::launch::async, [&] { return build_shelves(loaded.library); });
    auto album_keys =
        std::async(std::launch::async, [&] { return std::make_shared<const AlbumKeyTable>(loaded.library); });
    tracks_by_artist(loaded.tracks, loaded.library, &stop);
    const bool whole = !stop.cancelled() && also_here();
    loaded.shelves = shelves.get();
    loaded.album_keys = album_keys.get();
    return whole && !stop.cancelled();
}

// Everything that is built from the library and its track index together.
bool add_indexes(LoadedLibrary& loaded, const CancelFlag& stop) {
    return add_artist_indexes(loaded, stop, [&] {
        loaded.starred_tracks = starred_track_ids(loaded.tracks.tracks);
        if (stop.cancelled()) return false;
        loaded.track_keys = std::make_shared<const TrackKeys>(loaded.library, loaded.tracks);
        return true;
    });
}

template <class MakeAlbums, class MakeTracks>
std::optional<LoadedLibrary> assemble(MakeAlbums make_albums, MakeTracks make_tracks,
                                      const CancelFlag& stop) {
    auto library = std::async(std::launch::async, [&] { return Library::from_albums(make_albums()); });
    std::vector<Track> tracks = make_tracks();

    LoadedLibrary loaded{library.get(), {}, {}, {}, {}, {}};
    if (stop.cancelled()) return std::nullopt;
    // The library learns the tracks' artists where the tracks lie while the index is built around
    // them: moving the list into the index moves no track.
    const std::span<const Track> lying(tracks);
    auto absorbed =
        std::async(std::launch::async, [&] { loaded.library.absorb_track_artists(lying, &stop); });
    loaded.tracks = TrackIndex(std::move(tracks), &stop);
    absorbed.get();
    if (stop.cancelled() || !add_indexes(loaded, stop)) return std::nullopt;
    return loaded;
}

/// A stop that no one sets, for the builds that always run to their end.
const CancelFlag& never_stopped() {
    static const CancelFlag never;
    return never;
}

/// `from` with plays, stars or ratings changed in `library` (of its albums) and `tracks`, the one at
/// `changed` if any. Of all that is built from the two only the starred set reads those fields; the
/// rest is shared, or copied where it is held by value.
LoadedLibrary remarked(const LoadedLibrary& from, Library library, TrackList tracks,
                       std::optional<TrackPos> changed) {
    LoadedLibrary loaded{std::move(library),  from.tracks.with_tracks_remarked(std::move(tracks)),
                         from.starred_tracks, from.shelves,
                         from.album_keys,     from.track_keys};
    if (changed && loaded.tracks.tracks[*changed].is_starred() != from.tracks.tracks[*changed].is_starred()) {
        const Track& track = loaded.tracks.tracks[*changed];
        if (track.is_starred()) {
            loaded.starred_tracks.emplace(track.id);
        } else if (std::ranges::none_of(loaded.tracks.tracks, [&](const Track& other) {
                       return other.is_starred() && other.id == track.id;
                   })) {
            // A repeated id stays a favourite while any of its tracks is one.
            loaded.starred_tracks.erase(std::string(track.id));
        }
    }
    return loaded;
}

}  // namespace

LoadedLibrary load_library(const Path& library_cache, const Path& tracks_cache) {
    // The albums are read on the library's own thread, beside the tracks.
    return *assemble([&] { return load_library_cache(library_cache).value_or(std::vector<Album>{}); },
                     [&] { return load_tracks_cache(tracks_cache).value_or(std::vector<Track>{}); },
                     never_stopped());
}

LoadedLibrary build_loaded_library(AlbumList albums, std::vector<Track> tracks) {
    return *build_loaded_library(std::move(albums), std::move(tracks), never_stopped());
}

std::optional<LoadedLibrary> build_loaded_library(AlbumList albums, std::vector<Track> tracks,
                                                  const CancelFlag& stop) {
    return assemble([&] { return std::move(albums); }, [&] { return std::move(tracks); }, stop);
}

LoadedLibrary index_library(Library library, TrackList tracks) {
    return *index_library(std::move(library), std::move(tracks), never_stopped());
}

std::optional<LoadedLibrary> index_library(Library library, TrackList tracks, const CancelFlag& stop) {
    LoadedLibrary loaded{std::move(library), TrackIndex(std::move(tracks), &stop), {}, {}, {}, {}};
    if (stop.cancelled() || !add_indexes(loaded, stop)) return std::nullopt;
    return loaded;
}

std::optional<LoadedLibrary> with_play_counted(const LoadedLibrary& from, std::string_view track_id,
                                               std::int64_t now_secs) {
    const auto position = from.tracks.position_of(track_id);
    if (!position) return std::nullopt;
    TrackList tracks = from.tracks.tracks.with_changed(*position, [&](Track& played) {
        ++played.playCount;
        played.lastPlayed = now_secs;
    });
    Library library = from.library;
    if (const Track& played = tracks[*position]; played.albumId) {
        library.record_album_play(*played.albumId, now_secs);
    }
    return remarked(from, std::move(library), std::move(tracks), position);
}

std::optional<LoadedLibrary> with_track_marked(const LoadedLibrary& from, std::string_view track_id,
                                               std::optional<bool> starred,
                                               std::optional<std::uint8_t> rating) {
    const Track* known = from.tracks.track_by_id(track_id);
    if (known == nullptr || (starred.value_or(known->is_starred()) == known->is_starred() &&
                             rating.value_or(known->rating) == known->rating))
        return std::nullopt;
    const TrackPos position = *from.tracks.position_of(track_id);
    TrackList tracks = from.tracks.tracks.with_changed(position, [&](Track& marked) {
        // The server keeps the time of starring; a star given here has none yet.
        if (starred && !*starred) marked.set_starred(std::nullopt);
        if (starred && *starred && !marked.is_starred()) marked.set_starred("");
        if (rating) marked.rating = *rating;
    });
    return remarked(from, from.library, std::move(tracks), position);
}

std::optional<LoadedLibrary> with_track_artists(const LoadedLibrary& from, std::span<const Track> tracks) {
    Library library = from.library;
    const std::uint64_t before = library.revision;
    library.absorb_track_artists(tracks);
    if (library.revision == before) return std::nullopt;
    // The tracks are those of `from`, and so is what is built from them alone: the texts, the
    // tables by id and album, the favourites and the track keys.
    LoadedLibrary loaded{
        std::move(library), from.tracks.with_tracks_remarked(from.tracks.tracks), from.starred_tracks, {}, {},
        from.track_keys};
    add_artist_indexes(loaded, never_stopped(), [] { return true; });
    return loaded;
}

LoadedLibrary with_favourites(const LoadedLibrary& from, StringSet starred) {
    LoadedLibrary loaded = remarked(from, from.library, from.tracks.tracks, std::nullopt);
    loaded.starred_tracks = std::move(starred);
    return loaded;
}

std::optional<LoadedLibrary> with_album_marked(const LoadedLibrary& from, std::string_view album_id,
                                               std::optional<bool> starred,
                                               std::optional<std::uint8_t> rating) {
    const Album* known = from.library.album_by_id(album_id);
    if (known == nullptr || (starred.value_or(known->starred) == known->starred &&
                             rating.value_or(known->rating) == known->rating))
        return std::nullopt;
    Library library = from.library;
    if (starred) library.set_album_starred(album_id, *starred);
    if (rating) library.set_album_rating(album_id, *rating);
    return remarked(from, std::move(library), from.tracks.tracks, std::nullopt);
}

}  // namespace vantor
