/*
 * Gives tests a scratch folder, with or without `HOME` pointing at it, and small helpers for files
 * and process ids. A `TempHome`'s base makes the folder before `HOME` is changed, and its own
 * destructor puts `HOME` back before the base removes the folder. Setup failures throw, while the
 * reading helpers answer with an empty value.
 */
#include "support/temp_home.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace vantor::test {

TempDir::TempDir() {
    // `mkdtemp` writes the real name over the six X's, so `path_` is taken only afterwards.
    std::string pattern = std::filesystem::temp_directory_path() / "vantor-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error(describe(last_error()));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TempHome::TempHome() {
    if (const char* home = std::getenv("HOME")) previous_ = home;
    ::setenv("HOME", path().c_str(), 1);
}

TempHome::~TempHome() {
    if (previous_) {
        ::setenv("HOME", previous_->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

int ended_process_id() {
    const pid_t child = ::fork();
    // `_exit` keeps the child from flushing stdio buffers copied from the parent.
    if (child == 0) ::_exit(0);
    if (child < 0) throw std::runtime_error("fork");
    ::waitpid(child, nullptr, 0);
    return child;
}

void put_file(const Path& path, std::string_view bytes) {
    if (const auto saved = save_file(path, bytes); !saved) throw std::runtime_error(saved.error());
}

std::string file_bytes(const Path& path) {
    return read_file(path).value_or("");
}

std::optional<std::pair<std::uint64_t, std::int64_t>> file_stamp(const Path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // In nanoseconds: 2 s and 5 ns give 2'000'000'005.
    return std::pair<std::uint64_t, std::int64_t>(
        status.st_ino, std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec);
}

std::vector<std::string> file_names(const Path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename());
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace vantor::test
