#pragma once

#include "decoding/decoder.hpp"
#include "decoding/module/reader_state.hpp"

#include <memory>

namespace vantor {

// The module's decoder over the library's reader: its packets and their samples here, its seek in
// library_decoder_seek.cpp.

/// The decoder over the library's reader and decoder of one byte source.
class LibraryDecoder final : public OpenedDecoder {
  public:
    LibraryDecoder(std::unique_ptr<ReaderState> state, TrackFormat format)
        : OpenedDecoder(std::move(format)), in_(std::move(state)) {}

    DecodeOutcome decode_next(std::vector<float>& out) override;
    Result<std::uint64_t> seek(double seconds) override;

  private:
    /// Opens the byte source again from its start, as the first play did.
    Result<void> reopen();
    /// Appends the frames of `frame` that are sound to `out`; holds back those past the record's end.
    void convert(const AVFrame& frame, std::vector<float>& out);

    std::unique_ptr<ReaderState> in_;
};

}  // namespace vantor
