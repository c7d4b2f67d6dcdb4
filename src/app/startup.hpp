#pragma once

#include "library/config.hpp"
#include "library/library_load.hpp"

namespace vantor {

/// What the player reads before its window exists, so that the window's first frame already shows
/// the library that the last run left.
struct StartupData {
    /// The library as its two caches left it, with every index built. A cache that is missing,
    /// damaged or of another version gives an empty part.
    LoadedLibrary library;
    /// The configuration, or the text that says why there is none; the player then starts signed
    /// out, and the status bar shows the text.
    Result<Config> config;
};

/// Reads the caches and the configuration under `$HOME`. Nothing here writes a file or prints: a
/// first run starts as well as one over damaged files. Blocks, the caches on threads of their own.
StartupData read_startup_data();

}  // namespace vantor
