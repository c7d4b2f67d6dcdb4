/*
 * Finds the cover images beside an album's tracks, and either moves them to the trash or puts a
 * new one in their place. Both operations start from find_cover_folder, which yields images only
 * when the paths name a single folder; with no images they return its note, if any. A replacement
 * is written and flushed under a hidden name first, then the old images of the same stem go to the
 * trash, and a rename comes last. No sentence returned means there is nothing to tell the user.
 */
#include "metadata/folder_cover.hpp"

#include "base/files.hpp"
#include "base/text.hpp"
#include "metadata/hidden_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace vantor {
namespace {

constexpr std::array<std::string_view, 3> cover_stems = {"cover", "folder", "front"};
constexpr std::array<std::string_view, 5> cover_extensions = {"jpg", "jpeg", "png", "webp", "gif"};

// Goes up with each temporary name made, so that concurrent or repeated writes in this process
// don't pick the same one.
std::atomic<std::uint64_t> cover_writes = 0;

// Follows symbolic links: a link to a regular file counts, a dangling one doesn't.
bool is_regular(const Path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Any type not listed, an empty one included, gets "jpg".
std::string_view extension_for(std::string_view mime_type) {
    if (mime_type == "image/png") return "png";
    if (mime_type == "image/gif") return "gif";
    if (mime_type == "image/webp") return "webp";
    return "jpg";
}

// One folder's cover files, or the note that says why there is none to touch.
struct CoverFolder {
    std::vector<Path> covers;
    std::optional<std::string> note;
};

// A note is set only when `covers` is empty, so callers need just one test: no covers, return the
// note.
CoverFolder find_cover_folder(std::span<const std::string> paths) {
    const std::vector<Path> folders = album_folders(paths);
    if (folders.empty()) return {};
    if (folders.size() > 1) return {.note = several_folders_note(folders)};
    return {.covers = folder_cover_names(folders.front())};
}

}  // namespace

std::vector<Path> album_folders(std::span<const std::string> paths) {
    std::vector<Path> folders;
    for (const std::string& path : paths) {
        const Path folder = Path(path).parent_path();
        // Folders are compared as written, without asking the file system: "a/b" and "a/./b" count
        // as two. A bare "song.mp3" has an empty parent and is skipped.
        if (folder.empty() || std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
        folders.push_back(folder);
    }
    return folders;
}

// Names are matched ignoring case, as they are on the Mac's file systems, so that Cover.JPG counts on
// every system.
std::vector<Path> folder_cover_names(const Path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that can't be opened lists as empty instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().native());
    }
    // Directory order is unspecified; sorting makes the choice repeatable where several names
    // differ only in case, with Cover.jpg before cover.jpg.
    std::sort(names.begin(), names.end());
    std::vector<Path> covers;
    for (const std::string_view stem : cover_stems) {
        for (const std::string_view extension : cover_extensions) {
            const std::string wanted = fmt::format("{}.{}", stem, extension);
            for (const std::string& name : names) {
                if (equals_ignoring_ascii_case(name, wanted) && is_regular(folder / name)) {
                    covers.push_back(folder / name);
                }
            }
        }
    }
    return covers;
}

std::optional<std::string> several_folders_note(std::span<const Path> folders) {
    const bool any_cover = std::any_of(folders.begin(), folders.end(), [](const Path& folder) {
        return !folder_cover_names(folder).empty();
    });
    if (!any_cover) return std::nullopt;
    return fmt::format("folder cover art was left alone because this album's tracks are in {} folders",
                       folders.size());
}

std::string join_file_names(std::span<const Path> paths) {
    std::vector<std::string> names;
    for (const Path& path : paths) {
        const Path name = path.filename();
        if (name.empty() || name == "." || name == "..") continue;
        names.push_back(path_text(name));
    }
    return join(names, ", ");
}

std::optional<std::string> remove_folder_cover(std::span<const std::string> paths, Trash& trash) {
    const CoverFolder found = find_cover_folder(paths);
    if (found.covers.empty()) return found.note;

    std::vector<Path> failed;
    std::string last_failure;
    for (const Path& cover : found.covers) {
        // A failure doesn't stop the rest. The sentence names every file that stayed, but gives
        // only the last reason.
        if (auto moved = trash.move_to_trash(cover); !moved) {
            failed.push_back(cover);
            last_failure = moved.error();
        }
    }
    sync_folder(found.covers.front().parent_path());
    if (failed.empty()) return std::nullopt;
    return fmt::format("couldn't move {} to the Trash ({}), so the folder cover may still show",
                       join_file_names(failed), last_failure);
}

std::optional<std::string> replace_folder_cover(std::span<const std::string> paths, const NewCover& cover,
                                                Trash& trash) {
    const CoverFolder found = find_cover_folder(paths);
    if (found.covers.empty()) return found.note;

    const Path& first = found.covers.front();
    // The stem keeps its spelling: Folder.jpeg with a PNG cover becomes Folder.png.
    const Path target = Path(first).replace_extension(extension_for(cover.mime_type));
    // The names were found ignoring case, and are one name where the file system ignores it: Cover.JPG
    // and cover.png are both the cover, and a new Cover.png takes the place of cover.png.
    const auto same_name = [](const Path& a, const Path& b) {
        return equals_ignoring_ascii_case(a.native(), b.native());
    };
    std::vector<Path> candidates;
    for (const Path& path : found.covers) {
        // Images of another stem stay: with cover.jpg and folder.jpg present, only cover.jpg is
        // replaced.
        if (same_name(path.stem(), first.stem())) candidates.push_back(path);
    }
    // Files that hold the target's name go first, while a failure can still call everything off.
    // For a new PNG, cover.jpg and cover.png are taken as cover.png, then cover.jpg.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [&](const Path& path) { return same_name(path, target); });

    const Path folder = target.parent_path();
    const std::string target_name = target.has_filename() ? path_text(target.filename()) : "cover";
    // The temporary file lies in the cover's own folder because a rename can't cross file systems.
    // The counter gives each retry a fresh name.
    auto written = create_hidden_file(folder, [&] {
        return fmt::format(".{}.vantor-cover-{}-{}-{}.tmp", target_name, ::getpid(), cover_writes++,
                           wall_clock_nanos());
    });
    if (!written && written.error() == std::errc::file_exists) {
        return "couldn't write the new folder cover (too many temporary cover file name clashes); the folder "
               "images were left as they were";
    }
    // Flushed before the rename, so that a crash can't leave the cover's name on a file whose data
    // never reached the disk.
    const auto filled = written.and_then([&](const HiddenFile& hidden) {
        return hidden.file.write_all(cover.bytes).and_then([&] { return hidden.file.sync(); });
    });
    if (!filled) {
        if (written) ::unlink(written->path.c_str());
        return fmt::format(
            "couldn't write the new folder cover ({}); the folder images were left as they were",
            describe(filled.error()));
    }
    const Path temporary = written->path;
    // Lets go of the open file only; the staging note stays in `written` until the function
    // returns, by which time the file is renamed or unlinked.
    written->file = File(-1);

    std::vector<Path> moved;
    std::vector<Path> failed;
    std::string last_failure;
    for (const Path& candidate : candidates) {
        auto trashed = trash.move_to_trash(candidate);
        if (trashed) {
            moved.push_back(candidate);
        } else if (moved.empty() && failed.empty()) {
            ::unlink(temporary.c_str());
            // Nothing has moved yet, so giving up here leaves the folder as it was. Once one image
            // is in the trash, later failures are only collected and the new cover still goes in.
            return fmt::format("couldn't move {} to the Trash ({}); the folder images were left as they were",
                               join_file_names(std::span(&candidate, 1)), trashed.error());
        } else {
            failed.push_back(candidate);
            last_failure = trashed.error();
        }
    }

    const std::optional<std::string> still_there =
        failed.empty() ? std::nullopt
                       : std::optional(fmt::format("couldn't move {} to the Trash ({}), so it may still show",
                                                   join_file_names(failed), last_failure));
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Taken before the unlink, which may set errno anew.
        const std::string error = describe(last_error());
        ::unlink(temporary.c_str());
        std::string note =
            fmt::format("couldn't put the new folder cover in place ({}); now in the Trash: {}", error,
                        join_file_names(moved));
        if (still_there) note += "; " + *still_there;
        return note;
    }
    sync_folder(folder);
    return still_there;
}

}  // namespace vantor
