// A full sync of the reference library (10,000 albums and 100,000 songs with records as fat as the
// real server's) against the stand-in server, which runs in a process of its own.

#include "server/library_sync.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <ctime>
#include <set>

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
    }
    bench::at_most(state, cpu, 2.0, "s of CPU");
    state.counters["tracks"] = static_cast<double>(tracks);
    state.counters["connections"] = static_cast<double>(connections);
}
BENCHMARK(FullSyncOfTheReferenceLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantor
