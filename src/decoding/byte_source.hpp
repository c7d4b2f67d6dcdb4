#pragma once

#include "base/file.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vantor {

/// The bytes of one audio file, as the decoder reads them: a local file, a download in progress or
/// a buffer. Used by one thread at a time.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    /// Fills the start of `buffer`; 0 at the end. May wait for bytes that are on their way.
    [[nodiscard]] virtual Result<std::size_t> read(std::span<char> buffer) = 0;

    /// Moves to `offset` from the start; may wait until the bytes before it have arrived.
    [[nodiscard]] virtual Result<std::uint64_t> seek(std::uint64_t offset) = 0;

    /// The length when it is known now. Never waits.
    virtual std::optional<std::uint64_t> known_size() const = 0;

    /// Every byte is there, so reading anywhere costs no wait.
    virtual bool complete() const = 0;
};

/// A local file.
class FileSource final : public ByteSource {
  public:
    static Result<std::unique_ptr<FileSource>> open(const Path& path);

    Result<std::size_t> read(std::span<char> buffer) override;
    Result<std::uint64_t> seek(std::uint64_t offset) override;
    std::optional<std::uint64_t> known_size() const override { return size_; }
    bool complete() const override { return true; }

  private:
    FileSource(File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

    File file_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

/// Bytes in memory, for the fuzzer and small tests.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    Result<std::size_t> read(std::span<char> buffer) override;
    Result<std::uint64_t> seek(std::uint64_t offset) override;
    std::optional<std::uint64_t> known_size() const override { return bytes_.size(); }
    bool complete() const override { return true; }

  private:
    std::string bytes_;
    std::uint64_t position_ = 0;
};

}  // namespace vantor
