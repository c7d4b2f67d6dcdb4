#pragma once

#include "player/output/audio_backend.hpp"

#include <mutex>

namespace vantor::test {

/// A sound device that plays only when a test pulls it: `render` runs the stream's callback as the
/// hardware would, so tests need no clock and no sleep. Safe from any thread.
class FakeAudio final : public AudioBackend {
  public:
    FakeAudio();

    std::vector<OutputDevice> output_devices() override;
    Result<std::unique_ptr<AudioStream>> open_stream(const OutputDevice& device, DeviceFormat format,
                                                     std::shared_ptr<RenderSource> source,
                                                     StreamErrorFn on_error) override;

    /// What the device plays next: `frames` frames of the open stream, or nothing when none is open
    /// and started.
    std::vector<float> render(std::size_t frames);

    /// Replaces the devices on offer.
    void set_devices(std::vector<OutputDevice> devices);
    /// The next opens fail with this text (none: they succeed).
    void fail_opens(std::optional<std::string> error);
    /// At its start a stream is asked at once for this many frames (none unless set), as a sound
    /// server asks for its first period; `render` plays them first.
    void set_start_period(std::size_t frames);
    /// What the open stream gave for that period.
    std::vector<float> first_period() const;
    /// Unplugs the device of the open stream.
    void lose_device();

    bool is_open() const;
    DeviceFormat format() const;
    std::string device_name() const;
    int opens() const;
    /// Frames rendered by the open stream.
    std::uint64_t rendered() const;
    /// Of those, the ones the listener has heard: a sound card still holds the last `hold_back`.
    std::uint64_t heard() const;
    void hold_back(std::uint64_t frames);
    /// Streams that a newer one replaced and that are still open: the device calls them on, and
    /// what they give is not heard here.
    std::size_t earlier_streams() const;

    /// A device named `name` that plays 1 to 8 channels at 8 to 192 kHz, its own format 48 kHz stereo.
    static OutputDevice device(std::string name, bool is_default);

  private:
    friend class FakeStream;
    void closed(const void* stream);
    std::uint64_t heard_of(const void* stream) const;

    struct Earlier {
        const void* stream;
        std::shared_ptr<RenderSource> source;
        std::uint32_t channels;
        std::uint64_t rendered;
    };
    void started(const void* stream);

    mutable std::mutex mutex_;
    std::vector<OutputDevice> devices_;
    std::optional<std::string> open_error_;
    const void* stream_ = nullptr;
    std::shared_ptr<RenderSource> source_;
    StreamErrorFn on_error_;
    DeviceFormat format_;
    std::string device_name_;
    int opens_ = 0;
    std::uint64_t rendered_ = 0;
    std::uint64_t held_back_ = 0;
    std::vector<Earlier> earlier_;
    bool started_ = false;
    std::size_t start_period_ = 0;
    std::vector<float> first_period_;
    /// Samples of the first period that `render` has yet to play.
    std::size_t unheard_ = 0;
};

}  // namespace vantor::test
