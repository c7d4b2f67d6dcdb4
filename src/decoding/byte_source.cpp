/*
 * Reads audio bytes from a local file or from memory. Each source keeps its own position, which
 * reads advance and seeks replace.
 */
#include "decoding/byte_source.hpp"

#include <algorithm>
#include <cstring>

namespace vantor {

Result<std::unique_ptr<FileSource>> FileSource::open(const Path& path) {
    auto file = File::open_to_read(path);
    if (!file) return fail("open local file: {}", describe(file.error()));
    const auto size = file->size();
    if (!size) return fail("open local file: {}", describe(size.error()));
    return std::unique_ptr<FileSource>(new FileSource(std::move(*file), *size));
}

Result<std::size_t> FileSource::read(std::span<char> buffer) {
    const auto count = file_.read_at(position_, buffer);
    if (!count) return fail("{}", describe(count.error()));
    // Advances by what was actually read; a failed read leaves the position where it was.
    position_ += *count;
    return *count;
}

Result<std::uint64_t> FileSource::seek(std::uint64_t offset) {
    // Any offset is accepted, even past the end.
    position_ = offset;
    return offset;
}

Result<std::size_t> MemorySource::read(std::span<char> buffer) {
    // The position is compared first, because the unsigned subtraction would wrap when it lies
    // past the end.
    const std::size_t count =
        position_ >= bytes_.size() ? 0 : std::min(buffer.size(), bytes_.size() - position_);
    std::memcpy(buffer.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
}

Result<std::uint64_t> MemorySource::seek(std::uint64_t offset) {
    position_ = offset;
    return offset;
}

}  // namespace vantor
