#include "base/random.hpp"
#include "player/engine/background.hpp"
#include "player/engine/engine.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/audio_server.hpp"
#include "support/player/engine_rig.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace vantor {
namespace {

/// Plays the fake device in real time on its own thread, as a sound card would.
class Speaker {
  public:
    explicit Speaker(test::FakeAudio& device)
        : thread_([this, &device] {
              while (!stop_.load()) {
                  device.render(256);
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    ~Speaker() {
        stop_ = true;
        thread_.join();
    }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(EngineThread, AStormOfCommandsStaysConsistent) {
    const test::TempHome home;
    const Path folder = home / "music";
    std::vector<PlaySource> sources;
    for (int i = 0; i < 3; ++i) {
        const Path path = folder / fmt::format("{}.flac", i);
        test::encode(test::sine(300 + 100 * i, 0.6, i == 2 ? 48000 : 44100, 2), path);
        sources.push_back(test::EngineRig::file_source(path, fmt::format("t{}", i)));
    }
    const test::AudioServer server(folder);
    sources.push_back(
        PlaySource{.track_id = "web", .url = server.url("1.flac", "rate=50000"), .suffix = "flac"});

    auto device = std::make_shared<test::FakeAudio>();
    {
        EngineHandle engine(device, std::chrono::milliseconds(300));
        const Speaker speaker(*device);
        Xorshift random(42);
        std::uint64_t request = 0;
        for (int step = 0; step < 400; ++step) {
            const PlaySource& source = sources[random.below(sources.size())];
            switch (random.below(8)) {
                case 0:
                    engine.send(command::Play{{std::nullopt, source, sources[random.below(3)], ++request}});
                    break;
                case 1: engine.send(command::Seek{static_cast<double>(random.below(700)) / 1000}); break;
                case 2: engine.send(command::Pause{}); break;
                case 3: engine.send(command::Resume{}); break;
                case 4: engine.send(command::Stop{}); break;
                case 5: engine.prefetch(random.below(2) == 0 ? std::optional(source) : std::nullopt); break;
                case 6:
                    engine.send(command::SetOutputDevice{
                        random.below(2) == 0 ? std::optional<std::string>("Fake Headphones") : std::nullopt});
                    break;
                default: engine.cells().speed.store(random.below(2) == 0 ? 1.0F : 1.1F); break;
            }
            const PlaybackStatus status = engine.status();
            ASSERT_GE(status.buffer_fill, 0);
            ASSERT_LE(status.buffer_fill, 1);
            while (engine.next_event()) {
            }
            if (step % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Quitting while a download runs.
        engine.send(command::Play{{std::nullopt, sources.back(), std::nullopt, ++request}});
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
    engine.send(command::Play{{std::nullopt, test::EngineRig::file_source(path, "a"), std::nullopt, 3}});

    std::vector<EngineEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.empty() || !std::holds_alternative<event::Ended>(events.back())) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        if (auto event = engine.next_event()) {
            events.push_back(std::move(*event));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_TRUE(std::holds_alternative<event::TrackStarted>(events.front()));
    EXPECT_EQ(std::get<event::Ended>(events.back()).request_id, 3U);
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vantor
