#pragma once

#include "base/file.hpp"
#include "decoding/module.hpp"
#include "metadata/tag_edit.hpp"

#include <string>

// The proof that a retagged copy is whole, read by the decoding library rather than the tag library
// that wrote it, so that the writer's own misreadings can't hide what it spoiled. Internal to this
// folder. Blocking; safe from any thread.

namespace vantor {

/// Fails, with a clause for the user ("its audio would change"), unless `copy` holds the audio of
/// `original` packet for packet, and every tag field and picture that `edit` does not change reads
/// the same in both. The original's first bytes are read as `original_start` where that is given:
/// its tag as mended for the tag library. Reads both files whole, through the decoding module at
/// `module`, which the first check of a process opens.
[[nodiscard]] Result<void> check_saved_copy(const Path& original, std::string_view original_start,
                                            const Path& copy, const TagEdit& edit,
                                            const Path& module = installed_decoding_module());

}  // namespace vantor
