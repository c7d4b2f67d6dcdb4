/*
 * Saves an edit to a group of audio files by way of retagged copies, so that a failure while
 * preparing leaves each file as it was. write_tags first has stage() build, save, check and flush
 * a hidden copy beside each file, and only when all are ready does it rename them over the files
 * one by one. Each copy belongs to a StagedCopy, which deletes it on every early return unless it
 * was committed. The renames are not one transaction: if one fails, those before it stay, and the
 * message says how many. Folders are synced after the renames, and the folder's cover is changed
 * last.
 */
#include "metadata/tag_writer.hpp"

#include "base/files.hpp"
#include "base/text.hpp"
#include "metadata/audio_file.hpp"
#include "metadata/folder_cover.hpp"
#include "metadata/hidden_file.hpp"
#include "metadata/mp4_atoms.hpp"
#include "metadata/saved_copy_check.hpp"
#include "metadata/tag_changes.hpp"
#include "metadata/tag_fields.hpp"
#include "metadata/tag_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace vantor {
namespace {

// Makes the names of copies differ within this process; the process id and the clock in the name
// set them apart from those of other runs.
std::atomic<std::uint64_t> staged_copies = 0;

// A retagged copy beside the file it replaces. Removed again unless it was put in place.
struct StagedCopy {
    // Lies in the same folder as `final`, and so normally on the same file system, which rename()
    // needs.
    Path staged;
    Path final;
    // The path as the caller gave it, for messages; `final` has its links resolved.
    std::string source;
    // Held as long as the copy. The destructor's body runs before members are destroyed, so the
    // file is unlinked while the note still exists.
    StagingNote note;
    bool committed = false;

    StagedCopy(Path staged, Path final, std::string source, StagingNote note)
        : staged(std::move(staged)),
          final(std::move(final)),
          source(std::move(source)),
          note(std::move(note)) {}
    // Two owners of one path would let the first to go delete the file under the other, so the
    // object is passed about by unique_ptr.
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;
    ~StagedCopy() {
        if (!committed) ::unlink(staged.c_str());
    }
};

bool is_edit_empty(const TagEdit& edit) {
    return edit == TagEdit{};
}

// The owner, the group and the extended attributes (access lists among them) go over to the copy
// where the system lets us, so that whoever could read the file before still can. The mode comes
// last, since a change of owner may clear some of its bits.
void carry_over_attributes(int from, int to, const struct stat& status) {
    // An ordinary user often can't give a file to another owner, so a refusal here doesn't stop
    // the save.
    static_cast<void>(::fchown(to, status.st_uid, status.st_gid));
#ifdef __APPLE__
    // The macOS calls take an extra position and options; these three wrappers let the code below
    // serve both systems.
    const auto list = [&](char* names, std::size_t size) { return ::flistxattr(from, names, size, 0); };
    const auto get = [&](const char* name, void* value, std::size_t size) {
        return ::fgetxattr(from, name, value, size, 0, 0);
    };
    const auto set = [&](const char* name, const void* value, std::size_t size) {
        return ::fsetxattr(to, name, value, size, 0, 0);
    };
#else
    const auto list = [&](char* names, std::size_t size) { return ::flistxattr(from, names, size); };
    const auto get = [&](const char* name, void* value, std::size_t size) {
        return ::fgetxattr(from, name, value, size);
    };
    const auto set = [&](const char* name, const void* value, std::size_t size) {
        return ::fsetxattr(to, name, value, size, 0);
    };
#endif
    // Asked with no buffer, the call returns the size needed. The names then come back in one run,
    // each ended by a zero byte, which is why the split can give an empty piece.
    const ssize_t names_size = list(nullptr, 0);
    if (names_size > 0) {
        std::string names(names_size, '\0');
        const ssize_t filled = list(names.data(), names.size());
        names.resize(filled > 0 ? filled : 0);
        for (const std::string_view name : split(names, '\0')) {
            if (name.empty()) continue;
            const std::string key(name);
            const ssize_t value_size = get(key.c_str(), nullptr, 0);
            // An attribute that can't be read is skipped, and the others are still copied.
            if (value_size < 0) continue;
            std::string value(value_size, '\0');
            const ssize_t read = get(key.c_str(), value.data(), value.size());
            if (read >= 0) static_cast<void>(set(key.c_str(), value.data(), read));
        }
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type, which fchmod
    // doesn't take.
    while (::fchmod(to, status.st_mode & 07777) != 0 && errno == EINTR) {
    }
}

IoResult<void> copy_bytes(const File& from, const File& to) {
    std::array<char, 8192> block{};
    for (std::uint64_t offset = 0;;) {
        const auto count = from.read_at(offset, block);
        if (!count) return fail_with(count.error());
        // A read of zero bytes is the end of the file, and the only way out with success.
        if (*count == 0) return {};
        if (auto written = to.write_all(std::string_view(block.data(), *count)); !written) return written;
        offset += *count;
    }
}

std::optional<Path> canonical_path(const std::string& path, std::error_code& error) {
    // Given no buffer, realpath() allocates the result with malloc, so it has to be released with
    // free().
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        error = last_error();
        return std::nullopt;
    }
    return Path(resolved.get());
}

// The returned function refers to `file`, which must outlive it. A failed read looks like the end
// of the file: fewer bytes than asked for, or none.
ReadBytes reader_of(const File& file) {
    return [&file](std::uint64_t offset, std::size_t length) {
        std::string bytes(length, '\0');
        bytes.resize(file.read_at(offset, bytes).value_or(0));
        return bytes;
    };
}

// Writes the size of an atom that runs to the end of the file into its header.
Result<void> state_atom_size(const File& file, std::uint64_t offset, std::uint64_t file_size) {
    const std::uint64_t size = file_size - offset;
    // The header's size field has 32 bits, so a larger atom can't be stated in it.
    if (size > 0xffffffffU)
        return fail("its last MP4 atom has no stated size and is too long to give it one");
    // Big-endian, as MP4 wants it: an atom at 1000 in a file of 5000 has size 4000, written as 00
    // 00 0f a0.
    const std::array<char, 4> bytes = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                                       static_cast<char>(size >> 8), static_cast<char>(size)};
    if (::pwrite(file.descriptor(), bytes.data(), bytes.size(), static_cast<off_t>(offset)) != 4) {
        return fail_with(staging_copy_error(last_error()));
    }
    return {};
}

