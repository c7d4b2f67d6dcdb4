#pragma once

#include "decoding/byte_source.hpp"
#include "decoding/module.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor {

enum class DecodeStep { Samples, End, Failed };

struct DecodeOutcome {
    DecodeStep step = DecodeStep::End;
    std::string error;
};

/// What a track's file says of its sound.
struct TrackFormat {
    std::uint32_t sample_rate = 0;
    std::uint32_t channels = 0;
    std::optional<double> duration_secs;
    std::optional<std::uint32_t> bits_per_sample;
    /// The suffix of the container that arrived, whatever was asked for: a server may answer a
    /// request for FLAC with the file as it is.
    std::string container_suffix;
};

/// The audio track of one file and its decoder. Only audio containers are opened: the decoding
/// library gets bytes, never a name it could open by itself. Owned by one thread at a time, and
/// moved between threads whole.
class OpenedDecoder {
  public:
    /// Identifies the container (with `suffix` as a hint) and prepares a decoder for its audio track.
    /// Reads only the start of the file, so a download can play while it arrives. `stated_secs` is
    /// the length that the track's record gives; it ends an MP3 that tells neither its encoder's
    /// delay nor its length (as a server's converter makes them), when the stream ends just after it.
    /// The first call of a process opens the decoding module at `module` on the calling thread,
    /// which takes a few milliseconds: never call it on the UI thread. A module that can't be
    /// opened fails the call, as a file that isn't audio does.
    static Result<std::unique_ptr<OpenedDecoder>> open(std::unique_ptr<ByteSource> source,
                                                       const std::optional<std::string>& suffix,
                                                       std::optional<double> stated_secs = std::nullopt,
                                                       const Path& module = installed_decoding_module());

    virtual ~OpenedDecoder() = default;
    OpenedDecoder(const OpenedDecoder&) = delete;
    OpenedDecoder& operator=(const OpenedDecoder&) = delete;

    /// Appends the next packet's frames to `out`, interleaved 32-bit floats. A corrupt packet is
    /// skipped; only a failure of the bytes themselves or of the decoder ends the track early.
    virtual DecodeOutcome decode_next(std::vector<float>& out) = 0;

    /// Moves so that the next frame given is the one at `seconds` (a negative time is the start);
    /// gives its index. Inside the bytes that have arrived it never waits for the rest of a download.
    [[nodiscard]] virtual Result<std::uint64_t> seek(double seconds) = 0;

    std::uint32_t sample_rate() const { return format_.sample_rate; }
    std::uint32_t channels() const { return format_.channels; }
    std::optional<double> duration_secs() const { return format_.duration_secs; }
    std::optional<std::uint32_t> bits_per_sample() const { return format_.bits_per_sample; }
    const std::string& container_suffix() const { return format_.container_suffix; }

  protected:
    explicit OpenedDecoder(TrackFormat format) : format_(std::move(format)) {}

    /// A file that holds more than its header states is as long as the sound it has given.
    void lengthen_to(double secs) {
        if (format_.duration_secs && secs > *format_.duration_secs) format_.duration_secs = secs;
    }

  private:
    TrackFormat format_;
};

}  // namespace vantor
