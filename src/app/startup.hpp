#pragma once

#include "library/config.hpp"
#include "library/library_load.hpp"

#include <optional>
#include <string>

namespace vantor {

/// What `config.json` gave at start: the configuration, or why there is none.
struct StartupConfig {
    std::optional<Config> config;
    std::optional<std::string> error;
};

/// What the player reads before its window exists, so that the window's first frame already shows
/// the library that the last run left.
struct StartupData {
    /// The library as its two caches left it, with every index built. A cache that is missing,
    /// damaged or of another version gives an empty part.
    LoadedLibrary library;
    StartupConfig config;
};

/// Reads the caches and the configuration under `$HOME`. Nothing here writes a file or prints: a
/// first run starts as well as one over damaged files. Blocks, the caches on threads of their own.
StartupData read_startup_data();

}  // namespace vantor
