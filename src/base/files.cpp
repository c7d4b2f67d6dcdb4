/*
 * Replaces files whole: the bytes go to a staging file beside the target, are synced, and are then
 * renamed over it, so that a reader opening the target finds the old contents or the new. The
 * staging name carries the writer's process id, which the cleanup functions read back to remove
 * only files whose writer has gone. As the system reuses ids, a process's start is also weighed
 * against the file's last write. Whole-file reading, folder creation and backups complete the set.
 */
#include "base/files.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

namespace vantor {
namespace {

/// A sibling of `target`, so that the rename stays on one file system, and unique among all writers.
Path staging_path(const Path& target) {
    // The process id tells processes apart and the atomic count tells threads and successive
    // writes apart: the first write of "a.json" by process 1234 goes to "a.json.1234-0.tmp".
    // `staging_file_writer` and `remove_stale_staging_files_of` parse this form, so all three must
    // change together.
    static std::atomic<std::uint64_t> writes = 0;
    return Path(target) += fmt::format(".{}-{}.tmp", ::getpid(), writes++);
}

bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_running(int pid) {
    // Signal 0 delivers nothing and only checks the target. An error other than ESRCH, such as
    // EPERM for another user's process, still means that it exists.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

using WallTime = std::chrono::system_clock::time_point;

// When the process began, on the wall clock: its start in clock ticks after the boot, and the boot's
// second. None where the system has no such record.
std::optional<WallTime> process_start(int pid) {
    const auto stat = read_file(Path(fmt::format("/proc/{}/stat", pid)));
    const auto boot = read_file(Path("/proc/stat"));
    if (!stat || !boot) return std::nullopt;
    // The command's name, in parentheses, may hold blanks and parentheses of its own.
    const std::size_t name_end = stat->rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    // The start is the 22nd field, the 20th after the name.
    std::string_view fields = std::string_view(*stat).substr(name_end + 1);
    std::optional<std::uint64_t> ticks;
    for (int field = 0; field < 20 && !fields.empty(); ++field) {
        // At the end of the text the search gives `npos`; `min` turns that into removing whatever
        // is left.
        fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
        const std::string_view value = fields.substr(0, fields.find(' '));
        fields.remove_prefix(value.size());
        if (field == 19) ticks = parse_integer<std::uint64_t>(value);
    }
    const std::size_t line = boot->find("\nbtime ");
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    if (!ticks || line == std::string::npos || ticks_per_second <= 0) return std::nullopt;
    // Seven is the length of "\nbtime ", whose newline ties the match to the start of a line.
    const std::string_view rest = std::string_view(*boot).substr(line + 7);
    const auto boot_second = parse_integer<std::int64_t>(rest.substr(0, rest.find('\n')));
    if (!boot_second) return std::nullopt;
    // With a boot at second 1000 and 250 ticks at 100 a second, the start is 1002.5.
    return WallTime(std::chrono::seconds(*boot_second)) +
           std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(
               static_cast<double>(*ticks) / static_cast<double>(ticks_per_second)));
}

std::optional<WallTime> last_written(const Path& file) {
    struct stat status {};
    // `lstat` gives the time of a symbolic link itself, not of what it points to.
    if (::lstat(file.c_str(), &status) != 0) return std::nullopt;
    return WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
}

}  // namespace

// Doubt counts as yes, so a file is kept when either time is unknown. A process started at
// 10:00:05 cannot have written a file last changed at 10:00:00, so its id must have been reused
// and the answer is no.
bool may_be_writing(int pid, const Path& file) {
    if (!is_running(pid)) return false;
    const auto started = process_start(pid);
    const auto written = last_written(file);
    // The boot's time is cut to its second and the start counted in ticks: leave room for both.
    return !started || !written || *started <= *written + std::chrono::seconds(2);
}

std::optional<int> staging_file_writer(std::string_view name) {
    if (!name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view stamp = name.substr(dot + 1);
    const std::size_t dash = stamp.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = stamp.substr(0, dash);
    // Nine digits at most, so that `stoi` cannot overflow an `int` and throw.
    if (!is_digits(pid) || !is_digits(stamp.substr(dash + 1)) || pid.size() > 9) return std::nullopt;
    const int number = std::stoi(std::string(pid));
    // Zero is refused because `kill` takes it as the caller's own process group, which would look
    // like a running writer.
    return number > 0 ? std::optional(number) : std::nullopt;
}

namespace {

/// Whether `entry` is a staging file of `atomic_write` whose writer has gone.
bool is_stale_staging_file(const std::filesystem::directory_entry& entry) {
    const auto writer = staging_file_writer(entry.path().filename().native());
    if (!writer || may_be_writing(*writer, entry.path())) return false;
    std::error_code error;
    return entry.is_regular_file(error) && !error;
}

}  // namespace

void remove_stale_staging_files(const Path& folder) {
    std::error_code error;
    auto entries = std::filesystem::recursive_directory_iterator(folder, error);
    for (const auto end = std::filesystem::recursive_directory_iterator(); !error && entries != end;
         entries.increment(error)) {
        if (!is_stale_staging_file(*entries)) continue;
        // Kept apart from `error`, which ends the walk: a file that cannot be removed must not
        // stop the others from being visited.
        std::error_code ignored;
        std::filesystem::remove(entries->path(), ignored);
    }
}

void remove_stale_staging_files_of(const Path& target) {
    const std::string prefix = target.filename().native() + ".";
    if (prefix == ".") return;
    // A bare file name has an empty parent path, which cannot be opened as a folder.
    const Path folder = target.has_parent_path() ? target.parent_path() : Path(".");
    std::error_code error;
    auto entries = std::filesystem::directory_iterator(folder, error);
    for (const auto end = std::filesystem::directory_iterator(); !error && entries != end;
         entries.increment(error)) {
        // For target "a", the first dot after the prefix in "a.1234-0.tmp" is at 8 = 12 - 4, so it
        // matches; in "a.json.1234-0.tmp" it is at 6, so it does not.
        const std::string name = entries->path().filename().native();
        // "<name>.<process>-<count>.tmp", not the staging file of a longer name.
        const bool of_target = name.starts_with(prefix) && name.find('.', prefix.size()) == name.size() - 4;
        if (!of_target || !is_stale_staging_file(*entries)) continue;
        std::error_code ignored;
        std::filesystem::remove(entries->path(), ignored);
    }
}

IoResult<std::string> read_file(const Path& path) {
    const auto file = File::open_to_read(path);
    if (!file) return fail_with(file.error());

    // The size is only a hint: the file may be growing, or be one that the kernel makes up.
    std::string bytes(file->size().value_or(0) + 1, '\0');
    // Only a buffer left partly unfilled proves the end was reached, hence the one byte beyond the
    // size. A 10-byte file fills 10 of 11 and is done in one pass; a file reporting size 0 starts
    // with 1 byte and grows to 4098.
    for (std::size_t filled = 0;; bytes.resize(2 * filled + 4096)) {
        const auto count = file->read_at(filled, std::span(bytes).subspan(filled));
        if (!count) return fail_with(count.error());
        filled += *count;
        if (filled < bytes.size()) {
            bytes.resize(filled);
            return bytes;
        }
    }
}

Result<void> create_folders(const Path& folder) {
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) return fail_with(describe(error));
    return {};
}

Result<StagedFile> StagedFile::write(const Path& target, std::string_view bytes, FileMode mode) {
    if (!target.has_filename() || target.filename() == "..") return fail("no file name");

    // Made before the file is, so that a failed write or sync leaves the destructor to remove the
    // partial file.
    StagedFile staged(target, staging_path(target));
    const auto written = File::create_new(staged.staged_, mode).and_then([&](const File& file) {
        // The sync must come before any rename; otherwise a power loss could leave the target's
        // name on contents that never reached the disk.
        return file.write_all(bytes).and_then([&] { return file.sync(); });
    });
    if (!written) return fail_with(describe(written.error()));
    return staged;
}

// Empties the other's staging path explicitly, since a moved-from path need not be empty and its
// destructor would then delete the file.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), staged_(std::exchange(other.staged_, {})) {}

StagedFile::~StagedFile() {
    if (!staged_.empty()) ::unlink(staged_.c_str());
}

Result<void> StagedFile::commit() {
    if (::rename(staged_.c_str(), target_.c_str()) != 0) return fail_with(describe(last_error()));
    // The staging name no longer exists, so the destructor has nothing to remove. After a failed
    // rename the path stays set and the file is deleted.
    staged_.clear();
    return {};
}

Result<void> atomic_write(const Path& target, std::string_view bytes, FileMode mode) {
    return StagedFile::write(target, bytes, mode).and_then([](StagedFile staged) { return staged.commit(); });
}

Result<void> save_file(const Path& target, std::string_view bytes, FileMode mode) {
    // The folders come first because the staging file is created in the target's own folder.
    return create_folders(target.parent_path()).and_then([&] { return atomic_write(target, bytes, mode); });
}

void backup_unreadable_file(const Path& path) {
    // The backup is a best effort: a failure goes unreported, and an earlier ".bak" is
    // overwritten.
    std::error_code ignored;
    std::filesystem::copy_file(path, Path(path) += ".bak", std::filesystem::copy_options::overwrite_existing,
                               ignored);
}

std::string path_text(const Path& path) {
    return to_valid_utf8(path.native());
}

}  // namespace vantor
