// The sound system through cubeb: CoreAudio on macOS, PulseAudio (and PipeWire through it) on Linux.

#include "player/output/audio_backend.hpp"
#include "player/output/device_names.hpp"

#include <cubeb/cubeb.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vantor {
namespace {

std::string describe_cubeb(int code) {
    switch (code) {
        case CUBEB_ERROR_INVALID_FORMAT: return "invalid format";
        case CUBEB_ERROR_INVALID_PARAMETER: return "invalid parameter";
        case CUBEB_ERROR_NOT_SUPPORTED: return "not supported";
        case CUBEB_ERROR_DEVICE_UNAVAILABLE: return "device unavailable";
        default: return "error";
    }
}

/// The stream's callbacks reach their source through this, which outlives the cubeb stream.
struct StreamLink {
    std::shared_ptr<RenderSource> source;
    StreamErrorFn on_error;
    std::uint32_t channels = 0;
};

long data_callback(cubeb_stream*, void* user, const void*, void* output, long frames) {
    auto& link = *static_cast<StreamLink*>(user);
    // A short return would end the stream: the source always fills the whole buffer.
    link.source->render({static_cast<float*>(output), static_cast<std::size_t>(frames) * link.channels});
    return frames;
}

void state_callback(cubeb_stream*, void* user, cubeb_state state) {
    if (state == CUBEB_STATE_ERROR)
        static_cast<StreamLink*>(user)->on_error("the device is no longer available", true);
}

class CubebStream final : public AudioStream {
  public:
    CubebStream(std::unique_ptr<StreamLink> link, cubeb_stream* stream)
        : link_(std::move(link)), stream_(stream) {}
    ~CubebStream() override {
        cubeb_stream_stop(stream_);
        cubeb_stream_destroy(stream_);
    }
    CubebStream(const CubebStream&) = delete;
    CubebStream& operator=(const CubebStream&) = delete;

    Result<void> start() override {
        if (const int started = cubeb_stream_start(stream_); started != CUBEB_OK) {
            return fail("start audio stream: {}", describe_cubeb(started));
        }
        return {};
    }

    std::uint64_t heard_frames() const override {
        std::uint64_t position = 0;
        // Without a count, nothing is worth waiting for.
        return cubeb_stream_get_position(stream_, &position) == CUBEB_OK ? position : UINT64_MAX;
    }

  private:
    std::unique_ptr<StreamLink> link_;
    cubeb_stream* stream_;
};

class CubebBackend final : public AudioBackend {
  public:
    CubebBackend() {
        if (cubeb_init(&context_, "vantor", nullptr) != CUBEB_OK) context_ = nullptr;
    }
    ~CubebBackend() override {
        if (context_ != nullptr) cubeb_destroy(context_);
    }
    CubebBackend(const CubebBackend&) = delete;
    CubebBackend& operator=(const CubebBackend&) = delete;

    std::vector<OutputDevice> output_devices() override {
        std::vector<OutputDevice> devices;
        if (context_ == nullptr) return devices;
        cubeb_device_collection collection{};
        if (cubeb_enumerate_devices(context_, CUBEB_DEVICE_TYPE_OUTPUT, &collection) == CUBEB_OK) {
            std::vector<const cubeb_device_info*> usable;
            std::vector<ListedDevice> listed;
            for (std::size_t i = 0; i < collection.count; ++i) {
                const cubeb_device_info& info = collection.device[i];
                if (info.state != CUBEB_DEVICE_STATE_ENABLED || info.max_channels == 0) continue;
                usable.push_back(&info);
                listed.push_back({info.friendly_name != nullptr ? info.friendly_name : "",
                                  info.device_id != nullptr ? info.device_id : ""});
            }
            const std::vector<std::string> names = distinct_device_names(listed);
            for (const cubeb_device_info* found : usable) {
                const cubeb_device_info& info = *found;
                OutputDevice device{
                    .name = names[devices.size()],
                    .default_format = DeviceFormat{info.default_rate, info.max_channels},
                    .is_default = (info.preferred & CUBEB_DEVICE_PREF_MULTIMEDIA) != 0,
                    .id = reinterpret_cast<std::uintptr_t>(info.devid),
                };
                for (std::uint32_t channels = 1; channels <= info.max_channels; ++channels) {
                    device.configs.push_back({channels, info.min_rate, info.max_rate});
                }
                devices.push_back(std::move(device));
            }
            cubeb_device_collection_destroy(context_, &collection);
        }
        // The system's default is always there, as the null device that follows it.
        const bool has_default =
            std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.is_default; });
        if (!has_default)
            devices.push_back(
                {.name = "System default", .is_default = true, .stands_for_system = true, .id = 0});
        return devices;
    }

    Result<std::unique_ptr<AudioStream>> open_stream(const OutputDevice& device, DeviceFormat format,
                                                     std::shared_ptr<RenderSource> source,
                                                     StreamErrorFn on_error) override {
        const auto failure = [&](std::string_view why) {
            return fail("open audio stream ({} Hz, {} ch): {}", format.rate, format.channels, why);
        };
        if (context_ == nullptr) return failure("no sound system");
        cubeb_stream_params params{
            .format = CUBEB_SAMPLE_FLOAT32NE,
            .rate = format.rate,
            .channels = format.channels,
            .layout = CUBEB_LAYOUT_UNDEFINED,
            .prefs = CUBEB_STREAM_PREF_NONE,
        };
        // The sound system's least latency would wake its thread for every few milliseconds of sound;
        // a longer one costs a fraction of that, and a pause, a seek or a change of volume is heard
        // only that much later, which at this length nobody notices.
        std::uint32_t least = 0;
        if (cubeb_get_min_latency(context_, &params, &least) != CUBEB_OK) least = 0;
        const auto latency =
            std::max(least, static_cast<std::uint32_t>(std::lround(output_latency_secs * format.rate)));

        auto link =
            std::make_unique<StreamLink>(StreamLink{std::move(source), std::move(on_error), format.channels});
        cubeb_stream* stream = nullptr;
        const auto id = reinterpret_cast<cubeb_devid>(device.is_default ? 0 : device.id);
        const int opened = cubeb_stream_init(context_, &stream, "vantor", nullptr, nullptr, id, &params,
                                             latency, data_callback, state_callback, link.get());
        if (opened != CUBEB_OK) return failure(describe_cubeb(opened));
        return std::unique_ptr<AudioStream>(std::make_unique<CubebStream>(std::move(link), stream));
    }

  private:
    cubeb* context_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> make_system_audio_backend() {
    return std::make_unique<CubebBackend>();
}

}  // namespace vantor
