#pragma once

#include "base/files.hpp"

#include <sys/types.h>

#include <string>

namespace vantor::test {

/// The files of `folder` over loopback HTTP, from a child process stopped when this goes. A query
/// makes a response slow or broken: "?rate=40000", "?chunked=1", "?stall_after=20000",
/// "?cut_after=20000", "?status=404".
class AudioServer {
  public:
    explicit AudioServer(const Path& folder);
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    /// The URL of a file in the folder, with the query that shapes its response.
    std::string url(std::string_view file, std::string_view query = "") const;

  private:
    pid_t pid_ = -1;
    std::string base_;
};

}  // namespace vantor::test
