#pragma once

#include "base/files.hpp"

#include <optional>
#include <string>
#include <string_view>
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

/// The sorted names in a folder; none when it does not exist.
std::vector<std::string> file_names(const Path& folder);

}  // namespace vantor::test
