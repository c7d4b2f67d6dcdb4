#pragma once

#include "decoding/decoder.hpp"

// The module's decoder, over the decoding library's reader.

namespace vantor {

/// Settles the library's process-wide settings: no log, and a bound on every allocation.
void quiet_decoding_library();

/// `OpenedDecoder::open`, inside the module.
Result<std::unique_ptr<OpenedDecoder>> open_audio_decoder(std::unique_ptr<ByteSource> source,
                                                          const std::optional<std::string>& suffix,
                                                          std::optional<double> stated_secs);

}  // namespace vantor
