#include "library/library_load.hpp"

#include "library/cache_files.hpp"

#include <future>

namespace vantor {

namespace {

// Everything that is built from the library and its track index together.
void add_indexes(LoadedLibrary& loaded) {
    auto shelves = std::async(std::launch::async, [&] { return build_shelves(loaded.library); });
    auto album_keys =
        std::async(std::launch::async, [&] { return std::make_shared<const AlbumKeyTable>(loaded.library); });
    tracks_by_artist(loaded.tracks, loaded.library);
    loaded.starred_tracks = starred_track_ids(loaded.tracks.tracks);
    loaded.track_keys = std::make_shared<const TrackKeys>(loaded.library, loaded.tracks);
    loaded.shelves = shelves.get();
    loaded.album_keys = album_keys.get();
}

template <class MakeAlbums, class MakeTracks>
LoadedLibrary assemble(MakeAlbums make_albums, MakeTracks make_tracks) {
    auto library = std::async(std::launch::async, [&] { return Library::from_albums(make_albums()); });
    std::vector<Track> tracks = make_tracks();

    LoadedLibrary loaded{library.get(), {}, {}, {}, {}, {}};
    // The library learns the tracks' artists where the tracks lie while the index is built around
    // them: moving the list into the index moves no track.
    const std::span<const Track> lying(tracks);
    auto absorbed = std::async(std::launch::async, [&] { loaded.library.absorb_track_artists(lying); });
    loaded.tracks = TrackIndex(std::move(tracks));
    absorbed.get();
    add_indexes(loaded);
    return loaded;
}

}  // namespace

LoadedLibrary load_library(const Path& library_cache, const Path& tracks_cache) {
    // The albums are read on the library's own thread, beside the tracks.
    return assemble([&] { return load_library_cache(library_cache).value_or(std::vector<Album>{}); },
                    [&] { return load_tracks_cache(tracks_cache).value_or(std::vector<Track>{}); });
}

LoadedLibrary build_loaded_library(std::vector<Album> albums, std::vector<Track> tracks) {
    return assemble([&] { return std::move(albums); }, [&] { return std::move(tracks); });
}

LoadedLibrary index_library(Library library, std::vector<Track> tracks) {
    LoadedLibrary loaded{std::move(library), TrackIndex(std::move(tracks)), {}, {}, {}, {}};
    add_indexes(loaded);
    return loaded;
}

}  // namespace vantor
