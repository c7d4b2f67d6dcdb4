/*
 * Wraps a POSIX descriptor in an owning object whose calls return errors instead of throwing.
 * Opening, reading, writing and syncing share one loop that retries interrupted calls, and a
 * failure is turned into an error code straight away, while `errno` still belongs to it. Reads
 * name their own offset and leave the descriptor's position alone, while writes advance it.
 */
#include "base/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantor {
namespace {

template <class Call>
auto despite_signals(Call call) {
    auto outcome = call();
    while (outcome < 0 && errno == EINTR) outcome = call();
    return outcome;
}

IoResult<File> open_file(const Path& path, int flags, unsigned mode) {
    // O_CLOEXEC keeps the descriptor from leaking into programs this process executes.
    const int descriptor = despite_signals([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
    if (descriptor < 0) return fail_with(last_error());
    return File(descriptor);
}

}  // namespace

std::error_code last_error() {
    return {errno, std::generic_category()};
}

std::string describe(std::error_code error) {
    return fmt::format("{} (os error {})", error.message(), error.value());
}

IoResult<File> File::open_to_read(const Path& path) {
    return open_file(path, O_RDONLY, 0);
}

IoResult<File> File::create_new(const Path& path, FileMode mode) {
    // O_EXCL makes the check for an existing name and the creation one step, so two writers cannot
    // both succeed.
    return open_file(path, O_RDWR | O_CREAT | O_EXCL, static_cast<unsigned>(mode));
}

File& File::operator=(File&& other) noexcept {
    // The descriptor held before passes to `other`, whose destructor closes it.
    std::swap(descriptor_, other.descriptor_);
    return *this;
}

File::~File() {
    // A negative descriptor marks a file that was moved from and owns nothing.
    if (descriptor_ >= 0) ::close(descriptor_);
}

IoResult<void> File::write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
        const auto written =
            despite_signals([&] { return ::write(descriptor_, bytes.data(), bytes.size()); });
        if (written < 0) return fail_with(last_error());
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(written);
    }
    return {};
}

IoResult<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const auto rest = buffer.subspan(filled);
        const auto count = despite_signals([&] {
            return ::pread(descriptor_, rest.data(), rest.size(), static_cast<off_t>(offset + filled));
        });
        if (count < 0) return fail_with(last_error());
        // Zero bytes means the end of the file, which is a short count and not an error.
        if (count == 0) break;
        filled += count;
    }
    return filled;
}

IoResult<std::uint64_t> File::size() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) return fail_with(last_error());
    return status.st_size;
}

IoResult<void> File::sync() const {
#ifdef F_FULLFSYNC
    const int outcome = despite_signals([&] { return ::fcntl(descriptor_, F_FULLFSYNC); });
#else
    const int outcome = despite_signals([&] { return ::fsync(descriptor_); });
#endif
    if (outcome < 0) return fail_with(last_error());
    return {};
}

}  // namespace vantor
