/*
 * Runs the engine with its real threads against a fake audio device. Commands go in through
 * EngineHandle, a Speaker on a second thread pulls the sound out, and the tests watch the status,
 * the events and the recorded samples. Each test creates its temporary home first and ends by
 * waiting for the background threads, so that home is still there while they finish. Whether the
 * Speaker is declared before or after the engine decides if anything still pulls sound while the
 * engine shuts down.
 */
#include "base/random.hpp"
#include "player/engine/background.hpp"
#include "player/engine/engine.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/audio_server.hpp"
#include "support/player/engine_rig.hpp"

#include <gmock/gmock.h>

#include <mutex>
#include <numeric>
#include <thread>

namespace vantor {
namespace {

/// Plays the fake device in real time on its own thread, as a sound card would, and keeps what it
/// played.
class Speaker {
  public:
    explicit Speaker(test::FakeAudio& device)
        : thread_([this, &device] {
              while (!stop_.load()) {
                  const std::vector<float> played = device.render(256);
                  {
                      // Rendering happens before the lock is taken, so a caller of heard() waits
                      // only for the append and never holds up the device.
                      const std::scoped_lock lock(mutex_);
                      heard_.insert(heard_.end(), played.begin(), played.end());
                  }
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    // The flag has to be set before the join, or the loop would never end. The device is held by
    // reference and must outlive this object.
    ~Speaker() {
        stop_ = true;
        thread_.join();
    }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Returns a copy, since the thread may grow and reallocate the vector as soon as the lock is
    // released.
    std::vector<float> heard() const {
        const std::scoped_lock lock(mutex_);
        return heard_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<float> heard_;
    std::atomic<bool> stop_{false};
    // Declared last, so that the mutex, the buffer and the flag exist before the thread starts to
    // use them.
    std::thread thread_;
};

TEST(EngineThread, AStormOfCommandsStaysConsistent) {
    const test::TempHome home;
    const Path folder = home / "music";
    std::vector<PlaySource> sources;
    for (int i = 0; i < 3; ++i) {
        const Path path = folder / fmt::format("{}.flac", i);
        // The third track has another sample rate, so moving to or from it also changes the
        // format.
        test::encode(test::sine(300 + 100 * i, 0.6, i == 2 ? 48000 : 44100, 2), path);
        sources.push_back(test::EngineRig::file_source(path, fmt::format("t{}", i)));
    }
    const test::AudioServer server(folder);
    sources.push_back(
        PlaySource{.track_id = "web", .url = server.url("1.flac", "rate=50000"), .suffix = "flac"});

    auto device = std::make_shared<test::FakeAudio>();
    {
        EngineHandle engine(device, std::chrono::milliseconds(300));
        // Destroyed before the engine, so the engine shuts down here with nobody rendering.
        const Speaker speaker(*device);
        // The fixed seed repeats the same commands on every run; only their timing against the
        // other threads differs.
        Xorshift random(42);
        std::uint64_t request = 0;
        for (int step = 0; step < 400; ++step) {
            const PlaySource& source = sources[random.below(sources.size())];
            switch (random.below(8)) {
                case 0:
                    // The current track may be any of the four sources, but below(3) keeps the one
                    // after it to the local files.
                    engine.send(command::Play{{std::nullopt, source, {sources[random.below(3)]}, ++request}});
                    break;
                // Positions run from 0 to 0.699 s, so some lie past the end of a 0.6 s track.
                case 1: engine.send(command::Seek{static_cast<double>(random.below(700)) / 1000}); break;
                case 2: engine.send(command::Pause{}); break;
                case 3: engine.send(command::Resume{}); break;
                case 4: engine.send(command::Stop{}); break;
                case 5:
                    // Half of the calls pass an empty list, so having nothing to prefetch is
                    // exercised as well.
                    engine.prefetch(random.below(2) == 0 ? std::vector{source, sources[random.below(3)]}
                                                         : std::vector<PlaySource>{});
                    break;
                case 6:
                    engine.send(command::SetOutputDevice{
                        random.below(2) == 0 ? std::optional<std::string>("Fake Headphones") : std::nullopt});
                    break;
                // The speed is written straight into the shared cell, without passing through the
                // commands.
                default: engine.cells().speed.store(random.below(2) == 0 ? 1.0F : 1.1F); break;
            }
            const PlaybackStatus status = engine.status();
            ASSERT_GE(status.buffer_fill, 0);
            ASSERT_LE(status.buffer_fill, 1);
            while (engine.next_event()) {
            }
            // Twenty-five short rests in 400 steps let the worker catch up now and then; between
            // them the commands pile up.
            if (step % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Quitting while a download runs.
        engine.send(command::Play{{std::nullopt, sources.back(), {}, ++request}});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
    EXPECT_FALSE(device->is_open());
}

TEST(EngineThread, TheWorkerPlaysATrackToItsEnd) {
    const test::TempHome home;
    const Path path = home / "a.flac";
    test::encode(test::sine(440, 0.3), path);
    auto device = std::make_shared<test::FakeAudio>();
    EngineHandle engine(device);
    EXPECT_EQ(engine.status().state, PlaybackState::Stopped);
    const Speaker speaker(*device);
    engine.send(command::Play{{std::nullopt, test::EngineRig::file_source(path, "a"), {}, 3}});

    std::vector<EngineEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Peaks events are left out of the list, so the first one kept must be the start and the last
    // one the end of the track.
    while (events.empty() || !std::holds_alternative<event::Ended>(events.back())) {
        // Checked on every round, so a worker that hangs fails the test instead of blocking it.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        if (auto event = engine.next_event()) {
            // The waveform is read beside the playing, and may come before the track starts.
            if (!std::holds_alternative<event::Peaks>(*event)) events.push_back(std::move(*event));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_TRUE(std::holds_alternative<event::TrackStarted>(events.front()));
    EXPECT_EQ(std::get<event::Ended>(events.back()).request_id, 3U);
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
}

TEST(EngineThread, TheSoundFadesOutWhenTheEngineEndsMidTrack) {
    const test::TempHome home;
    const Path path = home / "a.flac";
    test::encode(test::sine(1000, 5.0), path);
    auto device = std::make_shared<test::FakeAudio>();
    // Declared outside the engine's scope, so that it goes on pulling sound while the engine
    // closes and the fade is recorded.
    const Speaker speaker(*device);
    {
        EngineHandle engine(device);
        engine.send(command::Play{{std::nullopt, test::EngineRig::file_source(path, "a"), {}, 1}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // This is 44100 interleaved samples, or 22050 stereo frames, well short of the 5 s track,
        // so the engine ends in the middle of it.
        while (speaker.heard().size() < 2 * 44100 / 2) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_FALSE(device->is_open());
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
    // The last millisecond of sound before the silence is quiet: a fade of 5 ms ends there, where a
    // cut would leave the sine's full swing of 0.5.
    std::vector<float> heard = speaker.heard();
    while (!heard.empty() && heard.back() == 0) heard.pop_back();
    // 88 samples are 44 stereo frames, about 1 ms at 44.1 kHz. The iterators below reach that far
    // back.
    ASSERT_GT(heard.size(), 2U * 44);
    const float loudest = std::transform_reduce(
        heard.end() - 2 * 44, heard.end(), 0.0F, [](float a, float b) { return std::max(a, b); },
        [](float x) { return std::abs(x); });
    // That millisecond holds almost a whole period of the 1 kHz sine, so its peak is in view. In
    // the last fifth of a linear fade it would be at most about 0.5 / 5 = 0.1.
    EXPECT_LT(loudest, 0.15F);
    // Nor is there a step into it: a 1 kHz sine this loud moves by 0.07 a sample.
    heard.insert(heard.end(), 2, 0.0F);
    // The appended silent frame makes the drop from the last sounding sample count as a step. The
    // sine's own steepest step is 0.5 * 2 * pi * 1000 / 44100 = 0.071.
    EXPECT_LT(test::largest_step(heard, 2), 0.075F);
}

}  // namespace
}  // namespace vantor
