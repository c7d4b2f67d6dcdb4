#include "metadata/staging_notes.hpp"

#include "base/files.hpp"
#include "base/paths.hpp"
#include "base/text.hpp"
#include "metadata/hidden_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace vantor {
namespace {

std::atomic<std::uint64_t> notes_written = 0;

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

constexpr std::string_view cover_mark = ".vantor-cover-";

// The folder image that a staged cover was to become.
std::optional<Path> cover_target(const Path& staged) {
    const std::string name = path_text(staged.filename());
    const std::size_t mark = name.rfind(cover_mark);
    if (mark == std::string::npos || mark < 2 || !name.ends_with(".tmp")) return std::nullopt;
    return staged.parent_path() / name.substr(1, mark - 1);
}

// A new folder cover is whole and on stable storage before the old images go to the trash, and
// takes their place after; the old images are only ever replaced. A process killed in between left
// the folder with no image of the cover's name but the staged one.
bool folder_lost_its_cover(const Path& target) {
    const std::string stem = path_text(target.stem());
    std::error_code error;
    std::filesystem::directory_iterator entry(target.parent_path(), error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const Path& path = entry->path();
        if (!path_text(path.filename()).starts_with('.') &&
            equals_ignoring_ascii_case(path_text(path.stem()), stem)) {
            return false;
        }
    }
    return !error;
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
        // The writer may still be at work on its copy, unless its id now names a later process.
        if (!writer || may_be_writing(*writer, note)) continue;
        if (const auto staged = noted_path(note); staged && is_staged_copy(*staged)) {
            struct stat status {};
            const bool present = ::lstat(staged->c_str(), &status) == 0 && S_ISREG(status.st_mode);
            const std::optional<Path> cover = present ? cover_target(*staged) : std::nullopt;
            // The new cover then takes the place of the old ones, rather than going too.
            if (cover && folder_lost_its_cover(*cover) && ::rename(staged->c_str(), cover->c_str()) == 0) {
                sync_folder(staged->parent_path());
            } else if (present && ::unlink(staged->c_str()) == 0) {
                sync_folder(staged->parent_path());
                removed.push_back(*staged);
            }
        }
        ::unlink(note.c_str());
    }
    return removed;
}

}  // namespace vantor
