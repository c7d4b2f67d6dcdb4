// A full sync of the reference library (10,000 albums and 100,000 songs with records as fat as the
// real server's) against the stand-in server, which runs in a process of its own.

#include "server/art/art_cache.hpp"
#include "server/library_sync.hpp"
#include "server/native_sessions.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace vantor {
namespace {

double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void FullSyncOfTheReferenceLibrary(benchmark::State& state) {
    static const test::StandIn server({"--reference", "10000:100000:1", "--login-limit", "1000000"});
    const test::TempDir dir;
    const SyncFiles files{dir / "library.json", dir / "tracks.json"};
    const auto password = [](const std::string&) -> Result<std::string> { return std::string("demo"); };

    double cpu = 0;
    std::size_t tracks = 0;
    std::size_t connections = 0;
    for (auto _ : state) {
        const std::size_t logged = server.log().size();
        const double started = cpu_seconds();
        auto outcome = library_sync_task(server.url(), "demo", password, CancelFlag(), files);
        auto* synced = std::get_if<LibrarySyncOutcome::Synced>(&outcome.value);
        if (synced == nullptr) return state.SkipWithError("the album pass failed");
        const auto songs = sync_library_tracks(synced->session, CancelFlag(), files);
        if (!songs || !*songs) return state.SkipWithError("the song pass failed");
        cpu = cpu_seconds() - started;
        tracks = (*songs)->size();

        std::set<std::uint32_t> ports;
        const auto log = server.log();
        for (std::size_t i = logged; i < log.size(); ++i) {
            if (log[i].path.starts_with("/api/")) ports.insert(log[i].port);
        }
        connections = ports.size();
        if (connections != 1) return state.SkipWithError("the pages did not share one connection");
    }
    bench::at_most(state, cpu, 2.0, "s of CPU");
    state.counters["tracks"] = static_cast<double>(tracks);
    state.counters["connections"] = static_cast<double>(connections);
}
BENCHMARK(FullSyncOfTheReferenceLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A resync of the reference library while the grid's covers are kept, as released servers send
/// them (the placeholder kept for ten years like real art): an unchanged library asks for no cover,
/// and a change to ten albums for theirs alone. Beside it, the resync without the albums' art kept,
/// as before a changed album's cover was ever asked for again.
void ResyncOfTheReferenceLibraryAsksOnlyForChangedCovers(benchmark::State& state) {
    static const test::StandIn server({"--reference", "10000:100000:1"});
    const test::TempDir dir;
    const SyncFiles files{dir / "library.json", dir / "tracks.json", dir / "art-stamps.json"};
    const SyncFiles without_art{dir / "library.json", dir / "tracks.json"};
    const auto password = [](const std::string&) -> Result<std::string> { return std::string("demo"); };
    NativeSessions sessions;
    ArtCache covers(dir.path());
    constexpr std::size_t shown = 200;

    const auto resync = [&](const SyncFiles& with) -> std::optional<LibrarySyncOutcome::Synced> {
        auto outcome = library_sync_task(sessions, server.url(), "demo", password, CancelFlag(), with);
        auto* synced = std::get_if<LibrarySyncOutcome::Synced>(&outcome.value);
        if (synced == nullptr) return std::nullopt;
        for (const std::string& id : synced->art.changed) covers.forget_key(id);
        return std::move(*synced);
    };
    const auto cover_requests = [&](const LibrarySyncOutcome::Synced& synced) {
        const std::size_t before = server.requests_to("/rest/getCoverArt").size();
        for (std::size_t i = 0; i < shown; ++i) {
            if (!covers.fetch(synced.client, synced.albums[i].id, 300)) return std::size_t{1'000'000};
        }
        return server.requests_to("/rest/getCoverArt").size() - before;
    };

    auto first = resync(files);
    if (!first) return state.SkipWithError("the first sync failed");
    if (cover_requests(*first) != shown) return state.SkipWithError("the covers were not fetched");
    std::vector<std::string> touched;
    for (std::size_t i = 0; i < 10; ++i) touched.push_back(first->albums[i * 17].id);

    double unchanged_s = 0;
    double before_s = 0;
    std::size_t unchanged_requests = 0;
    std::size_t changed_requests = 0;
    std::size_t stale_requests = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        auto plain = resync(without_art);
        before_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        started = std::chrono::steady_clock::now();
        auto again = resync(files);
        unchanged_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!plain || !again) return state.SkipWithError("a resync failed");
        unchanged_requests = cover_requests(*again);

        server.steer_ids("touch-albums", touched);
        // Before, nothing told those albums' kept placeholders from real art: none was asked again.
        auto stale = resync(without_art);
        if (!stale) return state.SkipWithError("a resync failed");
        stale_requests = cover_requests(*stale);
        auto changed = resync(files);
        if (!changed) return state.SkipWithError("a resync failed");
        changed_requests = cover_requests(*changed);
    }
    bench::at_most(state, static_cast<double>(unchanged_requests), 0, "cover requests, unchanged");
    bench::beside(state, "cover requests after 10 albums changed", static_cast<double>(changed_requests));
    bench::beside(state, "cover requests after 10 albums changed, before",
                  static_cast<double>(stale_requests));
    bench::beside(state, "album pass s, art kept", unchanged_s);
    bench::beside(state, "album pass s, before", before_s);
}
BENCHMARK(ResyncOfTheReferenceLibraryAsksOnlyForChangedCovers)->Unit(benchmark::kMillisecond)->Iterations(1);

