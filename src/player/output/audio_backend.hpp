#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

/// How much sound a stream asks the sound system to hold ahead of the listener.
inline constexpr double output_latency_secs = 0.075;

struct DeviceFormat {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;

    friend bool operator==(const DeviceFormat&, const DeviceFormat&) = default;
};

/// One channel count that a device plays, over a range of rates.
struct DeviceConfig {
    std::uint32_t channels = 0;
    std::uint32_t min_rate = 0;
    std::uint32_t max_rate = 0;
};

struct OutputDevice {
    std::string name;
    std::vector<DeviceConfig> configs;
    /// The device's own current format, when it can be read.
    std::optional<DeviceFormat> default_format;
    bool is_default = false;
    /// Not a device of its own: the backend's name for whatever the system plays to, when the
    /// system lists no device.
    bool stands_for_system = false;
    /// The system's own name for it, which the backend finds it by when it opens a stream.
    std::string system_id;
};

/// What a stream pulls its samples from, on the device's real-time thread.
class RenderSource {
  public:
    virtual ~RenderSource() = default;
    /// Fills all of `out`: interleaved 32-bit floats.
    virtual void render(std::span<float> out) = 0;
};

/// Runtime failures of a running stream, from any thread. `device_gone` means the stream is dead.
using StreamErrorFn = std::function<void(std::string_view message, bool device_gone)>;

/// An output stream. Dropping it stops the stream; the source is not called after that.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    /// Lets the device call the source. A sound server asks for its first period at once and for
    /// the next only when its own clock comes round, which for an idle one can be a second away:
    /// the first period should already hold sound.
    [[nodiscard]] virtual Result<void> start() = 0;
    /// Frames the listener has heard since the stream started, by the device's own count; it trails
    /// the frames handed to the device by what the device still holds.
    virtual std::uint64_t heard_frames() const = 0;
};

/// The sound system: cubeb in the program, a clocked fake in tests. Used from the worker thread.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    /// The devices that can play, the system's default among them.
    virtual std::vector<OutputDevice> output_devices() = 0;

    /// Builds a stream of interleaved 32-bit floats, not yet started; the error names the failed step.
    virtual Result<std::unique_ptr<AudioStream>> open_stream(const OutputDevice& device, DeviceFormat format,
                                                             std::shared_ptr<RenderSource> source,
                                                             StreamErrorFn on_error) = 0;
};

/// The backend of the machine's sound system. Never fails: without one, opening a stream does.
std::unique_ptr<AudioBackend> make_system_audio_backend();

}  // namespace vantor
