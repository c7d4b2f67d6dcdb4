/*
 * Opens an output in three steps: it picks a device from the backend's list, settles the format,
 * and builds a stream whose source is a `Renderer`. The renderer, the error callback and the
 * returned `OutputStream` meet in one `OutputShared`.
 */
#include "player/output/output_stream.hpp"

#include "base/log.hpp"

#include <algorithm>

namespace vantor {
namespace {

// Lets the backend call a `Renderer` through its own interface. Whoever holds the source also
// keeps the renderer and the state it shares alive.
class RendererSource final : public RenderSource {
  public:
    explicit RendererSource(Renderer renderer) : renderer_(std::move(renderer)) {}
    void render(std::span<float> out) override { renderer_.render(out); }

  private:
    Renderer renderer_;
};

}  // namespace

// The result points into `devices`, so it is good only while that vector lives unchanged. Null
// means that neither the name nor a default was found.
const OutputDevice* choose_device(const std::vector<OutputDevice>& devices,
                                  const std::optional<std::string>& name) {
    if (name) {
        const auto named =
            std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.name == *name; });
        if (named != devices.end()) return &*named;
    }
    const auto fallback =
        std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.is_default; });
    return fallback == devices.end() ? nullptr : &*fallback;
}

// Channels must match exactly and the rate must lie within the range, ends included. Wanting 44100
// Hz in 2 channels from a device that plays 2 channels at 48000 to 96000 Hz fails, and the default
// format is taken.
DeviceFormat choose_format(const OutputDevice& device, DeviceFormat wanted) {
    const bool plays_wanted =
        std::any_of(device.configs.begin(), device.configs.end(), [&](const DeviceConfig& c) {
            return c.channels == wanted.channels && c.min_rate <= wanted.rate && wanted.rate <= c.max_rate;
        });
    if (plays_wanted) return wanted;
    return device.default_format.value_or(wanted);
}

Result<OutputStream> open_output_stream(AudioBackend& backend, const std::optional<std::string>& device,
                                        DeviceFormat wanted, std::shared_ptr<EngineCells> cells,
                                        std::shared_ptr<std::atomic<bool>> paused) {
    const std::vector<OutputDevice> devices = backend.output_devices();
    const OutputDevice* chosen = choose_device(devices, device);
    if (chosen == nullptr) return fail("no audio output device found");
    const DeviceFormat format = choose_format(*chosen, wanted);

    auto shared = std::make_shared<OutputShared>(format.rate, format.channels);
    auto source = std::make_shared<RendererSource>(
        Renderer(format.rate, format.channels, shared, std::move(cells), std::move(paused)));
    // Held weakly, so the callback does not keep the shared state alive; an error that comes after
    // it is gone is only logged.
    StreamErrorFn on_error = [lost = std::weak_ptr(shared)](std::string_view message, bool device_gone) {
        log_line("vantor audio output error", message);
        if (const auto alive = lost.lock(); alive && device_gone) alive->device_lost.store(true);
    };
    auto stream = backend.open_stream(*chosen, format, std::move(source), std::move(on_error));
    // The system listed no device, and what stood in for its default would not open either: with no
    // sound server and no sound card, that says more than the backend's own word for it.
    if (!stream && chosen->stands_for_system) return fail("no audio output device found");
    if (!stream) return fail_with(stream.error());
    // `requested` keeps what was asked for, since `format` may differ from it.
    return OutputStream{
        .stream = std::move(*stream), .shared = std::move(shared), .format = format, .requested = wanted};
}

}  // namespace vantor