// The failure of staging one file, before any file was replaced.
Result<std::unique_ptr<StagedCopy>> stage(const std::string& path, const TagEdit& edit) {
    std::error_code error;
    // With links resolved, the later rename replaces the file that a link points to and leaves the
    // link itself in place.
    const auto canonical = canonical_path(path, error);
    if (!canonical) return fail("can't open {}: {}", path, describe(error));
    // Nothing is written through this descriptor. Asking for write access makes a read-only file
    // fail here, since rename() needs permission only on the folder and would replace it all the
    // same.
    const int descriptor = ::open(canonical->c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return fail("can't write {}: {}", path, describe(last_error()));
    const File original(descriptor);
    struct stat status {};
    if (::fstat(original.descriptor(), &status) != 0)
        return fail("can't read {}: {}", path, describe(last_error()));

    // Whether this is audio that we can tag at all, before a byte is copied.
    const auto format = identify_audio_format(*canonical, original);
    if (!format) return fail("can't open {}: not a supported audio file", path);
    Mp4Layout layout;
    if (*format == AudioFormat::Mp4) {
        // The layout is judged before copying, and its open-ended atom, if there is one, is used
        // again once the copy exists.
        layout = read_mp4_layout(reader_of(original), status.st_size);
        if (!layout.adds_up) {
            return fail("can't save tags to {}: its MP4 atoms don't add up, so it is left as it is", path);
        }
        if (layout.long_header_misread) {
            return fail(
                "can't save tags to {}: its MP4 atoms have a form that saving would spoil, so it is "
                "left as it is",
                path);
        }
    }
    auto source = AudioFile::open(*canonical, *format, false);
    if (!source) return fail("can't open {}: {}", path, source.error());
    // Taken from the untouched file, to compare with the saved copy's shape below.
    const AudioShape shape = source->shape();
    // All tags are looked at, not just the primary one, because the edit goes to the others as
    // well.
    for (const TagView* tag : source->tags()) {
        if (tag->would_spoil_on_save()) {
            return fail("can't save tags to {}: it holds encrypted ID3v2 frames, which saving would spoil",
                        path);
        }
    }

    const Path folder = canonical->parent_path();
    const std::string name = path_text(canonical->filename());
    auto hidden = create_hidden_file(folder, [&] {
        return fmt::format(".{}.vantor-tmp-{}-{}-{}", name, ::getpid(), staged_copies++, wall_clock_nanos());
    });
    if (!hidden) {
        if (hidden.error() == std::errc::file_exists) {
            return fail("can't create a copy of {}: too many name clashes", path);
        }
        if (hidden.error() == std::errc::permission_denied) {
            return fail("can't create a copy of {}: editing tags needs permission to create files in {} ({})",
                        path, path_text(folder), describe(hidden.error()));
        }
        return fail("can't create a copy of {}: {}", path, staging_copy_error(hidden.error()));
    }
    // From here on each failing return deletes the copy. The object has to exist before the first
    // step that can fail.
    auto staged = std::make_unique<StagedCopy>(hidden->path, *canonical, path, std::move(hidden->note));
    carry_over_attributes(original.descriptor(), hidden->file.descriptor(), status);
    if (auto copied = copy_bytes(original, hidden->file); !copied) {
        return fail("can't copy {}: {}", path, staging_copy_error(copied.error()));
    }

    // Needs the copied bytes in place, since it overwrites four of them, and has to come before
    // the library opens the copy and reads its atoms.
    if (layout.open_ended_atom) {
        // The copy states the size of its last atom, which the tag library can then grow.
        if (auto sized = state_atom_size(hidden->file, *layout.open_ended_atom, status.st_size); !sized) {
            return fail("can't save tags to {}: {}", path, sized.error());
        }
    }

    auto copy = AudioFile::open(staged->staged, *format, true);
    if (!copy) return fail("can't save tags to {}: {}", path, copy.error());
    TagAccess* tag = copy->primary_tag();
    // What the copy may differ in: the edited fields, and those that a new primary tag takes over.
    TagEdit written_fields = edit;
    if (!tag) {
        // A tag of the primary format would hide the ones the editor showed: start from their values.
        const std::vector<const TagView*> shown = copy->tags();
        // The list of shown tags is taken before this call, so that the new, empty tag is not
        // among them.
        tag = copy->create_primary_tag();
        if (!tag) return fail("can't create tag container for {}", path);
        // Seeding runs from the last tag to the first, each overwriting the one before, and ends
        // with the same values that merged_tag_values shows.
        if (!shown.empty()) {
            // The first tag's values win over the later ones'.
            for (auto other = shown.rbegin(); other != shown.rend(); ++other) seed_tag(*tag, **other);
            const TagValues seeded = merged_tag_values(shown);
            for (const TagField& field : tag_fields) {
                // Only fields that the user left alone and that have a seeded value are added; an
                // edited field keeps the user's value.
                if (!(written_fields.*field.edit) && !(seeded.*field.value).empty())
                    written_fields.*field.edit = seeded.*field.value;
            }
        }
    }
    // Comes after the seeding, so that the user's values win over those taken from other tags.
    apply_edit(*tag, edit);
    for (TagAccess* other : copy->other_tags()) apply_edit(*other, edit);
    // Read from the tag in memory after the edit and before the save, so it already has the form
    // in which the tag gives its values back. Comparing with the edit itself would trip over
    // trimming and joined values.
    const TagValues intended = tag_values(*tag);
    if (auto saved = copy->save(); !saved) {
        // An error of the stream tells more than the library's own message, and lets a full disk
        // be named as such.
        const std::error_code io_error = copy->io_error();
        return fail("can't save tags to {}: {}", path,
                    io_error ? staging_copy_error(io_error) : saved.error());
    }

    // The library can report a save that ruined the file as a success: read the copy back, with the
    // library that wrote it for the new values, and with the decoding library for everything else.
    auto reread = AudioFile::open(staged->staged, *format, false);
    // Opened afresh from the path, so that the comparison is with what reached the file and not
    // with the objects just saved.
    if (!reread || reread->shape() != shape) {
        return fail("can't save tags to {}: the saved copy no longer reads as the same audio", path);
    }
    // A tag left with nothing in it is not written at all.
    const TagAccess* written = reread->primary_tag();
    // No primary tag is right only when the intended values are all empty, as after clearing the
    // last field.
    if ((written ? tag_values(*written) : TagValues{}) != intended) {
        return fail(
            "can't save tags to {}: the saved copy doesn't read back as edited, so it is left as it is",
            path);
    }
    if (auto whole = check_saved_copy(*canonical, source->mended_start(), staged->staged, written_fields);
        !whole) {
        return fail("can't save tags to {}: {}, so it is left as it is", path, whole.error());
    }
    // The data has to be on disk before the rename, or a crash could leave the file's name
    // pointing at a copy that was not fully written.
    if (auto synced = hidden->file.sync(); !synced) {
        return fail("can't flush tags to {}: {}", path, staging_copy_error(synced.error()));
    }
    return staged;
}

// Makes the first `count` renames durable, since a rename is a change to the folder. Only
// neighbours are compared: files in folders A, A, B give two syncs, and A, B, A gives three.
void sync_parent_dirs(std::span<const std::unique_ptr<StagedCopy>> staged, std::size_t count) {
    Path previous;
    for (std::size_t i = 0; i < count && i < staged.size(); ++i) {
        const Path folder = staged[i]->final.parent_path();
        if (i > 0 && folder == previous) continue;
        sync_folder(folder);
        previous = folder;
    }
}

bool is_regular_entry(const Path& path) {
    struct stat status {};
    // lstat() doesn't follow links, so a symbolic link in the copy's place is refused too.
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string check_audio_file_present(std::string_view path) {
    // The slash at index 8 keeps out names such as "/VolumesOld/a.mp3"; the size test comes first
    // so that the index exists.
    if (path.size() > 8 && path.starts_with("/Volumes") && path[8] == '/') {
        const std::vector<std::string_view> pieces = split(path, '/');
        // "/Volumes/Music/a.mp3" splits into an empty piece, "Volumes", "Music" and "a.mp3"; the
        // first three join to "/Volumes/Music".
        const std::string volume =
            pieces.size() >= 3 ? join(std::span(pieces).first(3), "/") : std::string(path);
        struct stat status {};
        if (::stat(volume.c_str(), &status) != 0) {
            return fmt::format("Volume {} is not mounted (needed for {}).", volume, path);
        }
    }
    return fmt::format("Audio file not found on disk: {}", path);
}

std::string staging_copy_error(std::error_code error) {
    // A used-up quota is reported like a full disk, since both stop the copy for want of space.
    if (error == std::errc::no_space_on_device || error.value() == EDQUOT) {
        return fmt::format(
            "the disk is full; editing tags needs free space for a copy of each file being edited ({})",
            describe(error));
    }
    return describe(error);
}

// An empty list of paths is an error, while an edit that changes nothing succeeds without touching
// a file, its paths not even checked.
Result<TagWriteOutcome> write_tags(std::span<const std::string> paths, const TagEdit& edit,
                                   bool update_folder_cover, Trash& trash) {
    if (paths.empty()) return fail("No audio files to update.");
    if (is_edit_empty(edit)) return TagWriteOutcome{};
    // Looks at all paths before the first copy, so that one missing file is reported without
    // copying the others.
    for (const std::string& path : paths) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return fail_with(check_audio_file_present(path));
        }
    }

    std::vector<std::unique_ptr<StagedCopy>> staged;
    staged.reserve(paths.size());
    for (const std::string& path : paths) {
        // Returning from this loop destroys `staged`, which deletes the copies made so far. Until
        // the loop is done there has to be room for a copy of each file at once.
        auto copy = stage(path, edit);
        if (!copy) return fail("{} (no files were changed)", copy.error());
        staged.push_back(std::move(*copy));
    }

    for (std::size_t j = 0; j < staged.size(); ++j) {
        StagedCopy& copy = *staged[j];
        std::string error;
        if (!is_regular_entry(copy.staged)) {
            error = "its staged copy is no longer a regular file";
        } else if (::rename(copy.staged.c_str(), copy.final.c_str()) != 0) {
            error = describe(last_error());
        } else {
            // The staged name is gone after the rename; the flag stops the destructor from
            // unlinking whatever may have that name by then.
            copy.committed = true;
            continue;
        }
        // The j files already replaced stay replaced, so their folders are synced on this way out
        // too. If the third of five fails, j is 2 and the message says "only 2 of 5 files"; the
        // other copies are deleted on return.
        sync_parent_dirs(staged, j);
        const std::string summary =
            j == 0 ? "no files were changed"
                   : fmt::format("only {} of {} files got the new tags, the rest are unchanged", j,
                                 staged.size());
        return fail("can't replace {}: {} ({})", copy.source, error, summary);
    }
    sync_parent_dirs(staged, staged.size());

    // Counts the paths given, so a file listed twice counts twice.
    TagWriteOutcome outcome{.files_written = paths.size()};
    // Runs only once all files have their new tags. Its outcome is passed on as a note and doesn't
    // turn the finished save into a failure.
    if (update_folder_cover) {
        if (const auto* cover = std::get_if<NewCover>(&edit.cover)) {
            outcome.cover_note = replace_folder_cover(paths, *cover, trash);
        } else if (std::holds_alternative<RemoveCover>(edit.cover)) {
            outcome.cover_note = remove_folder_cover(paths, trash);
        }
    }
    return outcome;
}

}  // namespace vantor
