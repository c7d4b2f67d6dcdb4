/*
 * Steps the audio worker on the test's own thread: commands and turns go straight into it, and
 * after each one the events waiting on the channel move into a list that the test reads. Sound
 * comes only from pulling the fake device, and a pull through render takes one worker turn first,
 * so worker and device advance in step.
 */
#include "support/player/engine_rig.hpp"

#include "base/url.hpp"
#include "player/engine/background.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vantor::test {

EngineRig::EngineRig(std::chrono::milliseconds stall_timeout)
    : links{
          .commands = std::make_shared<Channel<EngineCommand>>(),
          .events = std::make_shared<Channel<EngineEvent>>(),
          .status = std::make_shared<StatusBoard>(),
          .cells = std::make_shared<EngineCells>(),
          .backend = device,
          .stall_timeout = stall_timeout,
      },
      worker(std::make_unique<AudioWorker>(links)) {}

EngineRig::~EngineRig() {
    // Members are destroyed only after this body, so the worker is gone and the threads are waited
    // for while the temporary home still exists.
    worker.reset();
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(60)));
}

void EngineRig::collect() {
    while (auto event = links.events->try_receive()) events_.push_back(std::move(*event));
}

void EngineRig::send(EngineCommand command) {
    worker->handle(command);
    collect();
}

void EngineRig::turn() {
    worker->turn();
    collect();
}

void EngineRig::turn_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        // On a timeout this returns from turn_until alone; the calling test runs on unless it
        // checks for the fatal failure.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the engine never got there";
        turn();
        std::this_thread::yield();
    }
}

std::vector<float> EngineRig::render(std::size_t frames) {
    turn();
    return device->render(frames);
}

std::vector<float> EngineRig::play_out(double limit_secs, std::size_t chunk_frames) {
    std::vector<float> heard;
    // Events from before this call stay in the list for the test, so the search for an end starts
    // behind them.
    const std::size_t first_event = events_.size();
    const auto ended = [&] {
        for (std::size_t i = first_event; i < events_.size(); ++i) {
            if (std::holds_alternative<event::Ended>(events_[i]) ||
                std::holds_alternative<event::HandoverFailed>(events_[i])) {
                return true;
            }
        }
        return false;
    };
    while (!ended() && status().state != PlaybackState::Stopped) {
        const auto format = device->format();
        // Counted in samples over all channels: 30 seconds at 48000 Hz in stereo are 2,880,000.
        // The check comes before the pull, so the result can pass the limit by up to one block.
        if (heard.size() > limit_secs * format.rate * format.channels) break;
        const std::vector<float> block = render(chunk_frames);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    return heard;
}

std::vector<EngineEvent> EngineRig::take_events() {
    return std::exchange(events_, {});
}

PlaySource EngineRig::file_source(const Path& path, std::string track_id, ReplayGain gain) {
    return PlaySource{.track_id = std::move(track_id),
                      .url = "file://" + percent_encode(path.string(), " \"#%<>?`{}"),
                      .replay_gain = gain};
}

// Compares without tolerance. Expecting {0.5, 0.25}, it accepts {0.5, 0.25, 0, 0}, but {0.5} fails
// as too short and {0.5, 0.25, 0.1} for its added sample.
testing::AssertionResult plays_exactly(const std::vector<float>& heard, const std::vector<float>& expected) {
    if (heard.size() < expected.size()) {
        return testing::AssertionFailure() << "heard " << heard.size() << " samples of " << expected.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (heard[i] != expected[i]) {
            return testing::AssertionFailure()
                   << "sample " << i << " is " << heard[i] << ", not " << expected[i];
        }
    }
    for (std::size_t i = expected.size(); i < heard.size(); ++i) {
        if (heard[i] != 0)
            return testing::AssertionFailure() << "an added sample " << heard[i] << " at " << i;
    }
    return testing::AssertionSuccess();
}

}  // namespace vantor::test
