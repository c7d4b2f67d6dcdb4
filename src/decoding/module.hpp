#pragma once

#include "base/file.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

// Everything that calls the decoding library is built into a module of its own, which a process
// opens the first time it decodes: a start that plays nothing then loads and relocates none of
// the library and of the many libraries behind it. This is the table between the two sides.

namespace vantor {

class ByteSource;
class OpenedDecoder;

/// What a retagged copy may change against its original, besides nothing of its audio.
struct CopyAllowance {
    /// The fields the edit rewrites, by plain key: ASCII letters lowered, digits kept, nothing else.
    std::set<std::string> rewritten_keys;
    /// The pictures too, when the edit replaces or removes the cover.
    bool pictures_may_change = false;
};

/// The module's functions. Safe from any thread; each call owns what it is given.
class DecodingModule {
  public:
    virtual ~DecodingModule() = default;

    /// What `OpenedDecoder::open` does, once the module is open.
    virtual Result<std::unique_ptr<OpenedDecoder>> open_decoder(std::unique_ptr<ByteSource> source,
                                                                const std::optional<std::string>& suffix,
                                                                std::optional<double> stated_secs) const = 0;

    /// Fails, with a clause for the user ("its audio would change"), unless `copy` holds the audio
    /// of `original` packet for packet, and every field and picture beyond `allowance` reads the same
    /// in both. Reads both whole.
    virtual Result<void> check_copy(ByteSource& original, ByteSource& copy,
                                    const CopyAllowance& allowance) const = 0;
};

/// Raised whenever the table above changes, so that a module of another build is refused whole.
inline constexpr std::uint32_t decoding_module_version = 1;

/// The one symbol the module exports: its table when it was built with `version`, else null.
using DecodingModuleEntry = const DecodingModule* (*)(std::uint32_t version);
inline constexpr const char* decoding_module_entry = "vantor_decoding_module";

/// Where the running program's module is: beside it, as the build tree and the install lay it out.
/// Empty when the system won't say where the program is.
const Path& installed_decoding_module();

/// The module at `path`, opened on the first call that names it and kept for the life of the
/// process. A module that is missing, broken or of another build fails, on every call, with the
/// loader's reason. Blocks while the module loads; safe from any thread.
[[nodiscard]] Result<const DecodingModule*> open_decoding_module(const Path& path);

}  // namespace vantor
