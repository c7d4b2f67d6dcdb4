#include "app/startup.hpp"

#include "library/cache_files.hpp"

namespace vantor {

namespace {

/// A configuration that can't be read doesn't stop the start: the player is signed out, and the
/// status bar says why.
StartupConfig stored_config() {
    auto config = load_config(config_path());
    if (config) return {*std::move(config), std::nullopt};
    return {std::nullopt, config.error()};
}

}  // namespace

StartupData read_startup_data() {
    LoadedLibrary library = load_library(library_cache_path(), tracks_cache_path());
    return {std::move(library), stored_config()};
}

}  // namespace vantor
