/*
 * Opens decoders through the separately loaded decoding module, handing it the source and both
 * hints.
 */
#include "decoding/decoder.hpp"

namespace vantor {

Result<std::unique_ptr<OpenedDecoder>> OpenedDecoder::open(std::unique_ptr<ByteSource> source,
                                                           const std::optional<std::string>& suffix,
                                                           std::optional<double> stated_secs,
                                                           const Path& module) {
    const auto opened = open_decoding_module(module);
    // The source is owned by this call, so it is destroyed when the module can't be opened.
    if (!opened) return fail("probe audio failed: the decoding module can't be opened ({})", opened.error());
    return (*opened)->open_decoder(std::move(source), suffix, stated_secs);
}

}  // namespace vantor
