/*
 * Exposes the decoder and the copy check through one DecodingModule object, which a C-named
 * function hands to a caller that asks for the matching version.
 */
#include "decoding/module/audio_decoder.hpp"
#include "decoding/module/copy_check.hpp"

namespace vantor {
namespace {

class LibraryModule final : public DecodingModule {
  public:
    LibraryModule() { quiet_decoding_library(); }

    Result<std::unique_ptr<OpenedDecoder>> open_decoder(std::unique_ptr<ByteSource> source,
                                                        const std::optional<std::string>& suffix,
                                                        std::optional<double> stated_secs) const override {
        return open_audio_decoder(std::move(source), suffix, stated_secs);
    }

    Result<void> check_copy(ByteSource& original, ByteSource& copy,
                            const CopyAllowance& allowance) const override {
        // The qualified name reaches the free function; unqualified, the call would find this
        // method and recurse.
        return vantor::check_copy(original, copy, allowance);
    }
};

}  // namespace
}  // namespace vantor

extern "C" __attribute__((visibility("default"))) const vantor::DecodingModule* vantor_decoding_module(
    std::uint32_t version) {
    if (version != vantor::decoding_module_version) return nullptr;
    // Built once, on the first matching call, which also applies the library's process-wide
    // settings. The caller must not delete it.
    static const vantor::LibraryModule module;
    return &module;
}
