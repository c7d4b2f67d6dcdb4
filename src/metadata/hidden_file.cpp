/*
 * Makes uniquely named temporary files with their staging notes, and flushes folders after changes
 * to their entries.
 */
#include "metadata/hidden_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vantor {

std::uint64_t wall_clock_nanos() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    // Always below 1,000,000,000: 12.5 seconds since the epoch gives 500,000,000.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() % 1'000'000'000;
}

IoResult<HiddenFile> create_hidden_file(const Path& folder, FunctionRef<std::string()> next_name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Path path = folder / next_name();
        // The note comes before the file, so the file never exists without one.
        auto note = StagingNote::write(path);
        if (!note) return fail_with(note.error());
        auto file = File::create_new(path);
        if (file) return HiddenFile{std::move(*file), std::move(path), std::move(*note)};
        // Only a taken name is worth another try; any other error would likely meet the next name
        // too.
        if (file.error() != std::errc::file_exists) return fail_with(file.error());
    }
    return fail_with(std::make_error_code(std::errc::file_exists));
}

void sync_folder(const Path& folder) {
    // An empty path means the current directory, which open wouldn't accept as "".
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) static_cast<void>(File(descriptor).sync());
}

}  // namespace vantor
