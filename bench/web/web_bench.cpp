// The shipped server over the reference library: how soon it listens and what it holds, and what
// a search, the next page of the track list and the whole browse reply cost over HTTP, first on
// their own and then while 200 listeners stream audio through it.

#include "base/files.hpp"
#include "base/url.hpp"
#include "library/cache_files.hpp"
#include "library/config.hpp"
#include "server/http/client.hpp"
#include "support/library/reference_library.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace vantor::bench {
namespace {

namespace asio = boost::asio;

// Runs the server program as a child process and measures it from outside: over HTTP, by its
// anonymous memory and by its processor time. The plain request benchmarks share one static home
// and one static program, while the start, resync and load benchmarks each start a program of
// their own. The listeners, once opened, stay connected until the process ends, so the figures
// without them have to be registered, and so run, first. This session id is both written into the
// home's web state and sent as the cookie, which is why most requests here need no login.
constexpr std::string_view session_id = "00000000000000000000000000000000000000000000000000000000000000aa";

/// A home with the reference library's caches, a config naming the stand-in music server, and one
/// open session with that server's credentials.
struct Home {
    test::TempDir dir;
    test::StandIn music;

    // Fills the home before a program starts over it, so that the program finds its library in the
    // caches and needs no sync first. The checks short-circuit: the first write that fails aborts
    // the run, since figures over a partial home would mean nothing.
    Home() {
        auto library = test::make_reference_library(1);
        if (!write_library_cache(dir / "Library/Caches/vantor/library.json", library.albums) ||
            !write_tracks_cache(dir / "Library/Caches/vantor/tracks.json", library.tracks) ||
            !save_config(dir / "Library/Application Support/vantor/config.json", {music.url(), "demo"}) ||
            !save_file(dir / "Library/Application Support/vantor/web-state.json",
                       fmt::format(R"({{"sessions": {{"{}": 99999999999}}, "subsonic": {{"base_url": "{}",
                                   "username": "demo", "salt": "s", "token": "t"}}}})",
                                   session_id, music.url()),
                       FileMode::Private)) {
            std::abort();
        }
    }
};

