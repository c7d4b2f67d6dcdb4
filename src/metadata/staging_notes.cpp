#include "metadata/staging_notes.hpp"

#include "base/paths.hpp"
#include "base/text.hpp"
#include "metadata/hidden_file.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vantor {
namespace {

std::atomic<std::uint64_t> notes_written = 0;

// Whether the process that wrote a note may still be at work on its copy.
bool may_be_running(pid_t pid) {
    if (pid == ::getpid()) return true;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::optional<pid_t> writer_of(const Path& note) {
    const std::string name = path_text(note.filename());
    const auto pieces = split_once(name, '-');
    if (!pieces) return std::nullopt;
    const auto number = parse_integer<pid_t>(pieces->first);
    if (!number || *number <= 0) return std::nullopt;
    return number;
}

// Our hidden copies, and nothing else, whatever a note says.
bool is_staged_copy(const Path& path) {
    const std::string name = path_text(path.filename());
    return path.is_absolute() && name.starts_with('.') &&
           (contains(name, ".vantor-tmp-") || (contains(name, ".vantor-cover-") && name.ends_with(".tmp")));
}

std::optional<Path> noted_path(const Path& note) {
    auto file = File::open_to_read(note);
    if (!file) return std::nullopt;
    std::string bytes(4096, '\0');
    const auto filled = file->read_at(0, bytes);
    if (!filled || *filled == 0 || *filled == bytes.size()) return std::nullopt;
    bytes.resize(*filled);
    return Path(bytes);
}

}  // namespace

Path staging_notes_folder() {
    return support_folder() / "staged copies";
}

IoResult<StagingNote> StagingNote::write(const Path& staged) {
    const Path folder = staging_notes_folder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail_with(error);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Path path = folder / fmt::format("{}-{}-{}", ::getpid(), notes_written++, wall_clock_nanos());
        auto file = File::create_new(path, FileMode::Private);
        if (!file && file.error() == std::errc::file_exists) continue;
        if (!file) return fail_with(file.error());
        StagingNote note(path);
        if (auto written = file->write_all(staged.native()).and_then([&] { return file->sync(); });
            !written) {
            return fail_with(written.error());
        }
        sync_folder(folder);
        return note;
    }
    return fail_with(std::make_error_code(std::errc::file_exists));
}

StagingNote& StagingNote::operator=(StagingNote&& other) noexcept {
    if (this != &other) {
        if (!note_.empty()) ::unlink(note_.c_str());
        note_ = std::exchange(other.note_, {});
    }
    return *this;
}

StagingNote::~StagingNote() {
    if (!note_.empty()) ::unlink(note_.c_str());
}

std::vector<Path> remove_abandoned_staged_copies() {
    std::vector<Path> removed;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(staging_notes_folder(), error)) {
        const Path& note = entry.path();
        const std::optional<pid_t> writer = writer_of(note);
        if (!writer || may_be_running(*writer)) continue;
        if (const auto staged = noted_path(note); staged && is_staged_copy(*staged)) {
            struct stat status {};
            if (::lstat(staged->c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                ::unlink(staged->c_str()) == 0) {
                sync_folder(staged->parent_path());
                removed.push_back(*staged);
            }
        }
        ::unlink(note.c_str());
    }
    return removed;
}

}  // namespace vantor
