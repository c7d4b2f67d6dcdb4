// The engine's speed: decoding through the whole chain, the render callback's share of a core,
// the wait for the first sample (of the first play after a start too), the gaps at track changes, memory over
// a track's length, and edits of a long queue.

#include "decoding/decoder.hpp"
#include "player/dsp/equalizer.hpp"
#include "player/engine/audio_worker.hpp"
#include "player/engine/background.hpp"
#include "player/queue/play_queue.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/audio_server.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <chrono>
#include <cmath>

namespace vantor {
namespace {

using Clock = std::chrono::steady_clock;

const test::TempHome& home() {
    static const test::TempHome instance;
    return instance;
}

// First of all: only the first play of a process opens the decoding module, and so only a figure
// taken before any other benchmark has decoded says what that costs.
void FirstSampleOfTheFirstPlayAfterAStart(benchmark::State& state);
BENCHMARK(FirstSampleOfTheFirstPlayAfterAStart)->Iterations(6);

/// A FLAC file of `seconds` of 44.1 kHz stereo music-like sound, made once.
Path flac_file(double seconds) {
    const Path path = home() / fmt::format("music/{}.flac", seconds);
    if (!std::filesystem::exists(path)) {
        test::Pcm pcm = test::sine(220, seconds, 44100, 2, 0.3);
        const test::Pcm overtone = test::sine(1870, seconds, 44100, 2, 0.1);
        for (std::size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] += overtone.samples[i];
        test::encode(pcm, path);
    }
    return path;
}

std::shared_ptr<EngineCells> cells_with_eq() {
    auto cells = std::make_shared<EngineCells>();
    EqSettings eq{.preamp_db = -3, .enabled = true};
    for (std::size_t i = 0; i < eq_band_count; ++i) eq.bands_db[i] = (i % 2 == 0 ? 4.0F : -3.0F);
    publish_eq(cells->eq, eq);
    return cells;
}

/// Seconds of audio per second of work: the FLAC decoded, converted, put through the ring buffer
/// and rendered with the equaliser on, as fast as it goes on one thread.
double chain_speed(benchmark::State& state) {
    const Path path = flac_file(30);
    auto cells = cells_with_eq();
    auto paused = std::make_shared<std::atomic<bool>>(false);
    double audio_secs = 0;
    double wall_secs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto decoder = std::move(*OpenedDecoder::open(std::move(*FileSource::open(path)), "flac"));
        auto shared = std::make_shared<OutputShared>(44100, 2);
        Renderer renderer(44100, 2, shared, cells, paused);
        Resampler resampler(44100, 2, 44100, 2);
        std::vector<float> decoded;
        std::vector<float> converted;
        std::vector<float> out(1024);
        std::uint64_t frames = 0;
        for (;;) {
            decoded.clear();
            if (decoder->decode_next(decoded).step != DecodeStep::Samples) break;
            converted.clear();
            resampler.convert(decoded, converted);
            std::span<const float> left = converted;
            while (!left.empty()) {
                left = left.subspan(shared->ring.write(left));
                while (shared->ring.fill() > 0.5F || (left.empty() && shared->ring.fill() > 0)) {
                    renderer.render(out);
                    benchmark::DoNotOptimize(out.data());
                }
            }
            frames += decoded.size() / 2;
        }
        wall_secs += std::chrono::duration<double>(Clock::now() - start).count();
        audio_secs += static_cast<double>(frames) / 44100;
    }
    return audio_secs / wall_secs;
}

void DecodeThroughTheWholeChainWithTheEqualiser(benchmark::State& state) {
    bench::at_least(state, chain_speed(state), 200, "x real time");
}
BENCHMARK(DecodeThroughTheWholeChainWithTheEqualiser)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Decoding and rendering in real time: the share of one core that the whole chain takes.
void PlayingAFlacShareOfACore(benchmark::State& state) {
    bench::at_most(state, 100 / chain_speed(state), 1.5, "% of a core");
}
BENCHMARK(PlayingAFlacShareOfACore)->Unit(benchmark::kMillisecond)->Iterations(3);

void RenderCallbackShareOfACore(benchmark::State& state) {
    const bool varispeed = state.range(0) != 0;
    auto cells = cells_with_eq();
    cells->speed.store(varispeed ? 1.05F : 1.0F);
    auto shared = std::make_shared<OutputShared>(44100, 2);
    Renderer renderer(44100, 2, shared, cells, std::make_shared<std::atomic<bool>>(false));
    const test::Pcm tone = test::sine(440, 1.0, 44100, 2);
    std::vector<float> out(512 * 2);
    double busy = 0;
    std::uint64_t buffers = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        while (shared->ring.free_space() >= 4096) {
            const std::size_t wrote = shared->ring.write(std::span(tone.samples).subspan(at, 4096));
            at = (at + wrote) % (tone.samples.size() - 4096);
        }
        const auto start = Clock::now();
        renderer.render(out);
        busy += std::chrono::duration<double>(Clock::now() - start).count();
        ++buffers;
        benchmark::DoNotOptimize(out.data());
    }
    const double buffer_secs = 512.0 / 44100;
    bench::at_most(state, 100 * busy / (static_cast<double>(buffers) * buffer_secs), 1.5, "% of a core");
}
BENCHMARK(RenderCallbackShareOfACore)->Arg(0)->Arg(1);

