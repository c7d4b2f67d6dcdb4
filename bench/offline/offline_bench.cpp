// Planning over a large kept collection, and the memory that keeping a long file takes.

#include "offline/offline_plan.hpp"
#include "offline/track_download.hpp"
#include "support/library/reference_library.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/audio_server.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <atomic>
#include <thread>

namespace vantor {
namespace {

const test::TempHome& home() {
    // Made at the first call and kept until the process ends, so every folder below it outlives
    // the benchmarks that share it.
    static const test::TempHome instance;
    return instance;
}

const test::ReferenceLibrary& reference() {
    static const test::ReferenceLibrary library = test::make_reference_library();
    return library;
}

/// Albums kept until 20,000 tracks are wanted, each with its file on disk.
OfflineStore& kept_store() {
    static OfflineStore store = [] {
        // Called only so that the temporary home exists before the store is opened. Being finished
        // first, it is also destroyed after the store.
        static_cast<void>(home());
        OfflineStore made = OfflineStore::open("bench@http://music.example");
        StringMap<std::size_t> per_album;
        for (const Track& track : reference().tracks) {
            if (track.albumId) ++per_album[*track.albumId];
        }
        std::size_t wanted = 0;
        StringSet kept;
        for (const Album& album : reference().albums) {
            // The total is tested before an album is added, so whole albums are kept and the count
            // may pass the mark: at 19,995 wanted, an album of 10 tracks still goes in and the
            // loop stops at 20,005.
            if (wanted >= 20'000) break;
            made.index.kept.push_back({KeepKind::Album, album.id});
            kept.insert(album.id);
            wanted += per_album[album.id];
        }
        for (const Track& track : reference().tracks) {
            if (!track.albumId || !kept.contains(*track.albumId)) continue;
            const std::string name = track.id + ".flac";
            // Each file holds just 16 bytes, and that length is recorded beside the size the
            // library gives for the track, or 16 where it gives none.
            const std::string bytes(16, 'x');
            test::put_file(made.files_dir() / name, bytes);
            made.index.files.emplace(track.id,
                                     KeptFile{name, bytes.size(), track.size.value_or(16), *track.albumId});
        }
        return made;
    }();
    return store;
}

void PlanTwentyThousandKeptTracks(benchmark::State& state) {
    const OfflineStore& store = kept_store();
    const OfflineLibrary library{reference().albums, reference().tracks, true};
    const std::vector<std::string> queue;
    // Checked once outside the timing: the loop is meant to time a settled store, with nothing to
    // fetch or remove and at least 20,000 files.
    const auto check = download_plan(store, library, {});
    if (!check.missing.empty() || check.remove.size() != 0 || store.index.files.size() < 20'000) {
        throw std::runtime_error(
            fmt::format("{} missing, {} unwanted", check.missing.size(), check.remove.size()));
    }
    for (auto _ : state) {
        // Built anew in each round and handed to both plans, so its cost is part of the time
        // measured and nothing it holds carries over to the next round.
        FileCheck check(store);
        const DownloadPlan plan = download_plan(store, library, {}, nullptr, &check);
        const OfflinePlan shown = offline_keep_plan(store, library, queue, &check);
        benchmark::DoNotOptimize(plan);
        benchmark::DoNotOptimize(shown);
    }
    bench::target_ms(state, 50);
}
BENCHMARK(PlanTwentyThousandKeptTracks)->Unit(benchmark::kMillisecond);

/// The served folder, with a FLAC of `seconds` as the answer to every "stream" call under `name`.
Path served_flac(double seconds) {
    const Path folder = home() / fmt::format("served-{}", seconds);
    if (!std::filesystem::exists(folder / "rest/stream")) {
        test::encode(test::sine(330, seconds), home() / fmt::format("{}.flac", seconds));
        std::filesystem::create_directories(folder / "rest");
        // Moved into place only after encoding has returned, so the check above does not take a
        // half-written file for a finished one.
        std::filesystem::rename(home() / fmt::format("{}.flac", seconds), folder / "rest/stream");
    }
    return folder;
}

/// The most anonymous memory that the process held while it kept the file, in MB.
double memory_while_keeping(const Path& folder) {
    const test::AudioServer server(folder);
    const std::string base = server.url("");
    const SubsonicClient client{base.substr(0, base.size() - 1), "u", "s", "t"};
    Track track;
    track.id = "long";
    track.title = "Long";
    track.suffix = "flac";
    SharedOfflineStore store(OfflineStore::open(folder.string()));

    std::atomic<bool> done{false};
    // A plain double is enough: only the sampler writes it while running, and it is read after the
    // join.
    double most = 0;
    std::thread sampler([&] {
        while (!done) {
            most = std::max(most, bench::anonymous_memory_mb());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const TrackDownload kept = download_kept_track(store, client, track, CancelFlag());
    done = true;
    // Joined before the outcome is looked at, because throwing with the thread still joinable
    // would end the process.
    sampler.join();
    if (kept.outcome.kind != DownloadOutcome::Saved) throw std::runtime_error(kept.outcome.text);
    // Removes what was kept, so a later call for the same folder does not find the file already
    // there.
    std::filesystem::remove_all(store.with([](OfflineStore& s) { return s.dir; }));
    return most;
}

/// The growth from keeping a 1-minute file to keeping a 20-minute one.
void MemoryDoesNotGrowWithTheKeptFile(benchmark::State& state) {
    const Path short_file = served_flac(60);
    const Path long_file = served_flac(1200);
    double growth = 0;
    for (auto _ : state) {
        // Each call gives a peak for the whole process, so the difference cancels what it holds
        // anyway: peaks of 40 and 41.5 MB give a growth of 1.5, within the limit of 2.
        const double short_mb = memory_while_keeping(short_file);
        growth = memory_while_keeping(long_file) - short_mb;
    }
    bench::at_most(state, growth, 2, "MB");
}
BENCHMARK(MemoryDoesNotGrowWithTheKeptFile)->Iterations(1);

}  // namespace
}  // namespace vantor
