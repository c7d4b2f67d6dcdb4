/*
 * Stands in for the sound hardware: it keeps one current stream with its render source and asks
 * that source for samples when the stream starts and when a test calls render. Opening a stream
 * makes it current, starting it lets render pull from it, and destroying the stream object makes
 * the device drop the source. Replaced streams move to a list of their own until they close. One
 * mutex guards this state, and it is held while sources render, so a source must not call back
 * into the device.
 */
#include "support/player/fake_audio.hpp"

namespace vantor::test {

// The handle that the caller of open_stream owns. It keeps no audio state, only a reference to the
// device, which must outlive it; its address is the key by which the device finds its counts.
class FakeStream final : public AudioStream {
  public:
    explicit FakeStream(FakeAudio& owner) : owner_(owner) {}
    ~FakeStream() override { owner_.closed(this); }
    FakeStream(const FakeStream&) = delete;
    FakeStream& operator=(const FakeStream&) = delete;
    /// What it rendered has been heard, but for what it holds back (none unless set).
    std::uint64_t heard_frames() const override { return owner_.heard_of(this); }
    Result<void> start() override {
        owner_.started(this);
        return {};
    }

  private:
    FakeAudio& owner_;
};

FakeAudio::FakeAudio() : devices_{device("Fake Speakers", true), device("Fake Headphones", false)} {}

OutputDevice FakeAudio::device(std::string name, bool is_default) {
    OutputDevice out{
        .name = std::move(name), .default_format = DeviceFormat{48000, 2}, .is_default = is_default};
    for (std::uint32_t channels = 1; channels <= 8; ++channels)
        out.configs.push_back({channels, 8000, 192000});
    return out;
}

std::vector<OutputDevice> FakeAudio::output_devices() {
    const std::lock_guard lock(mutex_);
    return devices_;
}

Result<std::unique_ptr<AudioStream>> FakeAudio::open_stream(const OutputDevice& device, DeviceFormat format,
                                                            std::shared_ptr<RenderSource> source,
                                                            StreamErrorFn on_error) {
    const std::lock_guard lock(mutex_);
    // Returning before any state changes leaves the current stream as it was. The error stays set,
    // so further opens fail until fail_opens gets an empty optional.
    if (open_error_)
        return fail("open audio stream ({} Hz, {} ch): {}", format.rate, format.channels, *open_error_);
    auto stream = std::make_unique<FakeStream>(*this);
    // A sound server goes on calling the streams it has until they close.
    if (stream_ != nullptr && started_)
        earlier_.push_back({stream_, std::move(source_), format_.channels, rendered_});
    // A stream replaced before its start is not kept among the earlier ones: its source is
    // released below, and starting or closing it later changes nothing here. The start period and
    // the held-back frames are settings of the device and carry over to the new stream.
    stream_ = stream.get();
    rendered_ = 0;
    started_ = false;
    first_period_.clear();
    unheard_ = 0;
    source_ = std::move(source);
    on_error_ = std::move(on_error);
    format_ = format;
    device_name_ = device.name;
    ++opens_;
    return std::unique_ptr<AudioStream>(std::move(stream));
}

void FakeAudio::started(const void* stream) {
    const std::lock_guard lock(mutex_);
    if (stream_ != stream || started_) return;
    started_ = true;
    // With a start period of 480 frames in stereo this takes 960 samples: rendered_ rises by 480
    // frames at once, while unheard_ holds 960 samples for render to play out.
    first_period_.assign(start_period_ * format_.channels, 0.0F);
    if (!first_period_.empty()) source_->render(first_period_);
    rendered_ += start_period_;
    unheard_ = first_period_.size();
}

void FakeAudio::set_start_period(std::size_t frames) {
    const std::lock_guard lock(mutex_);
    start_period_ = frames;
}

std::vector<float> FakeAudio::first_period() const {
    const std::lock_guard lock(mutex_);
    return first_period_;
}

void FakeAudio::closed(const void* stream) {
    const std::lock_guard lock(mutex_);
    std::erase_if(earlier_, [&](const Earlier& earlier) { return earlier.stream == stream; });
    if (stream_ != stream) return;
    // The format, device name and frame count stay readable after the close, until the next open
    // replaces them.
    stream_ = nullptr;
    source_.reset();
    on_error_ = nullptr;
}

std::vector<float> FakeAudio::render(std::size_t frames) {
    const std::lock_guard lock(mutex_);
    // Done before the check below, so replaced streams are still pulled when the current one has
    // closed or not yet started.
    for (Earlier& earlier : earlier_) {
        std::vector<float> unheard(frames * earlier.channels);
        earlier.source->render(unheard);
        earlier.rendered += frames;
    }
    if (!source_ || !started_) return {};
    // The period asked for at the start comes first, as the device plays it.
    std::vector<float> out(frames * format_.channels);
    // With 960 unheard samples, a pull of 256 stereo frames takes 512 of them and leaves 448. The
    // next pull takes those 448 and 64 fresh samples, and adds only these 32 frames to rendered_,
    // since the first period was counted at the start.
    const std::size_t early = std::min(unheard_, out.size());
    std::copy_n(first_period_.end() - static_cast<std::ptrdiff_t>(unheard_), early, out.begin());
    unheard_ -= early;
    const std::size_t fresh = (out.size() - early) / format_.channels;
    source_->render(std::span(out).subspan(early));
    rendered_ += fresh;
    return out;
}

std::uint64_t FakeAudio::rendered() const {
    const std::lock_guard lock(mutex_);
    return rendered_;
}

std::uint64_t FakeAudio::heard() const {
    const std::lock_guard lock(mutex_);
    // The counts are unsigned, so 100 rendered with 300 held back must give 0 instead of wrapping
    // round.
    return rendered_ > held_back_ ? rendered_ - held_back_ : 0;
}

std::uint64_t FakeAudio::heard_of(const void* stream) const {
    const std::lock_guard lock(mutex_);
    std::uint64_t rendered = stream == stream_ ? rendered_ : 0;
    for (const Earlier& earlier : earlier_) {
        if (earlier.stream == stream) rendered = earlier.rendered;
    }
    return rendered > held_back_ ? rendered - held_back_ : 0;
}

std::size_t FakeAudio::earlier_streams() const {
    const std::lock_guard lock(mutex_);
    return earlier_.size();
}

void FakeAudio::hold_back(std::uint64_t frames) {
    const std::lock_guard lock(mutex_);
    held_back_ = frames;
}

void FakeAudio::set_devices(std::vector<OutputDevice> devices) {
    const std::lock_guard lock(mutex_);
    devices_ = std::move(devices);
}

void FakeAudio::fail_opens(std::optional<std::string> error) {
    const std::lock_guard lock(mutex_);
    open_error_ = std::move(error);
}

void FakeAudio::lose_device() {
    StreamErrorFn report;
    {
        const std::lock_guard lock(mutex_);
        // Copied under the lock but called outside it: a handler that calls the device again would
        // otherwise deadlock. After the current stream has closed there is no handler, and nothing
        // is reported.
        report = on_error_;
    }
    if (report) report("the device is no longer available", true);
}

bool FakeAudio::is_open() const {
    const std::lock_guard lock(mutex_);
    // True from the open on, even before the stream starts.
    return source_ != nullptr;
}

DeviceFormat FakeAudio::format() const {
    const std::lock_guard lock(mutex_);
    return format_;
}

std::string FakeAudio::device_name() const {
    const std::lock_guard lock(mutex_);
    return device_name_;
}

int FakeAudio::opens() const {
    const std::lock_guard lock(mutex_);
    return opens_;
}

}  // namespace vantor::test
