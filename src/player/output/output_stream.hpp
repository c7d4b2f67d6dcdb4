#pragma once

#include "player/output/audio_backend.hpp"
#include "player/output/renderer.hpp"

namespace vantor {

/// The device a name chooses: the first whose name matches byte for byte, else the default.
const OutputDevice* choose_device(const std::vector<OutputDevice>& devices,
                                  const std::optional<std::string>& name);

/// The wanted format when one of the device's configurations plays it, else the device's own,
/// else the wanted one all the same.
DeviceFormat choose_format(const OutputDevice& device, DeviceFormat wanted);

/// An open output as the worker holds it.
struct OutputStream {
    std::unique_ptr<AudioStream> stream;
    std::shared_ptr<OutputShared> shared;
    DeviceFormat format;
    DeviceFormat requested;
    /// Frames the worker has put into the ring buffer since the stream opened.
    std::uint64_t frames_written = 0;
    /// What the render callback was last told of the ReplayGain.
    GainMarks gains;
    /// Whether the device has been let call it.
    bool started = false;

    RingBuffer& ring() const { return shared->ring; }
    std::uint64_t frames_played() const { return shared->frames_played.load(std::memory_order_acquire); }
    bool device_lost() const { return shared->device_lost.load(std::memory_order_acquire); }
};

/// Opens an output on the named device (the default when absent or unknown) with the render
/// callback of `Renderer`, to be started once its ring holds the first samples. Runtime errors go
/// to standard error.
[[nodiscard]] Result<OutputStream> open_output_stream(AudioBackend& backend,
                                                      const std::optional<std::string>& device,
                                                      DeviceFormat wanted, std::shared_ptr<EngineCells> cells,
                                                      std::shared_ptr<std::atomic<bool>> paused);

}  // namespace vantor