/// What a resync of the reference library costs the covers kept from before it, on a release of each
/// kind: the covers the grid shows (a quarter of them real art, the rest the placeholder) are each asked
/// about once, as the window asks when it shows them again, first with nothing changed on the server, then
/// with ten of their folder images replaced. The stand-in's covers are flat colours: real ones weigh
/// some tens of kilobytes.
void ResyncAsksAboutTheCoversShown(benchmark::State& state, const char* version) {
    const test::StandIn server({"--reference", "10000:100000:1", "--server-version", version});
    const test::TempDir dir;
    const SyncFiles files{dir / "library.json", dir / "tracks.json", dir / "art-stamps.json"};
    const auto password = [](const std::string&) -> Result<std::string> { return std::string("demo"); };
    NativeSessions sessions;
    ArtCache covers(dir.path());
    constexpr std::size_t shown = 200;
    const auto resync = [&]() -> std::optional<LibrarySyncOutcome::Synced> {
        auto outcome = library_sync_task(sessions, server.url(), "demo", password, CancelFlag(), files);
        auto* synced = std::get_if<LibrarySyncOutcome::Synced>(&outcome.value);
        if (synced == nullptr) return std::nullopt;
        covers.forget_keys(synced->art.changed);
        covers.set_round(synced->art.round);
        return std::move(*synced);
    };

    auto first = resync();
    if (!first) return state.SkipWithError("the first sync failed");
    std::map<std::string, std::string> art;
    for (std::size_t i = 0; i < shown; i += 4) art[first->albums[i].id] = fmt::format("#{:06x}", i * 997);
    server.put_covers(art);
    first = resync();
    for (std::size_t i = 0; first && i < shown; ++i) {
        const std::string& id = first->albums[i].id;
        if (!covers.fetch(first->client, id, 300) && !first->art.vouched->contains(id))
            return state.SkipWithError("a cover was not fetched");
    }

    struct Cost {
        std::size_t requests = 0;
        std::size_t bytes = 0;
        std::size_t replaced = 0;
        double seconds = 0;
    };
    // As the window asks about each cover shown again after the sync: once, unless the record tells,
    // or the cover was found current since the server's last scan.
    const auto ask_about_shown = [&](const LibrarySyncOutcome::Synced& synced) {
        Cost cost;
        const std::size_t before = server.requests_to("/rest/getCoverArt").size();
        const auto started = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < shown; ++i) {
            const std::string& id = synced.albums[i].id;
            if (!covers.cached_file(id, 300)) {
                cost.replaced += covers.fetch(synced.client, id, 300) ? 1 : 0;
            } else if (!synced.art.vouched->contains(id) && !covers.checked_in(id, 300, synced.art.round)) {
                cost.replaced += covers.revalidate(synced.client, id, 300, synced.art.check,
                                                   synced.art.round) == Revalidation::Replaced;
            }
        }
        cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto log = server.requests_to("/rest/getCoverArt");
        for (std::size_t i = before; i < log.size(); ++i) {
            ++cost.requests;
            if (log[i].method != "GET") continue;
            const auto file = covers.cached_file(log[i].param("id"), 300);
            cost.bytes += file ? std::filesystem::file_size(*file) : 0;
        }
        return cost;
    };

    Cost unchanged;
    Cost changed;
    double album_pass_s = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto again = resync();
        album_pass_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!again) return state.SkipWithError("a resync failed");
        unchanged = ask_about_shown(*again);

        std::map<std::string, std::string> replaced;
        for (std::size_t i = 0; i < 10; ++i)
            replaced[again->albums[i * 18].id] = fmt::format("#{:06x}", 0xc0ffee + i);
        // A scan tells a folder image put in later by its date, to the second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        server.put_covers(replaced);
        auto after = resync();
        if (!after) return state.SkipWithError("a resync failed");
        changed = ask_about_shown(*after);
        if (changed.replaced != 10) return state.SkipWithError("not every replaced cover was replaced");
    }
    // Found current since the last scan, on every release.
    bench::at_most(state, static_cast<double>(unchanged.requests), 0,
                   "cover requests for 200 covers shown, no scan since");
    bench::beside(state, "cover bytes, unchanged", static_cast<double>(unchanged.bytes));
    bench::beside(state, "s asking about 200 covers one at a time, unchanged", unchanged.seconds);
    bench::beside(state, "cover requests, 10 replaced", static_cast<double>(changed.requests));
    bench::beside(state, "cover bytes, 10 replaced", static_cast<double>(changed.bytes));
    bench::beside(state, "s asking about 200 covers one at a time, 10 replaced", changed.seconds);
    bench::beside(state, "album pass s", album_pass_s);
}
BENCHMARK_CAPTURE(ResyncAsksAboutTheCoversShown, bytes, "0.58")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ResyncAsksAboutTheCoversShown, dates, "0.63.2")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(ResyncAsksAboutTheCoversShown, hashes, "next")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace vantor
