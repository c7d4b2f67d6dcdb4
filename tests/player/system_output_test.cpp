// Through cubeb into a PulseAudio null sink of the test's own, recorded from its monitor.

#include "player/dsp/replay_gain.hpp"
#include "player/engine/background.hpp"
#include "player/engine/engine.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/engine_rig.hpp"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace vantor {
namespace {

/// A private sound server with one null sink, "recorded", whose monitor a `parec` writes to a file.
class RecordedSink {
  public:
    // Without rewinds: when a stream catches up after the server has waited for it, PulseAudio would
    // rewrite what the sink had already mixed, which a sound card plays but whose first version the
    // monitor has already passed on, so the recording would lose music that the listener hears. The
    // recorder asks for a short latency so that its file keeps up with the monitor.
    explicit RecordedSink(const test::TempHome& home)
        : runtime_(home / "runtime"), recording_(home / "heard.raw") {
        std::filesystem::create_directories(runtime_);
        ::chmod(runtime_.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        started_ =
            run("pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --log-target=stderr "
                "-L 'module-null-sink sink_name=recorded format=float32le rate=44100 channels=2 norewinds=1' "
                "-L module-native-protocol-unix 2>/dev/null") &&
            run("pactl set-default-sink recorded") &&
            run(fmt::format("parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw "
                            "--latency-msec=20 "
                            "'{}' & echo $! > '{}'",
                            recording_.string(), (home / "parec.pid").string()));
        pid_file_ = home / "parec.pid";
    }

    ~RecordedSink() {
        run(fmt::format("kill $(cat '{}') 2>/dev/null", pid_file_.string()));
        run("pulseaudio --kill 2>/dev/null");
    }
    RecordedSink(const RecordedSink&) = delete;
    RecordedSink& operator=(const RecordedSink&) = delete;

    /// Whether the recorder is running: it writes the monitor's silence from the start.
    bool started() const {
        for (int wait = 0; started_ && wait < 500; ++wait) {
            std::error_code none;
            if (std::filesystem::file_size(recording_, none) > 4096 && !none) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    /// What the recorder wrote, once it has written all that reached it and ended.
    std::vector<float> heard() const {
        // The monitor goes on in silence after the music; a quarter of a second of that behind the
        // music means the last of the music has reached the recorder. On a busy machine the recorder
        // may then take a while to write out what it holds, so it is waited for to end.
        const std::uintmax_t quarter_second = 44100 * 2 * sizeof(float) / 4;
        const std::uintmax_t at_end = recorded_bytes();
        for (int wait = 0; wait < 1000 && recorded_bytes() < at_end + quarter_second; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string pid = test::file_bytes(pid_file_);
        run(fmt::format("kill -INT {} 2>/dev/null", pid));
        for (int wait = 0; wait < 1000 && recorder_runs(std::stoi(pid)); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string bytes = test::file_bytes(recording_);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

  private:
    static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::uintmax_t recorded_bytes() const {
        std::error_code none;
        const std::uintmax_t size = std::filesystem::file_size(recording_, none);
        return none ? 0 : size;
    }

    /// Whether the recorder has yet to end. It is not our child, so an ended one that nobody has
    /// reaped yet counts as ended.
    static bool recorder_runs(int pid) {
        std::ifstream file(fmt::format("/proc/{}/stat", pid));
        const std::string stat(std::istreambuf_iterator<char>(file), {});
        const std::size_t state = stat.rfind(") ");
        return state != std::string::npos && stat.at(state + 2) != 'Z';
    }

    Path runtime_;
    Path recording_;
    Path pid_file_;
    bool started_ = false;
};

struct Silence final : RenderSource {
    void render(std::span<float> out) override { std::fill(out.begin(), out.end(), 0.0F); }
};

TEST(SystemOutput, AfterTheSoundServerWentAwayTheNextStreamOpensOnceItIsBack) {
    const test::TempHome home;
    auto first = std::make_unique<RecordedSink>(home);
    ASSERT_TRUE(first->started());
    const auto backend = make_system_audio_backend();
    const auto open = [&](std::atomic<bool>& gone) {
        const auto devices = backend->output_devices();
        const OutputDevice* chosen = choose_device(devices, std::nullopt);
        EXPECT_NE(chosen, nullptr);
        return backend->open_stream(*chosen, {44100, 2}, std::make_shared<Silence>(),
                                    [&gone](std::string_view, bool device_gone) {
                                        if (device_gone) gone.store(true);
                                    });
    };
    std::atomic<bool> gone{false};
    auto playing = open(gone);
    ASSERT_TRUE(playing);
    ASSERT_TRUE((*playing)->start());

    first.reset();
    for (int wait = 0; wait < 500 && !gone.load(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone.load());
    // While it is away, each try fails as a value; asked again, the old connection would abort.
    std::atomic<bool> unused{false};
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_FALSE(open(unused)) << attempt;

    const RecordedSink second(home);
    ASSERT_TRUE(second.started());
    std::atomic<bool> again{false};
    auto back = open(again);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE((*back)->start());
    playing->reset();
}

TEST(SystemOutput, TheSoundCardGetsTheMusicSampleForSample) {
    const test::TempHome home;
    const RecordedSink sink(home);
    ASSERT_TRUE(sink.started());

    // Never zero, so that every sample shows in the recording however the server pads it; still
    // what 16-bit audio can hold.
    test::Pcm source = test::sine(1000, 1.0, 44100, 2, 0.2);
    for (float& x : source.samples) x += 0.25F;
    const Path path = home / "Müsic files" / "track one.flac";
    test::encode(source, path);
    {
        EngineHandle engine(make_system_audio_backend());
        engine.send(command::Play{{std::nullopt, test::EngineRig::file_source(path, "t"), {}, 1}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool ended = false;
        while (!ended) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            while (auto event = engine.next_event()) {
                ASSERT_FALSE(std::holds_alternative<event::OutputFailed>(*event));
                ended = ended || std::holds_alternative<event::Ended>(*event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // A busy machine may make the server wait for the callback and fill in silence: that delays the
    // music but must not change or lose a sample of it.
    std::vector<float> heard = sink.heard();
    std::erase(heard, 0.0F);
    EXPECT_EQ(heard.size(), source.samples.size());
    const auto [wrong, expected] =
        std::mismatch(heard.begin(), heard.end(), source.samples.begin(), source.samples.end());
    EXPECT_EQ(wrong, heard.end()) << "sample " << (wrong - heard.begin()) << " of " << heard.size();
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
}

/// Where `part` starts in `heard`, sample for sample, at a frame boundary.
std::optional<std::size_t> find_exact(const std::vector<float>& heard, const std::vector<float>& part) {
    for (std::size_t at = 0; at + part.size() <= heard.size(); at += 2) {
        if (std::equal(part.begin(), part.end(), heard.begin() + static_cast<std::ptrdiff_t>(at))) return at;
    }
    return std::nullopt;
}

TEST(SystemOutput, ANewOutputTheGainsAndAFailedNextLoseNothingAndNeverStep) {
    const test::TempHome home;
    const RecordedSink sink(home);
    ASSERT_TRUE(sink.started());

    // Never zero, as above. The first track's rate is not the sink's: the server converts it, and
    // the second, at the sink's, needs an output of its own, which the sink then takes unchanged.
    const auto tone = [](std::uint32_t rate, double seconds) {
        test::Pcm pcm = test::sine(1000, seconds, rate, 2, 0.2);
        for (float& x : pcm.samples) x += 0.25F;
        return pcm;
    };
    const test::Pcm first = tone(48000, 1.0);
    const test::Pcm second = tone(44100, 2.0);
    // Joined behind the second track, then replaced by `moved` as the queue changes under it.
    const test::Pcm joined = test::sine(660, 1.0, 44100, 2, 0.2);
    const test::Pcm moved = tone(44100, 0.5);
    test::encode(first, home / "first.flac");
    test::encode(second, home / "second.flac");
    test::encode(joined, home / "joined.flac");
    test::encode(moved, home / "moved.flac");
    const ReplayGain quieter{.albumGain = -6.0F};
    const float factor = replaygain_gain(1, 0, 0, quieter).factor;
    ASSERT_LT(factor, 0.6F);

    EngineHandle engine(make_system_audio_backend());
    const auto play = [&](const char* name, std::vector<PlaySource> following, std::uint64_t request,
                          ReplayGain gain) {
        engine.send(command::Play{{std::nullopt, test::EngineRig::file_source(home / name, name, gain),
                                   std::move(following), request}});
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ended = false;
    const auto wait_for = [&](const std::function<bool()>& done) {
        while (!done() && !ended) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            while (auto event = engine.next_event()) {
                ASSERT_FALSE(std::holds_alternative<event::OutputFailed>(*event));
                ended = ended || std::holds_alternative<event::HandoverFailed>(*event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    const auto heard_secs = [&](const char* track, double secs) {
        return [&engine, track, secs] {
            const PlaybackStatus now = engine.status();
            return now.track_id == track && now.position_secs >= secs;
        };
    };
    play("first.flac", {}, 1, {});
    wait_for(heard_secs("first.flac", 0.4));
    // A skip to a track that needs another output, with a successor.
    play("second.flac", {test::EngineRig::file_source(home / "joined.flac", "joined.flac")}, 2, quieter);
    wait_for(heard_secs("second.flac", 0.5));
    store_volume(engine.cells(), 0.5F);
    wait_for(heard_secs("second.flac", 0.9));
    store_volume(engine.cells(), 0.0F);
    wait_for(heard_secs("second.flac", 1.1));
    store_volume(engine.cells(), 0.5F);
    wait_for(heard_secs("second.flac", 1.4));
    store_replay_gain(engine.cells(), 0, 0, 0);
    // Half a second from its end, the whole track and its successor's start are in the ring: another
    // entry moves up to follow it, and whose own successor will not open.
    wait_for(heard_secs("second.flac", 1.5));
    engine.send(command::Prefetch{{test::EngineRig::file_source(home / "moved.flac", "moved.flac")}});
    wait_for(heard_secs("moved.flac", 0.0));
    engine.send(command::Prefetch{{test::EngineRig::file_source(home / "gone.flac", "gone")}});
    wait_for([] { return false; });
    ASSERT_TRUE(ended);

    std::vector<float> heard = sink.heard();
    std::erase(heard, 0.0F);
    // The second track from its first sample, at its own gain, with nothing of the first under it.
    const std::size_t exact_frames = 44100 * 4 / 10;
    std::vector<float> opening(second.samples.begin(), second.samples.begin() + 2 * exact_frames);
    for (float& x : opening) x *= factor;
    const auto start = find_exact(heard, opening);
    ASSERT_TRUE(start) << "the second track's opening was not heard as it is";
    // Its end, after the volume and the gain came back, then the entry moved up in the place of the
    // one joined, to the last sample before the failure.
    std::vector<float> ending(second.samples.end() - 2 * 4410, second.samples.end());
    ending.insert(ending.end(), moved.samples.begin(), moved.samples.end());
    for (float& x : ending) x *= 0.5F;
    ASSERT_GE(heard.size(), ending.size());
    EXPECT_TRUE(
        std::equal(ending.begin(), ending.end(), heard.end() - static_cast<std::ptrdiff_t>(ending.size())))
        << "the second track's last 100 ms and the moved entry were not heard as they are";
    // Every change of gain glides: a sine this loud moves by 0.03 a sample at most.
    EXPECT_LT(test::largest_step(
                  std::vector<float>(heard.begin() + static_cast<std::ptrdiff_t>(*start), heard.end()), 2),
              0.035F);
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vantor
