#include "app/startup.hpp"

#include "library/cache_files.hpp"

namespace vantor {

StartupData read_startup_data() {
    LoadedLibrary library = load_library(library_cache_path(), tracks_cache_path());
    return {std::move(library), load_config(config_path())};
}

}  // namespace vantor
