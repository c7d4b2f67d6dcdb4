// Start-up with the reference library: both caches read, every index and the shelves built, and
// what that holds.

#include "library/cache_files.hpp"
#include "library/library_load.hpp"
#include "library/track_rows.hpp"
#include "support/library/reference_library.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace vantor::bench {
namespace {

/// The two cache files of the reference library at one scale, written once per run.
struct CacheFiles {
    test::TempDir dir;
    Path albums = dir / "library.json";
    Path tracks = dir / "tracks.json";

    explicit CacheFiles(std::uint32_t scale) {
        auto library = test::make_reference_library(scale);
        if (!write_library_cache(albums, library.albums) || !write_tracks_cache(tracks, library.tracks)) {
            std::abort();
        }
    }
};

const CacheFiles& files(std::uint32_t scale) {
    static std::map<std::uint32_t, std::unique_ptr<CacheFiles>> made;
    auto& files = made[scale];
    if (!files) {
        files = std::make_unique<CacheFiles>(scale);
        ::malloc_trim(0);
    }
    return *files;
}

LoadedLibrary load(const CacheFiles& files) {
    return load_library(files.albums, files.tracks);
}

/// Without the time of dropping it all again, which the program never waits for.
double seconds_to_load(const CacheFiles& files) {
    const auto start = std::chrono::steady_clock::now();
    const LoadedLibrary loaded = load(files);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(loaded);
    return seconds;
}

void LoadCachesAndBuildIndexes(benchmark::State& state) {
    const CacheFiles& reference = files(1);
    for (auto _ : state) state.SetIterationTime(seconds_to_load(reference));
    target_ms(state, 800);
}
BENCHMARK(LoadCachesAndBuildIndexes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What the window waits for: the albums with their shelves and keys, the tracks still on their way.
void LoadAlbumsCacheAlone(benchmark::State& state) {
    const CacheFiles& reference = files(1);
    const Path no_tracks = reference.dir / "none.json";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const LoadedLibrary loaded = load_library(reference.albums, no_tracks);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(LoadAlbumsCacheAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What a thread is held for when the last reference to a library goes: the player frees the one it
// showed before on a thread of its own, so the window never waits for this.
void FreeTheLibrary(benchmark::State& state) {
    const CacheFiles& reference = files(1);
    for (auto _ : state) {
        auto loaded = std::make_unique<LoadedLibrary>(load(reference));
        const auto start = std::chrono::steady_clock::now();
        loaded.reset();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(FreeTheLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

/// The anonymous memory that what `build` returns holds, with the allocator's free memory given
/// back before and after.
template <class Build>
void memory_held(benchmark::State& state, Build build) {
    // The pages held vary with how the heap's arenas happen to be cut; the bytes allocated do not.
    const auto allocated_mb = [] {
        const struct mallinfo2 heap = ::mallinfo2();
        return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
    };
    double held_mb = 0;
    double allocated = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const double before = anonymous_memory_mb();
        const double allocated_before = allocated_mb();
        const auto built = build();
        ::malloc_trim(0);
        held_mb = anonymous_memory_mb() - before;
        allocated = allocated_mb() - allocated_before;
        benchmark::DoNotOptimize(built);
    }
    at_most(state, held_mb, 140, "MB");
    beside(state, "allocated MB", allocated);
}

void MemoryHeldAfterLoading(benchmark::State& state) {
    const CacheFiles& reference = files(1);
    memory_held(state, [&] { return load(reference); });
}
BENCHMARK(MemoryHeldAfterLoading)->Iterations(1);

/// What the player builds when one record changes: a play counted, a track starred, an album rated,
/// each on the library the caches leave. Without freeing the library before, which the player does
/// on a thread of its own.
enum class OneRecord : std::uint8_t { CountedPlay, StarredTrack, RatedAlbum };

std::optional<LoadedLibrary> change_one(const LoadedLibrary& from, OneRecord change) {
    const Track& track = from.tracks.tracks[from.tracks.tracks.size() / 2];
    const Album& album = from.library.albums[from.library.albums.size() / 2];
    switch (change) {
        case OneRecord::CountedPlay: return with_play_counted(from, track.id, 1'700'000'000);
        case OneRecord::StarredTrack:
            return with_track_marked(from, track.id, !track.is_starred(), std::nullopt);
        case OneRecord::RatedAlbum:
            return with_album_marked(from, album.id, std::nullopt,
                                     static_cast<std::uint8_t>(album.rating % 5 + 1));
    }
    return std::nullopt;
}

/// Every track of the reference library found by its id, then as many ids that no track has.
void FindTracksById(benchmark::State& state) {
    const LoadedLibrary loaded = load(files(1));
    std::vector<std::string> ids;
    for (const Track& track : loaded.tracks.tracks) ids.emplace_back(track.id);
    std::vector<std::string> missing;
    for (const std::string& id : ids) missing.push_back(id + "-gone");
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& id : ids) found += loaded.tracks.position_of(id).has_value();
        for (const std::string& id : missing) found += loaded.tracks.position_of(id).has_value();
    }
    if (found != ids.size() * state.iterations()) state.SkipWithError("an id went unfound");
}
BENCHMARK(FindTracksById)->Unit(benchmark::kMillisecond);

/// Times `change`, which makes a new library from one at hand, with the processor time beside.
template <class Change>
void time_changes(benchmark::State& state, Change change) {
    double processor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double started = process_cpu_seconds();
        std::optional<LoadedLibrary> changed = change();
        processor += process_cpu_seconds() - started;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!changed) state.SkipWithError("nothing changed");
        benchmark::DoNotOptimize(changed);
    }
    beside(state, "processor time, ms", processor * 1000 / static_cast<double>(state.iterations()));
}

void ChangeOneRecord(benchmark::State& state, OneRecord change) {
    const LoadedLibrary loaded = load(files(1));
    time_changes(state, [&] { return change_one(loaded, change); });
}
BENCHMARK_CAPTURE(ChangeOneRecord, CountedPlay, OneRecord::CountedPlay)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(ChangeOneRecord, StarredTrack, OneRecord::StarredTrack)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(ChangeOneRecord, RatedAlbum, OneRecord::RatedAlbum)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

/// What the player builds when an album's tracks, fetched as it is played, credit an artist that the
/// library didn't know.
void MergeTracksNamingANewArtist(benchmark::State& state) {
    const LoadedLibrary loaded = load(files(1));
    const Album& album = loaded.library.albums[loaded.library.albums.size() / 2];
    std::vector<Track> fetched;
    for (const TrackPos position : loaded.tracks.tracks_of_album(album.id)) {
        fetched.push_back(loaded.tracks.tracks[position]);
    }
    if (fetched.empty()) return state.SkipWithError("an album without tracks");
    Track& guest = fetched.front();
    guest.artist = guest.artist + " feat. Someone New";
    if (!guest.artists.empty()) {
        std::vector<ArtistRef> artists = guest.artists;
        artists.push_back({"someone-new", "Someone New"});
        guest.artists = std::move(artists);
    }
    time_changes(state, [&] { return with_track_artists(loaded, fetched); });
}
BENCHMARK(MergeTracksNamingANewArtist)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// What the library holds after ten plays counted in turn, each library replacing the one before.
void MemoryHeldAfterCountingPlays(benchmark::State& state) {
    const CacheFiles& reference = files(1);
    memory_held(state, [&] {
        auto loaded = std::make_unique<const LoadedLibrary>(load(reference));
        for (int play = 0; play < 10; ++play) {
            loaded = std::make_unique<const LoadedLibrary>(*change_one(*loaded, OneRecord::CountedPlay));
        }
        return loaded;
    });
}
BENCHMARK(MemoryHeldAfterCountingPlays)->Iterations(1);

void SortAllTracks(benchmark::State& state, TrackSortKey key, bool descending) {
    static const LoadedLibrary loaded = load(files(1));
    for (auto _ : state) {
        auto rows = track_row_keys(loaded.tracks, loaded.library, nullptr, {}, key);
        sort_track_rows(rows, descending);
        benchmark::DoNotOptimize(rows);
    }
    target_ms(state, 60);
}

// Random is not sorted: the page shuffles its rows.
const bool sorts_registered = [] {
    constexpr std::pair<std::string_view, TrackSortKey> keys[] = {
        {"Title", TrackSortKey::Title},   {"Artist", TrackSortKey::Artist},
        {"Album", TrackSortKey::Album},   {"Label", TrackSortKey::Label},
        {"Year", TrackSortKey::Year},     {"Bpm", TrackSortKey::Bpm},
        {"Plays", TrackSortKey::Plays},   {"LastPlayed", TrackSortKey::LastPlayed},
        {"Rating", TrackSortKey::Rating}, {"Time", TrackSortKey::Time},
        {"Added", TrackSortKey::Added},
    };
    for (const auto& [name, key] : keys) {
        for (const bool descending : {false, true}) {
            const std::string title =
                fmt::format("SortAllTracks/{}{}", name, descending ? "/descending" : "");
            benchmark::RegisterBenchmark(title.c_str(), SortAllTracks, key, descending)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

/// `seconds_to_load` in a fresh process, as at start, away from what this one has freed.
double seconds_to_load_at_start(const CacheFiles& files) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        const double seconds = seconds_to_load(files);
        static_cast<void>(::write(pipe_ends[1], &seconds, sizeof seconds));
        ::_exit(0);
    }
    double seconds = 0;
    static_cast<void>(::read(pipe_ends[0], &seconds, sizeof seconds));
    ::waitpid(child, nullptr, 0);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return seconds;
}

/// The cost of ten times the library against the cost of the library, each at its best of a few.
void TenTimesTheLibrary(benchmark::State& state) {
    const CacheFiles& small = files(1);
    const CacheFiles& large = files(10);
    const auto best_of = [](int runs, const CacheFiles& files) {
        double best = seconds_to_load_at_start(files);
        for (int i = 1; i < runs; ++i) best = std::min(best, seconds_to_load_at_start(files));
        return best;
    };
    double ratio = 0;
    for (auto _ : state) ratio = best_of(2, large) / best_of(5, small);
    at_most(state, ratio, 12, "times");
}
BENCHMARK(TenTimesTheLibrary)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace vantor::bench