/// The program, started on a free port; ended when this goes.
class Program {
  public:
    explicit Program(const Home& home) : Program(home.dir.path()) {}
    // Forks, lets the child become the program with its standard output on a pipe, and waits for
    // the text in which it names its address. Port 0 in the address asks the system for a free
    // port, so several programs can run side by side, and that text is how the parent learns which
    // port it was.
    explicit Program(const Path& home) {
        int out[2];
        if (::pipe(out) != 0) std::abort();
        const auto started = std::chrono::steady_clock::now();
        pid_ = ::fork();
        // The child only prepares its output and environment and then replaces itself. execl
        // returns only when it fails, and _exit then leaves without running the exit handlers or
        // flushing the output buffers copied from the benchmark process.
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("VANTOR_WEB_ADDR", "127.0.0.1:0", 1);
            // VANTOR_BENCH_WEB may name another build of the program, to measure it with the same load.
            const char* shipped = std::getenv("VANTOR_BENCH_WEB");
            // A variable that is set but empty counts as not set.
            const char* path = shipped && *shipped ? shipped : VANTOR_WEB_PROGRAM;
            ::execl(path, path, nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char line[256];
        // Blocks until the program prints something. The parent has closed its own write end by
        // now, so a child that dies early makes this return 0 and the run aborts instead of
        // waiting for ever.
        const auto got = ::read(out[0], line, sizeof line);
        if (got <= 0) std::abort();
        const std::string_view said(line, static_cast<std::size_t>(got));
        const auto colon = said.rfind(':');
        if (colon == std::string_view::npos) std::abort();
        port = static_cast<std::uint16_t>(std::stoi(std::string(said.substr(colon + 1))));
        // The clock started before the fork, so this covers the fork, the exec and all that the
        // program does until it prints its address.
        listening_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ::close(out[0]);
    }
    // Asks the program to end and waits until it has, so that it leaves no zombie and takes no
    // processor time or memory from the next measurement.
    ~Program() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Each object owns its child process: a copy would signal and wait for the same pid a second
    // time.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int pid() const { return pid_; }
    double listening_s = 0;
    std::uint16_t port = 0;

  private:
    pid_t pid_ = -1;
};

Home& home() {
    static Home made;
    return made;
}

Program& program() {
    static Program started(home());
    return started;
}

// Sends one request to the shared program with the prepared session and returns the body. Anything
// but a 200 ends the whole run, so no benchmark can time an error reply as if it were an answer.
std::string get(std::string_view target) {
    static const http::Client client;
    const auto reply = client.send(http::Request{
        .url = fmt::format("http://127.0.0.1:{}{}", program().port, target),
        .headers = {{"Cookie", fmt::format("vantor_session={}", session_id)}},
    });
    if (!reply || reply->status != 200) {
        fmt::print(stderr, "GET {}: {}\n", target,
                   reply ? fmt::format("status {}", reply->status) : reply.error().message);
        int status = 0;
        // WNOHANG makes this a question, not a wait: it gives 0 while the program still runs, and
        // its pid only if it has ended. The message then shows exit -1 with the signal's number
        // after a signal, or the exit code with signal 0 after a normal end.
        if (::waitpid(program().pid(), &status, WNOHANG) > 0)
            fmt::print(stderr, "vantor-web ended: exit {} signal {}\n",
                       WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                       WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        std::abort();
    }
    return reply->body;
}

void Listening(benchmark::State& state) {
    for (auto _ : state) {
        // The home may be built on this line, but listening_s is timed inside the constructor of
        // Program, so that work is not part of the figure.
        const Program fresh(home());
        at_most(state, fresh.listening_s * 1000, 1000, "ms to listen");
    }
}
BENCHMARK(Listening)->Iterations(1)->Unit(benchmark::kMillisecond);

void MemoryWhenListening(benchmark::State& state) {
    for (auto _ : state) {
        const Program fresh(home());
        // The memory is read 200 ms after the program has named its port, so what it allocates
        // right after that still counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        at_most(state, anonymous_memory_mb(fresh.pid()) + 0.0, 170, "MB");
    }
}
BENCHMARK(MemoryWhenListening)->Iterations(1);

/// A sync that brings the library served once more, as a browser asks for one after another, or
/// without one of its tracks (argument 1): the program's processor time over it, its memory before, at
/// the peak and once it has settled, the first whole browse after it, which the browser asked for
/// before, and the longest wait of a reader that asks for an album all the while. Each run has a
/// program of its own, which a first sync gives the reference library.
void Resync(benchmark::State& state) {
    // Unlike Home, this one has neither caches nor a session, only the config. The run therefore
    // has to log in and do a first sync before it has anything to measure.
    struct SyncHome {
        test::TempDir dir;
        test::StandIn music{{"--reference"}};
        SyncHome() {
            if (!save_config(dir / "Library/Application Support/vantor/config.json", {music.url(), "demo"}))
                std::abort();
        }
    };
    static const SyncHome home;
    // Without following redirects, the client hands back the login's own reply, whose set-cookie
    // header is needed below.
    const http::Client client(http::Settings{.max_redirects = 0});
    for (auto _ : state) {
        const Program fresh(home.dir.path());
        // Aborts only when no reply comes at all; checking the status is left to the caller, as
        // the login, the sync and the browse expect different ones.
        const auto send = [&](http::Method method, std::string_view target, std::vector<http::Header> headers,
                              std::string body = {}) {
            auto reply =
                client.send(http::Request{.method = method,
                                          .url = fmt::format("http://127.0.0.1:{}{}", fresh.port, target),
                                          .headers = std::move(headers),
                                          .body = std::move(body)});
            if (!reply) std::abort();
            return std::move(*reply);
        };
        const auto signed_in =
            send(http::Method::Post, "/login", {{"Content-Type", "application/x-www-form-urlencoded"}},
                 "username=demo&password=demo");
        const std::string cookie(signed_in.headers.find("set-cookie").value_or(""));
        // Keeps the name and value and drops the attributes: "vantor_session=abc; Path=/" becomes
        // "vantor_session=abc". Without a semicolon the whole text is kept.
        const http::Header session{"Cookie", cookie.substr(0, cookie.find(';'))};
        // Starts a sync and returns once it has finished. The 202 only says that the work was
        // accepted, so the state is polled every 20 ms, and `meanwhile` runs before each poll,
        // hence at least once.
        const auto sync = [&](const std::function<void()>& meanwhile) {
            if (send(http::Method::Post, "/api/sync", {session, {"Sec-Fetch-Site", "same-origin"}}).status !=
                202)
                std::abort();
            for (;;) {
                meanwhile();
                const auto status = send(http::Method::Get, "/api/sync", {session});
                // The longer prefix has to be tested first: it is a sync that ended without an
                // error. Whatever else starts with running false has failed and aborts the run.
                if (status.body.starts_with(R"({"running":false,"error":null)")) break;
                if (status.body.starts_with(R"({"running":false)")) std::abort();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        const auto browse_ms = [&] {
            const auto started = std::chrono::steady_clock::now();
            if (send(http::Method::Get, "/api/browse", {session}).status != 200) std::abort();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        };
        sync([] {});
        const std::string browsed = send(http::Method::Get, "/api/browse", {session}).body;
        // The marker is six characters long, so adding 6 lands on the first character of the id:
        // from "id":"al-1" the text up to the next quote is al-1.
        const auto id_at = browsed.find(R"("id":")") + 6;
        const std::string album = browsed.substr(id_at, browsed.find('"', id_at) - id_at);
        // Gives the first sync time to die down, so that its memory and processor time do not run
        // into the readings taken before the second one.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (state.range(0) == 1) {
            // The server's listing leaves out the first track of those served.
            const std::string listed = send(http::Method::Get, "/api/tracks?limit=1", {session}).body;
            const auto track_at = listed.find(R"("id":")") + 6;
            // Steered only after the first sync, so the program already holds this track and the
            // second sync has to take it out.
            home.music.steer_ids("unscanned",
                                 {listed.substr(track_at, listed.find('"', track_at) - track_at)});
        }
        const double before_mb = anonymous_memory_mb(fresh.pid());
        const double cpu_before_s = process_cpu_seconds(fresh.pid());
        // With a changed library, a reader on a connection of its own: the publish of the new one
        // must not hold it up.
        std::atomic<bool> reading = state.range(0) == 1;
        // Written by the reader's thread alone and read only after the join, so it needs no
        // atomic.
        double longest_read_ms = 0;
        std::thread reader([&] {
            const http::Client own;
            const auto target = fmt::format("http://127.0.0.1:{}/api/album/{}", fresh.port, album);
            // For argument 0 the flag is false from the start, and the thread ends without sending
            // a request.
            while (reading) {
                const auto asked = std::chrono::steady_clock::now();
                if (const auto reply = own.send(http::Request{.url = target, .headers = {session}});
                    !reply || reply->status != 200)
                    std::abort();
                longest_read_ms = std::max(longest_read_ms, std::chrono::duration<double, std::milli>(
                                                                std::chrono::steady_clock::now() - asked)
                                                                .count());
            }
        });
        const auto started = std::chrono::steady_clock::now();
        double peak_mb = before_mb;
        // The peak is sampled once per poll of the sync, so a rise shorter than the time between
        // two polls may not show.
        sync([&] { peak_mb = std::max(peak_mb, anonymous_memory_mb(fresh.pid())); });
        const double sync_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Taken before the reader is stopped, so it includes what the program spent on answering
        // the polls and, with argument 1, the reader.
        const double cpu_s = process_cpu_seconds(fresh.pid()) - cpu_before_s;
        reading = false;
        reader.join();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double settled_mb = anonymous_memory_mb(fresh.pid());
        // The order matters here: the settled memory was read before this browse, and the next
        // line reads the memory that the browse leaves behind.
        at_most(state, browse_ms(), 40, "ms to browse");
        beside(state, "MB after the browse", anonymous_memory_mb(fresh.pid()));
        beside(state, "resync processor ms", cpu_s * 1000);
        beside(state, "resync s", sync_s);
        beside(state, "MB before", before_mb);
        beside(state, "MB at the peak", peak_mb);
        beside(state, "MB settled", settled_mb);
        if (state.range(0) == 1) beside(state, "longest read ms", longest_read_ms);
    }
}
BENCHMARK(Resync)->Arg(0)->Arg(1)->Iterations(1);

/// 200 clients that each ask one thing again and again for five seconds, on kept connections, beside
/// 50 streams that the music server paces at 1 MB/s each and the listeners take at once, or alone.
/// Each run has a program of its own, so that its memory before, at the peak and 30 s after is its.
class ApiLoad {
  public:
    static constexpr int clients = 200;
    static constexpr int streams = 50;
    static constexpr auto load_time = std::chrono::seconds(5);

    // The request figures stay at 0 when the streams run alone, and the stream figure when no
    // streams run.
    struct Figures {
        double requests_per_s = 0;
        double p50_ms = 0;
        double p99_ms = 0;
        double streams_mb_per_s = 0;
        double before_mb = 0;
        double peak_mb = 0;
        double after_mb = 0;
    };

    /// `target` is null for the streams alone.
    static Figures run(const char* target, bool with_streams) {
        home().music.reset();
        // At 1 MB/s a stream of 2,000 MB would last 2,000 s, so none runs out within the load
        // time. Fifty of them together can bring 50 MB/s at the most.
        home().music.fault(R"({"path": "/rest/stream", "action": "throttle", "rate": 1000000, "times": -1,
                               "type": "audio/mpeg", "size": 2000000000})");
        const Program fresh(home());
        const asio::ip::tcp::endpoint server{asio::ip::make_address("127.0.0.1"), fresh.port};
        // For "album" this already asks the fresh program for a browse, so the memory read before
        // the load includes what that reply left.
        const std::string path = target ? resolve(fresh, target) : "";
        Figures figures;
        figures.before_mb = anonymous_memory_mb(fresh.pid());

        asio::io_context context;
        const auto until = std::chrono::steady_clock::now() + load_time;
        std::atomic<std::uint64_t> streamed = 0;
        // One vector per client, all made up front: each coroutine appends only to its own, so the
        // two threads need no lock and the references stay valid. A null target gives no vectors
        // and so starts no clients.
        std::vector<std::vector<double>> latencies(target ? clients : 0);
        if (with_streams) {
            for (int i = 0; i < streams; ++i)
                asio::co_spawn(asio::make_strand(context), stream(server, until, streamed), asio::detached);
        }
        for (auto& each : latencies)
            asio::co_spawn(asio::make_strand(context), ask(server, request(path), until, each),
                           asio::detached);

        std::atomic<bool> loading = true;
        std::thread sampler([&] {
            while (loading) {
                // Only the sampler touches the peak while the load runs; it is read after the
                // join. Samples are 100 ms apart.
                figures.peak_mb = std::max(figures.peak_mb, anonymous_memory_mb(fresh.pid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        std::vector<std::thread> threads;
        // The coroutines begin only here. run() returns when none has work left, which is soon
        // after `until`, so the joins need no stop signal.
        for (int i = 0; i < 2; ++i) threads.emplace_back([&] { context.run(); });
        for (auto& thread : threads) thread.join();
        loading = false;
        sampler.join();

        std::vector<double> all;
        for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
        std::ranges::sort(all);
        const double seconds = std::chrono::duration<double>(load_time).count();
        if (!all.empty()) {
            figures.requests_per_s = static_cast<double>(all.size()) / seconds;
            // With 1,000 sorted times the median is at index 500 and the 99th percentile at index
            // 990. Both indexes stay below the size for any list that is not empty.
            figures.p50_ms = all[all.size() / 2];
            figures.p99_ms = all[all.size() * 99 / 100];
        }
        // For example, 250,000,000 bytes in 5 s are 50 MB/s. The bytes of the reply heads are
        // counted too.
        figures.streams_mb_per_s = static_cast<double>(streamed.load()) / 1e6 / seconds;
        std::this_thread::sleep_for(std::chrono::seconds(30));
        figures.after_mb = anonymous_memory_mb(fresh.pid());
        return figures;
    }

  private:
    static std::string request(std::string_view path) {
        return fmt::format("GET {} HTTP/1.1\r\nHost: x\r\nCookie: vantor_session={}\r\n\r\n", path,
                           session_id);
    }

    /// "album" names the first album that the browse reply lists.
    static std::string resolve(const Program& program, std::string_view target) {
        if (target != "album") return std::string(target);
        static const http::Client client;
        const auto reply = client.send(http::Request{
            .url = fmt::format("http://127.0.0.1:{}/api/browse", program.port),
            .headers = {{"Cookie", fmt::format("vantor_session={}", session_id)}},
        });
        if (!reply || reply->status != 200) std::abort();
        const auto start = reply->body.find(R"("id":")");
        if (start == std::string::npos) std::abort();
        const auto id_start = start + 6;
        return "/api/album/" + reply->body.substr(id_start, reply->body.find('"', id_start) - id_start);
    }

    /// The length that a head announces; the load's answers all have one.
    static std::size_t content_length(std::string_view head) {
        // Header names may come in either case but the search is exact, so both usual spellings
        // are tried. Both are 16 characters long, which is the offset used to reach the number.
        const auto at = head.find("content-length: ") != std::string_view::npos
                            ? head.find("content-length: ")
                            : head.find("Content-Length: ");
        if (at == std::string_view::npos) std::abort();
        // Twenty characters hold any 64-bit length, and stoull stops at the first one that is not
        // a digit: "4096" and a line break give 4096.
        return static_cast<std::size_t>(std::stoull(std::string(head.substr(at + 16, 20))));
    }

    // One client: it sends a request, reads the whole answer, notes the time and begins again. The
    // request is taken by value so that it lives in the coroutine's frame; `took_ms` is a
    // reference and must outlive the coroutine, which run() ensures by joining its threads.
    static asio::awaitable<void> ask(asio::ip::tcp::endpoint server, std::string request,
                                     std::chrono::steady_clock::time_point until,
                                     std::vector<double>& took_ms) {
        asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
        co_await socket.async_connect(server, asio::use_awaitable);
        std::string buffer;
        // The deadline is checked only between requests, so one that began in time is finished and
        // counted.
        while (std::chrono::steady_clock::now() < until) {
            const auto started = std::chrono::steady_clock::now();
            co_await asio::async_write(socket, asio::buffer(request), asio::use_awaitable);
            // Returns the length of the head with its blank line, but the buffer may hold more, as
            // a read can bring part of the body along.
            const std::size_t head = co_await asio::async_read_until(socket, asio::dynamic_buffer(buffer),
                                                                     "\r\n\r\n", asio::use_awaitable);
            if (!std::string_view(buffer).starts_with("HTTP/1.1 200")) std::abort();
            // With a head of 120 bytes and a length of 1,000 the answer ends at 1,120. If 500
            // bytes are already here, exactly 620 more are read, which leaves the connection at
            // the start of the next answer.
            const std::size_t whole = head + content_length(std::string_view(buffer).substr(0, head));
            if (buffer.size() < whole)
                co_await asio::async_read(socket, asio::dynamic_buffer(buffer),
                                          asio::transfer_exactly(whole - buffer.size()), asio::use_awaitable);
            buffer.erase(0, whole);
            took_ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                    .count());
        }
    }

    // One listener that takes audio as fast as it comes. It only counts the bytes and never looks
    // at the head, and each read overwrites the last. The counter is atomic because two threads
    // run these coroutines.
    static asio::awaitable<void> stream(asio::ip::tcp::endpoint server,
                                        std::chrono::steady_clock::time_point until,
                                        std::atomic<std::uint64_t>& streamed) {
        asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
        co_await socket.async_connect(server, asio::use_awaitable);
        const std::string ask = request("/stream/t1?suffix=flac");
        co_await asio::async_write(socket, asio::buffer(ask), asio::use_awaitable);
        std::array<char, 64 * 1024> buffer{};
        while (std::chrono::steady_clock::now() < until) {
            streamed += co_await socket.async_read_some(asio::buffer(buffer), asio::use_awaitable);
        }
    }
};

/// Browse answers with the whole library, 4 MB, to each of 200 clients at once.
double p99_target_ms(std::string_view target) {
    return target == "/api/browse" ? 3000 : 250;
}

// Without a target there are no latencies to judge, so the streams' own rate becomes the main
// figure: 45 of the 50 MB/s that they can reach. Beside requests the rate is only noted.
void report(benchmark::State& state, const ApiLoad::Figures& figures, const char* target,
            std::string_view label) {
    const bool api = target != nullptr;
    if (api) {
        at_most(state, figures.p99_ms, p99_target_ms(target), fmt::format("ms p99, {}", label));
        beside(state, "requests/s", figures.requests_per_s);
        beside(state, "p50 ms", figures.p50_ms);
    } else {
        at_least(state, figures.streams_mb_per_s, 45, fmt::format("MB/s, {}", label));
    }
    if (state.range(1) != 0 && api) beside(state, "streams MB/s", figures.streams_mb_per_s);
    beside(state, "MB before", figures.before_mb);
    beside(state, "MB at peak", figures.peak_mb);
    beside(state, "MB 30 s after", figures.after_mb);
    // What a burst used goes back once it is over: within a tenth of the memory before it.
    beside(state, "% of before, 30 s after", 100 * figures.after_mb / figures.before_mb);
}

// The first argument of ApiUnderLoad is an index into this. "album" is no path: resolve() turns it
// into that of a real album.
const char* const load_targets[] = {"/api/browse", "/api/search?q=night", "album"};

/// Argument 0: browse, search, album, or 3 for the streams alone; argument 1: beside 50 streams.
void ApiUnderLoad(benchmark::State& state) {
    const auto which = static_cast<std::size_t>(state.range(0));
    const bool api = which < std::size(load_targets);
    const std::string label =
        api ? fmt::format("{} {}", load_targets[which], state.range(1) != 0 ? "beside 50 streams" : "alone")
            : "50 streams alone";
    const char* target = api ? load_targets[which] : nullptr;
    for (auto _ : state) report(state, ApiLoad::run(target, state.range(1) != 0), target, label);
}
// The second argument has to be 1 here: index 3 has no target, so without the streams there would
// be no load.
BENCHMARK(ApiUnderLoad)->Args({3, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ApiUnderLoad)->ArgsProduct({{0, 1, 2}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

/// Listeners, each on a connection of its own, from their first use to the end of the run. Those
/// that play take a converted track at its pace; the others have stopped reading, as a paused
/// browser does, while the music server sends as fast as it can.
class Listeners {
  public:
    static constexpr int count = 200;
    enum Kind { Playing, Paused };

    // Opens the connections one after another on the calling thread, then hands them to a thread
    // that keeps the reads going, and notes how much the program's memory grew for each.
    explicit Listeners(Kind kind) {
        // Starting the program first keeps its own start out of the memory reading below. It also
        // makes the program's static older than the one that holds these listeners, so they go
        // first at exit.
        program();
        home().music.reset();
        // At 40,000 bytes a second the 24 MB last 600 s. At 50 MB/s they would be sent in about
        // half a second, if a paused listener took them.
        home().music.fault(fmt::format(R"({{"path": "/rest/stream", "action": "throttle", "rate": {},
                                          "times": -1, "type": "audio/mpeg", "size": 24000000}})",
                                       kind == Playing ? 40'000 : 50'000'000));
        const double before_mb = anonymous_memory_mb(program().pid());
        const std::string request =
            fmt::format("GET /stream/t1?suffix=flac HTTP/1.1\r\nHost: x\r\nCookie: vantor_session={}\r\n\r\n",
                        session_id);
        for (int i = 0; i < count; ++i) {
            // Held by pointer because a pending read refers to the listener: its address must not
            // change when the vector grows.
            auto& listener = listeners_.emplace_back(std::make_unique<Listener>(context_));
            listener->socket.connect({asio::ip::make_address("127.0.0.1"), program().port});
            asio::write(listener->socket, asio::buffer(request));
            asio::streambuf head;
            asio::read_until(listener->socket, head, "\r\n\r\n");
            if (!std::string_view(static_cast<const char*>(head.data().data()), head.size())
                     .starts_with("HTTP/1.1 200"))
                std::abort();
            // Only queues the first read; its handler runs once the thread below runs the context.
            // A paused listener gets no read after its head, so what is sent to it piles up.
            if (kind == Playing) read(*listener);
        }
        thread_ = std::thread([this] { context_.run(); });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // The growth is divided by the full count, so it is valid only if no playing listener has
        // dropped out. Paused ones start no read and so cannot lower this number.
        if (open_ != count) std::abort();
        added_mb_per_stream = (anonymous_memory_mb(program().pid()) - before_mb) / count;
    }
    // The thread has to end before the members go, since its handlers use the listeners and the
    // counter. Stopping the context drops the pending reads, and the sockets close with their
    // listeners.
    ~Listeners() {
        context_.stop();
        thread_.join();
    }
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    double added_mb_per_stream = 0;

  private:
    struct Listener {
        explicit Listener(asio::io_context& context) : socket(context) {}
        asio::ip::tcp::socket socket;
        std::array<char, 16 * 1024> buffer{};
    };

    // Keeps one read pending at a time: the handler starts the next, so the chain goes on until an
    // error, which includes the end of the stream. The handler runs later from the context, so the
    // calls do not nest.
    void read(Listener& listener) {
        listener.socket.async_read_some(asio::buffer(listener.buffer),
                                        [this, &listener](boost::system::error_code error, std::size_t) {
                                            if (error) {
                                                --open_;
                                                return;
                                            }
                                            read(listener);
                                        });
    }

    // Declared first so that it is destroyed last, after the work guard and the sockets that
    // belong to it.
    asio::io_context context_;
    // Keeps the loop running while no listener reads.
    asio::executor_work_guard<asio::io_context::executor_type> busy_ = asio::make_work_guard(context_);
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::atomic<int> open_ = count;
    std::thread thread_;
};

const Listeners& listeners() {
    static const Listeners started(Listeners::Playing);
    return started;
}

/// Starts the program, and the listeners when the argument `which` counts them; the target of a
/// figure doubles while they stream.
double with_listeners(benchmark::State& state, int which, double target) {
    // Starts the program before the timed loop, so that its start does not count into the first
    // request.
    program();
    if (state.range(which) == 0) return target;
    listeners();
    return 2 * target;
}

const std::vector<std::string> searches = {"night", "kavenlo drift", "label:nova is:fav", "zzqx"};

void Search(benchmark::State& state) {
    // The listener count is the second argument here, as the first picks the query; in the two
    // benchmarks below it is the only one.
    const double target = with_listeners(state, 1, 12);
    // The queries contain spaces and colons, which have to be encoded to stand in a URL.
    const std::string target_path =
        "/api/search?q=" + form_encode(searches.at(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(get(target_path));
    state.SetLabel(searches.at(static_cast<std::size_t>(state.range(0))));
    target_ms(state, target);
}

void NextTrackPage(benchmark::State& state) {
    const double target = with_listeners(state, 0, 3);
    // With an offset of 200 and a limit of 200 this is the second page, tracks 201 to 400 in title
    // order.
    for (auto _ : state) benchmark::DoNotOptimize(get("/api/tracks?sort=title&offset=200&limit=200"));
    target_ms(state, target);
}

void WholeBrowse(benchmark::State& state) {
    const double target = with_listeners(state, 0, 40);
    for (auto _ : state) benchmark::DoNotOptimize(get("/api/browse"));
    target_ms(state, target);
}

// On their own first; the listeners, once started, stream to the end of the run.
BENCHMARK(Search)->ArgsProduct({{0, 1, 2, 3}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(NextTrackPage)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeBrowse)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->ArgsProduct({{0, 1, 2, 3}, {Listeners::count}})->Unit(benchmark::kMillisecond);
BENCHMARK(NextTrackPage)->Arg(Listeners::count)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeBrowse)->Arg(Listeners::count)->Unit(benchmark::kMillisecond);

void MemoryPerStream(benchmark::State& state) {
    // The figure was taken once, when the listeners were opened; the loop only reports it. The
    // argument is not read and only shows in the benchmark's name.
    for (auto _ : state) at_most(state, listeners().added_mb_per_stream, 1, "MB");
}
BENCHMARK(MemoryPerStream)->Arg(Listeners::count)->Iterations(1);

void MemoryPerPausedStream(benchmark::State& state) {
    // The playing listeners are opened first, so that their memory is already in the reading that
    // the paused ones are compared with.
    listeners();
    static const Listeners paused(Listeners::Paused);
    for (auto _ : state) at_most(state, paused.added_mb_per_stream, 1, "MB");
}
BENCHMARK(MemoryPerPausedStream)->Arg(Listeners::count)->Iterations(1);

}  // namespace
}  // namespace vantor::bench
