#pragma once

#include "player/engine/audio_worker.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vantor::test {

/// The audio worker without its thread, on a fake device, in a temporary home: a test steps it
/// and pulls the device itself. Waits for the engine's background threads when it goes.
class EngineRig {
  public:
    explicit EngineRig(std::chrono::milliseconds stall_timeout = std::chrono::milliseconds(400));
    ~EngineRig();

    void send(EngineCommand command);
    /// One worker turn, then the events it sent.
    void turn();
    /// Turns until `done` holds; fails the test after ten seconds.
    void turn_until(const std::function<bool()>& done);

    /// Plays until the engine reports an end or stops, or `limit_secs` of output; gives what was heard.
    std::vector<float> play_out(double limit_secs = 30, std::size_t chunk_frames = 512);
    /// Pulls `frames` from the device after a turn.
    std::vector<float> render(std::size_t frames);

    PlaybackStatus status() const { return links.status->read(); }
    /// Events so far, in order; `take_events` forgets them.
    const std::vector<EngineEvent>& events() const { return events_; }
    std::vector<EngineEvent> take_events();
    template <class Event>
    std::vector<Event> events_of() const {
        std::vector<Event> found;
        for (const auto& each : events_) {
            if (const auto* e = std::get_if<Event>(&each)) found.push_back(*e);
        }
        return found;
    }

    /// A source for a local file, as a "file://" URL.
    static PlaySource file_source(const Path& path, std::string track_id, ReplayGain gain = {});

    TempHome home;
    std::shared_ptr<FakeAudio> device = std::make_shared<FakeAudio>();
    WorkerLinks links;
    std::unique_ptr<AudioWorker> worker;

  private:
    void collect();
    std::vector<EngineEvent> events_;
};

/// Whether `heard` is `expected` exactly, followed only by silence.
testing::AssertionResult plays_exactly(const std::vector<float>& heard, const std::vector<float>& expected);

}  // namespace vantor::test
