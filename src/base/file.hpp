#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace vantor {

using Path = std::filesystem::path;

/// For callers that must tell one failure from another, "not found" above all.
template <class T>
using IoResult = Result<T, std::error_code>;

/// `errno` as an error code.
std::error_code last_error();

/// The system's description and its number: "No such file or directory (os error 2)".
std::string describe(std::error_code error);

/// The permissions of a new file, before the umask.
enum class FileMode : unsigned { Shared = 0666, Private = 0600 };

/// An open file, closed when this goes. Calls go on after signals and short transfers.
class File {
  public:
    static IoResult<File> open_to_read(const Path& path);

    /// Opens a new file for reading and writing; fails when the name is taken.
    static IoResult<File> create_new(const Path& path, FileMode mode = FileMode::Shared);

    /// Takes over an open descriptor.
    explicit File(int descriptor) : descriptor_(descriptor) {}
    File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    File& operator=(File&& other) noexcept;
    ~File();

    [[nodiscard]] IoResult<void> write_all(std::string_view bytes) const;

    /// Fills `buffer` from `offset`; gives fewer bytes only at the end of the file.
    [[nodiscard]] IoResult<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) const;

    [[nodiscard]] IoResult<std::uint64_t> size() const;

    /// Returns once what was written is on stable storage.
    [[nodiscard]] IoResult<void> sync() const;

    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

}  // namespace vantor
