#pragma once

#include "base/files.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor::test {

/// A fresh folder that is removed, with all in it, when this goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const Path& path() const { return path_; }
    Path operator/(const Path& name) const { return path_ / name; }

  private:
    Path path_;
};

/// A `TempDir` that is `HOME` for as long as it lives.
class TempHome : public TempDir {
  public:
    TempHome();
    ~TempHome();

  private:
    std::optional<std::string> previous_;
};

/// Writes a file, with the folders above it. Throws on failure.
void put_file(const Path& path, std::string_view bytes);

/// A file's bytes, or the empty text when it can't be read.
std::string file_bytes(const Path& path);

/// Which file is at `path`, and when it was last written: the same before and after only when nothing
/// wrote the file or put another in its place. None when it can't be examined.
std::optional<std::pair<std::uint64_t, std::int64_t>> file_stamp(const Path& path);

/// The id of a process that has ended and been reaped, as a writer killed in an earlier run would
/// leave in its files' names. Throws when no process can be started.
int ended_process_id();

/// The sorted names in a folder; none when it does not exist.
std::vector<std::string> file_names(const Path& folder);

}  // namespace vantor::test
