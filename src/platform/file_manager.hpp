#pragma once

#include "base/file.hpp"

#include <memory>

namespace vantor {

/// The system's file manager, which shows the user where a file lies.
class FileManager {
  public:
    virtual ~FileManager() = default;

    /// Opens the file's folder with the file selected. Returns at once; what the file manager does
    /// after that is its own affair. Main thread.
    virtual void reveal(const Path& path) = 0;
};

/// The Finder on the Mac; on Linux the desktop's file manager, or the folder opened as a last resort.
std::unique_ptr<FileManager> system_file_manager();

}  // namespace vantor
