#include "app/startup.hpp"

#include "library/cache_files.hpp"

namespace vantor {

StartupFiles StartupFiles::standard() {
    return {library_cache_path(), tracks_cache_path(), config_path()};
}

StartupData read_startup_data(const StartupFiles& files) {
    LoadedLibrary library = load_library(files.library_cache, files.tracks_cache);
    return {std::move(library), load_config(files.config)};
}

}  // namespace vantor
