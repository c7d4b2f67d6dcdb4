/*
 * Reads the two library caches and the configuration for the player's start. One reader waits for
 * everything; the other returns with the albums indexed and a future for the tracks.
 */
#include "app/startup.hpp"

#include "library/cache_files.hpp"

namespace vantor {

StartupFiles StartupFiles::standard() {
    return {library_cache_path(), tracks_cache_path(), config_path()};
}

namespace {

bool missing(const Path& path) {
    std::error_code error;
    // Links aren't followed, so a dangling one counts as present.
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
}

}  // namespace

StartupData read_startup_data(const StartupFiles& files) {
    LoadedLibrary library = load_library(files.library_cache, files.tracks_cache);
    return {std::move(library), load_config(files.config), missing(files.config), {}, {}};
}

StartupData read_startup_albums(const StartupFiles& files, const CancelFlag& stop) {
    const CancelFlag stop_tracks;
    // Started before the albums are read, so both caches load side by side.
    std::future<std::vector<Track>> tracks =
        std::async(std::launch::async, [path = files.tracks_cache, stop_tracks] {
            return load_tracks_cache(path, stop_tracks).value_or(std::vector<Track>{});
        });
    std::optional<LoadedLibrary> albums;
    if (!stop.cancelled()) {
        albums = build_loaded_library(load_library_cache(files.library_cache).value_or(std::vector<Album>{}),
                                      {}, stop);
    }
    // Given up for a quit: its tracks are wanted no more than its albums.
    if (!albums) stop_tracks.cancel();
    // A future from std::async waits in its destructor, so the flag that shortens the read travels
    // with it.
    return {std::move(albums).value_or(LoadedLibrary{}), load_config(files.config), missing(files.config),
            std::move(tracks), stop_tracks};
}

}  // namespace vantor