/// The worker of the program, stepped by hand on a fake device.
struct Rig {
    std::shared_ptr<test::FakeAudio> device = std::make_shared<test::FakeAudio>();
    WorkerLinks links{
        .commands = std::make_shared<Channel<EngineCommand>>(),
        .events = std::make_shared<Channel<EngineEvent>>(),
        .status = std::make_shared<StatusBoard>(),
        .cells = std::make_shared<EngineCells>(),
        .backend = device,
    };
    AudioWorker worker{links};
};

/// A file of `seconds` of a 440 Hz tone in the music folder, made once: "a.flac", "a.converted.mp3"...
Path tone_file(std::string_view name, double seconds, std::uint32_t rate) {
    const Path path = home() / "music" / fmt::format("{}-{}-{}", seconds, rate, name);
    if (!std::filesystem::exists(path)) test::encode(test::sine(440, seconds, rate, 2, 0.3), path);
    return path;
}

PlaySource served(const test::AudioServer& server, const Path& path, std::string id,
                  std::string_view shape = "") {
    const std::string suffix = path.extension().string().substr(1);
    return PlaySource{
        .track_id = std::move(id), .url = server.url(path.filename().string(), shape), .suffix = suffix};
}

/// Milliseconds from the command to the first sound the fake device gives.
double until_heard(Rig& rig, const EngineCommand& command) {
    const auto start = Clock::now();
    rig.worker.handle(command);
    for (;;) {
        rig.worker.turn();
        for (const float x : rig.device->render(64)) {
            if (x != 0) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
}

/// The time to the first sample, plus the device's latency, which the fake device does not have:
/// a raw FLAC, and an MP3 as a server's converter sends it (chunked, without a length), at 48 kHz
/// where the FLAC is at 44.1, so that a skip between them opens another output.
void FirstSampleFromALoopbackServer(benchmark::State& state) {
    const bool converted = state.range(0) != 0;
    const bool at_skip = state.range(1) != 0;
    const Path raw = tone_file("a.flac", 30, 44100);
    const Path mp3 = tone_file("a.converted.mp3", 30, 48000);
    const test::AudioServer server(raw.parent_path());
    std::vector<double> waits;
    std::uint64_t request = 0;
    for (auto _ : state) {
        Rig rig;
        if (at_skip) {
            const PlaySource before =
                converted ? served(server, raw, "before") : served(server, mp3, "before", "chunked=1");
            until_heard(rig, command::Play{{std::nullopt, before, {}, ++request}});
            rig.device->render(4410);
        }
        const PlaySource source =
            converted ? served(server, mp3, "t", "chunked=1") : served(server, raw, "t");
        waits.push_back(until_heard(rig, command::Play{{std::nullopt, source, {}, ++request}}));
        rig.worker.handle(command::Stop{});
    }
    std::sort(waits.begin(), waits.end());
    bench::at_most(state, waits[waits.size() / 2], 50, "ms");
    wait_for_background_threads(std::chrono::seconds(30));
}
BENCHMARK(FirstSampleFromALoopbackServer)
    ->ArgNames({"converted", "at_skip"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(15);

/// The wait for the first sample of a process's first play, a raw FLAC from a loopback server, which
/// opens the decoding module; beside it the same play once the module is open.
void FirstSampleOfTheFirstPlayAfterAStart(benchmark::State& state) {
    const Path raw = tone_file("a.flac", 30, 44100);
    const test::AudioServer server(raw.parent_path());
    static std::optional<double> first;
    std::vector<double> later;
    std::uint64_t request = 0;
    for (auto _ : state) {
        Rig rig;
        const double wait =
            until_heard(rig, command::Play{{std::nullopt, served(server, raw, "t"), {}, ++request}});
        if (first) later.push_back(wait);
        if (!first) first = wait;
        rig.worker.handle(command::Stop{});
    }
    std::sort(later.begin(), later.end());
    bench::at_most(state, *first, 50, "ms");
    if (!later.empty()) bench::beside(state, "a later play", later[later.size() / 2]);
    wait_for_background_threads(std::chrono::seconds(30));
}

/// The longest silence where one track of a continuous tone joins the next, streamed from the
/// server with the next one prefetched, for each format the server delivers.
void LargestGapAtATrackChange(benchmark::State& state, const std::string& format) {
    const test::Pcm whole = test::sine(440, 4.0, 44100, 2, 0.3);
    const Path first = home() / "joins" / fmt::format("a.{}", format);
    const Path second = home() / "joins" / fmt::format("b.{}", format);
    if (!std::filesystem::exists(second)) {
        test::encode(whole.slice(0, 88200), first);
        test::encode(whole.slice(88200, 88200), second);
    }
    const test::AudioServer server(first.parent_path());
    const std::string_view shape = format == "converted.mp3" ? "chunked=1" : "";
    double largest_ms = 0;
    for (auto _ : state) {
        Rig rig;
        PlaySource a = served(server, first, "a", shape);
        PlaySource b = served(server, second, "b", shape);
        a.duration_secs = b.duration_secs = 2;
        rig.worker.handle(command::Play{{std::nullopt, a, {b}, 1}});
        wait_for_background_threads(std::chrono::seconds(30));
        std::vector<float> heard;
        while (rig.links.status->read().state != PlaybackState::Stopped) {
            rig.worker.turn();
            const auto block = rig.device->render(512);
            heard.insert(heard.end(), block.begin(), block.end());
        }
        // Between the first sound and the last, the longest run of frames below -100 dBFS.
        std::size_t first_loud = 0;
        std::size_t last_loud = 0;
        for (std::size_t f = 0; f < heard.size() / 2; ++f) {
            if (std::max(std::abs(heard[2 * f]), std::abs(heard[2 * f + 1])) < 1e-5F) continue;
            if (first_loud == 0) first_loud = f;
            last_loud = f;
        }
        std::size_t run = 0;
        std::size_t longest = 0;
        for (std::size_t f = first_loud; f <= last_loud; ++f) {
            run = std::max(std::abs(heard[2 * f]), std::abs(heard[2 * f + 1])) < 1e-5F ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        largest_ms = std::max(largest_ms, 1000.0 * static_cast<double>(longest) / 44100);
    }
    bench::at_most(state, largest_ms, 1, "ms");
}
BENCHMARK_CAPTURE(LargestGapAtATrackChange, flac, std::string("flac"))->Iterations(3);
BENCHMARK_CAPTURE(LargestGapAtATrackChange, wav, std::string("wav"))->Iterations(3);
BENCHMARK_CAPTURE(LargestGapAtATrackChange, alac, std::string("alac.m4a"))->Iterations(3);
BENCHMARK_CAPTURE(LargestGapAtATrackChange, mp3, std::string("mp3"))->Iterations(3);
BENCHMARK_CAPTURE(LargestGapAtATrackChange, aac, std::string("m4a"))->Iterations(3);
BENCHMARK_CAPTURE(LargestGapAtATrackChange, converted_mp3, std::string("converted.mp3"))->Iterations(3);

/// The most memory held while a streamed track plays from start to end.
double memory_while_playing(const test::AudioServer& server, const Path& path) {
    Rig rig;
    rig.worker.handle(command::Play{
        {std::nullopt,
         PlaySource{.track_id = "m", .url = server.url(path.filename().string()), .suffix = "flac"},
         {},
         1}});
    double most = 0;
    for (int turn = 0; rig.links.status->read().state != PlaybackState::Stopped; ++turn) {
        rig.worker.turn();
        rig.device->render(16384);
        if (turn % 64 == 0) most = std::max(most, bench::anonymous_memory_mb());
    }
    return most;
}

/// The growth from a 1-minute track to a 15-minute one.
void MemoryDoesNotGrowWithTheTrack(benchmark::State& state) {
    const Path short_track = flac_file(60);
    const Path long_track = flac_file(900);
    const test::AudioServer server(short_track.parent_path());
    double growth = 0;
    for (auto _ : state) {
        const double short_mb = memory_while_playing(server, short_track);
        const double long_mb = memory_while_playing(server, long_track);
        growth = long_mb - short_mb;
    }
    wait_for_background_threads(std::chrono::seconds(60));
    bench::at_most(state, growth, 2, "MB");
}
BENCHMARK(MemoryDoesNotGrowWithTheTrack)->Iterations(1);

PlayQueue long_queue() {
    PlayQueue queue;
    for (int i = 0; i < 20000; ++i) {
        queue.items.push_back(QueueItem{.track_id = std::to_string(i),
                                        .title = "A title of some length",
                                        .artist = "Someone",
                                        .labels = {"Label"}});
    }
    queue.current = 10000;
    queue.shuffle = true;
    queue.reshuffle(7);
    return queue;
}

void EditAQueueOf20000(benchmark::State& state) {
    PlayQueue queue = long_queue();
    const QueueItem added{.track_id = "new", .title = "Added"};
    std::size_t round = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: queue.insert_next({added}); break;
            case 1: queue.append({added}); break;
            case 2:
                queue.move_item(round % 2 == 0 ? 0 : queue.items.size() - 1,
                                round % 2 == 0 ? queue.items.size() - 1 : 0);
                break;
            case 3: queue.remove(queue.items.size() / 3); break;
            case 4: queue.reshuffle(round); break;
            default: queue.advance(); break;
        }
        if (queue.items.size() < 19000 || queue.items.size() > 21000) queue = long_queue();
        ++round;
    }
    bench::target_ms(state, 5);
}
BENCHMARK(EditAQueueOf20000)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor
