#pragma once

#include "base/file.hpp"

#include <taglib/tiostream.h>

#include <string>
#include <system_error>

namespace vantor {

/// The tag library's view of one open file, which keeps the first failed read or write. The library
/// itself reports success when its writes fail, so a save counts only when `error()` is clear.
/// Not thread-safe; one per file.
class TagStream final : public TagLib::IOStream {
  public:
    TagStream(File file, Path path, bool writable);

    std::error_code error() const { return error_; }

    /// Reads of the file's first bytes give `bytes` in their place: a mended tag, for a file that
    /// must not be changed. Only for a stream that does not write.
    void read_start_as(std::string bytes) { start_ = std::move(bytes); }
    const std::string& start_read_as() const { return start_; }

    TagLib::FileName name() const override { return path_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override;
    void removeBlock(unsigned long start, unsigned long length) override;
    bool readOnly() const override { return !writable_; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position from) override;
    long tell() const override { return position_; }
    long length() override;
    void truncate(long length) override;

  private:
    void write_at(std::uint64_t offset, std::string_view bytes);
    std::uint64_t size();
    void keep(std::error_code error);
    // Moves the bytes from `from` to the end of the file so that they start at `to`.
    void move_tail(std::uint64_t from, std::uint64_t to);

    File file_;
    Path path_;
    bool writable_;
    long position_ = 0;
    std::error_code error_;
    std::string start_;
};

}  // namespace vantor
