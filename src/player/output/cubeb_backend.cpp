// The sound system through cubeb: CoreAudio on macOS, PulseAudio (and PipeWire through it) on Linux.

#include "player/output/audio_backend.hpp"
#include "player/output/device_names.hpp"

#include <cubeb/cubeb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <span>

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

/// A connection to the sound system. Each stream holds the one it was made on, which goes only
/// with the last of them.
using Context = std::shared_ptr<cubeb>;

Context connect() {
    cubeb* context = nullptr;
    if (cubeb_init(&context, "vantor", nullptr) != CUBEB_OK) return nullptr;
    return {context, cubeb_destroy};
}

/// The stream's callbacks reach their source through this, which outlives the cubeb stream.
struct StreamLink {
    std::shared_ptr<RenderSource> source;
    StreamErrorFn on_error;
    std::uint32_t channels = 0;
    /// Set when the stream broke: its connection may have gone with the sound server.
    std::shared_ptr<std::atomic<bool>> broken;
};

long data_callback(cubeb_stream*, void* user, const void*, void* output, long frames) {
    auto& link = *static_cast<StreamLink*>(user);
    // A short return would end the stream: the source always fills the whole buffer.
    link.source->render({static_cast<float*>(output), static_cast<std::size_t>(frames) * link.channels});
    return frames;
}

void state_callback(cubeb_stream*, void* user, cubeb_state state) {
    if (state != CUBEB_STATE_ERROR) return;
    auto& link = *static_cast<StreamLink*>(user);
    link.broken->store(true);
    link.on_error("the device is no longer available", true);
}

class CubebStream final : public AudioStream {
  public:
    CubebStream(Context context, std::unique_ptr<StreamLink> link, cubeb_stream* stream)
        : context_(std::move(context)), link_(std::move(link)), stream_(stream) {}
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
    Context context_;
    std::unique_ptr<StreamLink> link_;
    cubeb_stream* stream_;
};

/// The output devices of a connection, for as long as this lives.
class DeviceCollection {
  public:
    explicit DeviceCollection(Context context) : context_(std::move(context)) {
        listed_ = context_ &&
                  cubeb_enumerate_devices(context_.get(), CUBEB_DEVICE_TYPE_OUTPUT, &collection_) == CUBEB_OK;
    }
    ~DeviceCollection() {
        if (listed_) cubeb_device_collection_destroy(context_.get(), &collection_);
    }
    DeviceCollection(const DeviceCollection&) = delete;
    DeviceCollection& operator=(const DeviceCollection&) = delete;

    std::span<const cubeb_device_info> devices() const {
        if (!listed_) return {};
        return {collection_.device, collection_.count};
    }

  private:
    Context context_;
    cubeb_device_collection collection_{};
    bool listed_ = false;
};

class CubebBackend final : public AudioBackend {
  public:
    std::vector<OutputDevice> output_devices() override {
        std::vector<OutputDevice> devices;
        const DeviceCollection collection(context());
        std::vector<const cubeb_device_info*> usable;
        std::vector<ListedDevice> listed;
        for (const cubeb_device_info& info : collection.devices()) {
            if (info.state != CUBEB_DEVICE_STATE_ENABLED || info.max_channels == 0) continue;
            usable.push_back(&info);
            listed.push_back({info.friendly_name != nullptr ? info.friendly_name : "",
                              info.device_id != nullptr ? info.device_id : ""});
        }
        const std::vector<std::string> names = distinct_device_names(listed);
        for (std::size_t i = 0; i < usable.size(); ++i) {
            const cubeb_device_info& info = *usable[i];
            OutputDevice device{
                .name = names[i],
                .default_format = DeviceFormat{info.default_rate, info.max_channels},
                .is_default = (info.preferred & CUBEB_DEVICE_PREF_MULTIMEDIA) != 0,
                .system_id = listed[i].system_name,
            };
            for (std::uint32_t channels = 1; channels <= info.max_channels; ++channels) {
                device.configs.push_back({channels, info.min_rate, info.max_rate});
            }
            devices.push_back(std::move(device));
        }
        // The system's default is always there, as the null device that follows it.
        const bool has_default =
            std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.is_default; });
        if (!has_default)
            devices.push_back({.name = "System default", .is_default = true, .stands_for_system = true});
        return devices;
    }

    Result<std::unique_ptr<AudioStream>> open_stream(const OutputDevice& device, DeviceFormat format,
                                                     std::shared_ptr<RenderSource> source,
                                                     StreamErrorFn on_error) override {
        const auto failure = [&](std::string_view why) {
            return fail("open audio stream ({} Hz, {} ch): {}", format.rate, format.channels, why);
        };
        const Context context = this->context();
        if (!context) return failure("no sound system");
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
        if (cubeb_get_min_latency(context.get(), &params, &least) != CUBEB_OK) least = 0;
        const auto latency =
            std::max(least, static_cast<std::uint32_t>(std::lround(output_latency_secs * format.rate)));

        // A device's handle is good only while the list it came in lives: it is looked up afresh.
        const DeviceCollection collection(device.is_default ? nullptr : context);
        cubeb_devid id = nullptr;
        for (const cubeb_device_info& info : collection.devices()) {
            if (info.device_id != nullptr && info.device_id == device.system_id) id = info.devid;
        }
        if (!device.is_default && id == nullptr)
            return failure(describe_cubeb(CUBEB_ERROR_DEVICE_UNAVAILABLE));

        auto link = std::make_unique<StreamLink>(
            StreamLink{std::move(source), std::move(on_error), format.channels, broken_for(context)});
        cubeb_stream* stream = nullptr;
        const int opened = cubeb_stream_init(context.get(), &stream, "vantor", nullptr, nullptr, id, &params,
                                             latency, data_callback, state_callback, link.get());
        if (opened != CUBEB_OK) {
            // Perhaps the sound server went: the next stream asks on a new connection.
            link->broken->store(true);
            return failure(describe_cubeb(opened));
        }
        return std::unique_ptr<AudioStream>(std::make_unique<CubebStream>(context, std::move(link), stream));
    }

  private:
    /// The connection to use, made anew when the last one broke: one whose sound server went away
    /// must not be asked anything again.
    Context context() {
        const std::lock_guard lock(mutex_);
        if (!context_ || broken_->load()) {
            broken_ = std::make_shared<std::atomic<bool>>(false);
            context_ = connect();
        }
        return context_;
    }

    std::shared_ptr<std::atomic<bool>> broken_for(const Context& context) {
        const std::lock_guard lock(mutex_);
        // A connection replaced in the meantime: its streams' breakage no longer matters.
        return context == context_ ? broken_ : std::make_shared<std::atomic<bool>>(false);
    }

    /// The device list is read on a task of its own as the worker opens a stream.
    std::mutex mutex_;
    Context context_;
    std::shared_ptr<std::atomic<bool>> broken_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

std::unique_ptr<AudioBackend> make_system_audio_backend() {
    return std::make_unique<CubebBackend>();
}

}  // namespace vantor
