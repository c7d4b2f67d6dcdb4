/*
 * Gives the tag library random access to one open file through a position that the stream keeps
 * itself, with reads and writes at explicit offsets. Inserting and removing are built on
 * move_tail, which shifts the rest of the file in blocks, followed by a truncation when the file
 * gets shorter. Since the library's interface has no way to return an error, each failure goes to
 * keep(), and the caller has to look at error() after the work is done.
 */
#include "metadata/tag_stream.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace vantor {
namespace {

// Bounds the memory for moving a tail, whatever the length of the file.
constexpr std::uint64_t block_bytes = 1 << 16;

}  // namespace

TagStream::TagStream(File file, Path path, bool writable)
    : file_(std::move(file)), path_(std::move(path)), writable_(writable) {}

void TagStream::keep(std::error_code error) {
    // Later failures are often only a result of the first, so the first is the one that stays.
    if (!error_) error_ = error;
}

std::uint64_t TagStream::size() {
    const auto size = file_.size();
    if (!size) keep(size.error());
    // An unknown size counts as 0, which makes reads come back empty while the error is kept.
    return size.value_or(0);
}

TagLib::ByteVector TagStream::readBlock(unsigned long length) {
    if (length == 0 || position_ < 0) return {};
    // A length from a damaged header may be huge: read no further than the end.
    const std::uint64_t here = position_;
    const std::uint64_t end = size();
    // In a file of 100 bytes, a request for 4000 at position 90 reads 10; at or past the end it
    // reads none.
    const std::uint64_t count = here < end ? std::min<std::uint64_t>(length, end - here) : 0;
    TagLib::ByteVector bytes(static_cast<unsigned int>(count), '\0');
    const auto filled = file_.read_at(here, std::span(bytes.data(), bytes.size()));
    if (!filled) {
        keep(filled.error());
        return {};
    }
    bytes.resize(static_cast<unsigned int>(*filled));
    if (here < start_.size()) {
        // Lays the replaced start over what was read. With 50 replacement bytes, a read of 20 at
        // position 40 takes its first 10 from start_ and the rest from the file.
        const std::size_t covered = std::min<std::size_t>(bytes.size(), start_.size() - here);
        std::copy_n(start_.data() + here, covered, bytes.data());
    }
    position_ += static_cast<long>(*filled);
    return bytes;
}

// Writes all the bytes, going on after a short write, or keeps an error. It leaves position_
// alone, which is for the callers to set.
void TagStream::write_at(std::uint64_t offset, std::string_view bytes) {
    if (!writable_) return keep(std::make_error_code(std::errc::bad_file_descriptor));
    while (!bytes.empty()) {
        const auto written =
            ::pwrite(file_.descriptor(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure too, since trying again could loop without
        // end.
        if (written <= 0) return keep(written < 0 ? last_error() : std::make_error_code(std::errc::io_error));
        bytes.remove_prefix(written);
        offset += written;
    }
}

void TagStream::writeBlock(const TagLib::ByteVector& data) {
    if (position_ < 0) return keep(std::make_error_code(std::errc::invalid_seek));
    write_at(position_, std::string_view(data.data(), data.size()));
    // Moves on even when the write failed; only error() tells the two cases apart.
    position_ += data.size();
}

// Only moves bytes: after a move towards the start, the old end of the file is still there until
// the caller truncates it.
void TagStream::move_tail(std::uint64_t from, std::uint64_t to) {
    const std::uint64_t end = size();
    if (from >= end || from == to) return;
    std::string block;
    if (to > from) {
        // Growing: copy from the end backwards, so that no byte is overwritten before it is moved.
        for (std::uint64_t stop = end; stop > from && !error_;) {
            // With from at 1000 and the end at 200000, the blocks start at 134464, 68928, 3392 and
            // 1000, the last one being shorter.
            const std::uint64_t start = stop - std::min(block_bytes, stop - from);
            block.resize(stop - start);
            const auto filled = file_.read_at(start, block);
            if (!filled || *filled != block.size())
                return keep(filled ? std::make_error_code(std::errc::io_error) : filled.error());
            write_at(start + (to - from), block);
            stop = start;
        }
    } else {
        // Shrinking: copying forwards is right here, because each write lands below the bytes
        // still to be read.
        for (std::uint64_t start = from; start < end && !error_; start += block.size()) {
            block.resize(std::min(block_bytes, end - start));
            const auto filled = file_.read_at(start, block);
            if (!filled || *filled != block.size())
                return keep(filled ? std::make_error_code(std::errc::io_error) : filled.error());
            write_at(start - (from - to), block);
        }
    }
}

void TagStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
    const std::uint64_t end = size();
    const std::uint64_t tail = std::min<std::uint64_t>(end, std::uint64_t{start} + replace);
    const std::uint64_t new_tail = std::uint64_t{start} + data.size();
    // The tail has to move before the data is written, or longer data would overwrite it. In a
    // file of 100 bytes, putting 20 in place of 30 at offset 10 moves the tail from 40 to 30 and
    // cuts the file to 90.
    move_tail(tail, new_tail);
    if (new_tail < tail) truncate(static_cast<long>(end - (tail - new_tail)));
    write_at(start, std::string_view(data.data(), data.size()));
    position_ = static_cast<long>(new_tail);
}

void TagStream::removeBlock(unsigned long start, unsigned long length) {
    const std::uint64_t end = size();
    if (start >= end || length == 0) return;
    // A length that reaches past the end removes just what is there.
    const std::uint64_t tail = std::min<std::uint64_t>(end, std::uint64_t{start} + length);
    move_tail(tail, start);
    truncate(static_cast<long>(end - (tail - start)));
}

void TagStream::seek(long offset, Position from) {
    switch (from) {
        case Beginning: position_ = offset; break;
        case Current: position_ += offset; break;
        // A position before the start is accepted here; readBlock then returns nothing and
        // writeBlock keeps an error.
        case End: position_ = static_cast<long>(size()) + offset; break;
    }
}

long TagStream::length() {
    return static_cast<long>(size());
}

void TagStream::truncate(long length) {
    if (!writable_) return keep(std::make_error_code(std::errc::bad_file_descriptor));
    while (::ftruncate(file_.descriptor(), length) != 0) {
        if (errno != EINTR) return keep(last_error());
    }
}

}  // namespace vantor
