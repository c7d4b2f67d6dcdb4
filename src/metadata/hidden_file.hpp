#pragma once

#include "base/file.hpp"
#include "base/function_ref.hpp"
#include "metadata/staging_notes.hpp"

#include <atomic>
#include <cstdint>
#include <string>

// Hidden files beside the ones we replace, so that one rename puts them in place. Internal.

namespace vantor {

struct HiddenFile {
    File file;
    Path path;
    /// Goes with the file: drop it only once the file is gone or in place.
    StagingNote note;
};

/// The sub-second part of the wall clock, which keeps the names of two processes with one id apart.
std::uint64_t wall_clock_nanos();

/// Creates a new file in `folder` under the first of up to 100 names that is free, noted before it
/// is made. Fails with `file_exists` when all were taken.
IoResult<HiddenFile> create_hidden_file(const Path& folder, FunctionRef<std::string()> next_name);

/// Flushes a folder's entries to stable storage, as far as it goes.
void sync_folder(const Path& folder);

}  // namespace vantor
