// The shipped server over the reference library: how soon it listens and what it holds, and what
// a search, the next page of the track list and the whole browse reply cost over HTTP.

#include "base/files.hpp"
#include "base/url.hpp"
#include "library/cache_files.hpp"
#include "library/config.hpp"
#include "server/http/client.hpp"
#include "support/library/reference_library.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vantor::bench {
namespace {

constexpr std::string_view session_id = "00000000000000000000000000000000000000000000000000000000000000aa";

/// A home with the reference library's caches, a config and one open session.
struct Home {
    test::TempDir dir;

    Home() {
        auto library = test::make_reference_library(1);
        if (!write_library_cache(dir / "Library/Caches/vantor/library.json", library.albums) ||
            !write_tracks_cache(dir / "Library/Caches/vantor/tracks.json", library.tracks) ||
            !save_config(dir / "Library/Application Support/vantor/config.json",
                         {"http://127.0.0.1:9", "demo"}) ||
            !save_file(dir / "Library/Application Support/vantor/web-state.json",
                       fmt::format(R"({{"sessions": {{"{}": 99999999999}}}})", session_id),
                       FileMode::Private)) {
            std::abort();
        }
    }
};

/// The program, started on a free port; ended when this goes.
class Program {
  public:
    explicit Program(const Home& home) {
        int out[2];
        if (::pipe(out) != 0) std::abort();
        const auto started = std::chrono::steady_clock::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::setenv("HOME", home.dir.path().c_str(), 1);
            ::setenv("VANTOR_WEB_ADDR", "127.0.0.1:45917", 1);
            ::execl(VANTOR_WEB_PROGRAM, VANTOR_WEB_PROGRAM, nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char line[256];
        const auto got = ::read(out[0], line, sizeof line);
        if (got <= 0) std::abort();
        listening_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ::close(out[0]);
    }
    ~Program() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int pid() const { return pid_; }
    double listening_s = 0;

  private:
    pid_t pid_ = -1;
};

const Home& home() {
    static const Home made;
    return made;
}

Program& program() {
    static Program started(home());
    return started;
}

std::string get(std::string_view target) {
    static const http::Client client;
    const auto reply = client.send(http::Request{
        .url = fmt::format("http://127.0.0.1:45917{}", target),
        .headers = {{"Cookie", fmt::format("vantor_session={}", session_id)}},
    });
    if (!reply || reply->status != 200) std::abort();
    return reply->body;
}

void Listening(benchmark::State& state) {
    for (auto _ : state) {
        const Program fresh(home());
        at_most(state, fresh.listening_s * 1000, 1000, "ms to listen");
    }
}
BENCHMARK(Listening)->Iterations(1)->Unit(benchmark::kMillisecond);

void MemoryWhenListening(benchmark::State& state) {
    for (auto _ : state) {
        const Program fresh(home());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        at_most(state, anonymous_memory_mb(fresh.pid()) + 0.0, 170, "MB");
    }
}
BENCHMARK(MemoryWhenListening)->Iterations(1);

const std::vector<std::string> searches = {"night", "kavenlo drift", "label:nova is:fav", "zzqx"};

void Search(benchmark::State& state) {
    program();
    const std::string target =
        "/api/search?q=" + form_encode(searches.at(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(get(target));
    state.SetLabel(searches.at(static_cast<std::size_t>(state.range(0))));
    target_ms(state, 12);
}
BENCHMARK(Search)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void NextTrackPage(benchmark::State& state) {
    program();
    for (auto _ : state) benchmark::DoNotOptimize(get("/api/tracks?sort=title&offset=200&limit=200"));
    target_ms(state, 3);
}
BENCHMARK(NextTrackPage)->Unit(benchmark::kMillisecond);

void WholeBrowse(benchmark::State& state) {
    program();
    for (auto _ : state) benchmark::DoNotOptimize(get("/api/browse"));
    target_ms(state, 40);
}
BENCHMARK(WholeBrowse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
