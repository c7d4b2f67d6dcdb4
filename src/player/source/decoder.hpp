#pragma once

#include "player/source/byte_source.hpp"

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

/// The audio track of one file and its decoder. Only audio containers are opened: the decoding
/// library gets bytes, never a name it could open by itself. Owned by one thread at a time.
class OpenedDecoder {
  public:
    /// Identifies the container (with `suffix` as a hint) and prepares a decoder for its audio track.
    /// Reads only the start of the file, so a download can play while it arrives. `stated_secs` is
    /// the length that the track's record gives; it ends an MP3 that tells neither its encoder's
    /// delay nor its length (as a server's converter makes them), when the stream ends just after it.
    static Result<std::unique_ptr<OpenedDecoder>> open(std::unique_ptr<ByteSource> source,
                                                       const std::optional<std::string>& suffix,
                                                       std::optional<double> stated_secs = std::nullopt);

    ~OpenedDecoder();
    OpenedDecoder(const OpenedDecoder&) = delete;
    OpenedDecoder& operator=(const OpenedDecoder&) = delete;

    /// Appends the next packet's frames to `out`, interleaved 32-bit floats. A corrupt packet is
    /// skipped; only a failure of the bytes themselves or of the decoder ends the track early.
    DecodeOutcome decode_next(std::vector<float>& out);

    /// Moves so that the next frame given is the one at `seconds` (a negative time is the start);
    /// gives its index. Inside the bytes that have arrived it never waits for the rest of a download.
    [[nodiscard]] Result<std::uint64_t> seek(double seconds);

    std::uint32_t sample_rate() const { return sample_rate_; }
    std::uint32_t channels() const { return channels_; }
    std::optional<double> duration_secs() const { return duration_secs_; }
    std::optional<std::uint32_t> bits_per_sample() const { return bits_; }
    /// The suffix of the container that arrived, whatever was asked for: a server may answer a
    /// request for FLAC with the file as it is.
    const std::string& container_suffix() const { return container_suffix_; }

  private:
    struct Internals;

    explicit OpenedDecoder(std::unique_ptr<Internals> internals);
    Result<void> reopen();
    void convert(const void* frame, std::vector<float>& out);

    std::unique_ptr<Internals> in_;
    std::uint32_t sample_rate_ = 0;
    std::uint32_t channels_ = 0;
    std::optional<double> duration_secs_;
    std::optional<std::uint32_t> bits_;
    std::string container_suffix_;
};

}  // namespace vantor
