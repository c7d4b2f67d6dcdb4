#pragma once

#include "base/cancel.hpp"
#include "base/paths.hpp"
#include "library/config.hpp"
#include "library/library_load.hpp"

#include <future>

namespace vantor {

/// What the player reads before its window exists, so that the window's first frame already shows
/// the library that the last run left.
struct StartupData {
    /// The library as its two caches left it, with every index built. A cache that is missing,
    /// damaged or of another version gives an empty part.
    LoadedLibrary library;
    /// The configuration, or the text that says why there is none; the player then starts signed
    /// out, and the status bar shows the text, unless there is no file at all.
    Result<Config> config;
    /// No configuration file: a first start, which asks for a server and reports no error.
    bool first_start = false;
    /// Valid while the tracks cache is still read: `library` then holds the albums alone, and the
    /// tracks join it once they are in. A missing or damaged cache gives none.
    std::future<std::vector<Track>> tracks_to_come;
    /// Ends the read of `tracks_to_come` partway, which then gives none: for a quit, which must not
    /// wait for the whole file.
    CancelFlag stop_reading_tracks;
};

/// The files that the start reads.
struct StartupFiles {
    Path library_cache;
    Path tracks_cache;
    Path config;

    /// The files under `$HOME`. Reads the environment, which the application changes while it is
    /// made: call it before, on the main thread.
    static StartupFiles standard();
};

/// Reads the caches and the configuration. Nothing here writes a file, prints or reads the
/// environment, so it may run on a thread of its own while the application is made: a first run
/// starts as well as one over damaged files. Blocks, the caches on threads of their own.
StartupData read_startup_data(const StartupFiles& files);

/// The same, but only the albums are read and indexed before it returns: the tracks cache, which
/// takes most of the time, is read on a thread of its own and left in `tracks_to_come`, which
/// `stop_reading_tracks` ends. What the window needs for its first frame, long before the tracks.
/// Once `stop` is set, as by a quit before the window, the albums are given up and the tracks'
/// read is ended: the data is then empty, and fit for nothing but the quit.
StartupData read_startup_albums(const StartupFiles& files, const CancelFlag& stop = {});

/// The same as `read_startup_data` from the files under `$HOME`.
inline StartupData read_startup_data() {
    return read_startup_data(StartupFiles::standard());
}

}  // namespace vantor
