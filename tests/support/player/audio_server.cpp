/*
 * Starts a Python HTTP server as a child process and learns its address from the first line the
 * child prints into a pipe. The constructor blocks until that line is complete or the output ends,
 * so url() works as soon as the object exists.
 */
#include "support/player/audio_server.hpp"

#include "base/url.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace vantor::test {

AudioServer::AudioServer(const Path& folder) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> words = {"python3", VANTOR_TEST_SUPPORT_DIR "/audio_server.py", folder.string()};
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("no fork");
    if (pid_ == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp("python3", argv.data());
        // Reached only when the exec fails; the parent then reads an end of output and an empty
        // address.
        std::_Exit(127);
    }
    ::close(ends[1]);
    char c = 0;
    while (::read(ends[0], &c, 1) == 1 && c != '\n') base_ += c;
    ::close(ends[0]);
    if (!base_.starts_with("http://")) throw std::runtime_error("the audio server did not start");
}

AudioServer::~AudioServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

// The caller leaves out the question mark: "status=404" is appended as "?status=404".
std::string AudioServer::url(std::string_view file, std::string_view query) const {
    std::string url = base_ + "/" + encode_path_segment(file);
    if (!query.empty()) url += fmt::format("?{}", query);
    return url;
}

}  // namespace vantor::test
