#pragma once

#include "base/file.hpp"

#include <optional>
#include <string_view>

// Whole files. Everything here blocks, and is safe from any thread.

namespace vantor {

[[nodiscard]] IoResult<std::string> read_file(const Path& path);

/// Creates `folder` and those above it. One that exists, or an empty path, is no error.
[[nodiscard]] Result<void> create_folders(const Path& folder);

/// The next contents of a file, on stable storage beside it. Removed again unless committed.
class StagedFile {
  public:
    [[nodiscard]] static Result<StagedFile> write(const Path& target, std::string_view bytes,
                                                  FileMode mode = FileMode::Shared);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    /// Replaces the target in one rename.
    [[nodiscard]] Result<void> commit();

  private:
    StagedFile(Path target, Path staged) : target_(std::move(target)), staged_(std::move(staged)) {}

    Path target_;
    Path staged_;
};

/// Replaces `target` in one rename once `bytes` are on stable storage.
/// On failure the old file is untouched. Creates no folder.
[[nodiscard]] Result<void> atomic_write(const Path& target, std::string_view bytes,
                                        FileMode mode = FileMode::Shared);

/// `atomic_write`, after creating the folders above `target`.
[[nodiscard]] Result<void> save_file(const Path& target, std::string_view bytes,
                                     FileMode mode = FileMode::Shared);

/// Whether the process `pid` may be the one still at work on `file`: it runs, and already ran when
/// the file was last written. An id that a later process took over, our own among them, holds
/// nothing: where every run gets the same id, as the first process of a container does, what a
/// killed run left is still told apart. Where the system doesn't tell when a process began, any
/// running process may be the writer.
bool may_be_writing(int pid, const Path& file);

/// The process that staged a file of `atomic_write`, read from its name ("prefs.json.4242-7.tmp");
/// none for another name.
std::optional<int> staging_file_writer(std::string_view name);

/// Removes, under `folder` and its subfolders, the staging files of `atomic_write` whose writer
/// is no longer running: what a kill in the middle of a write leaves. Files of any other name, and
/// those of a process still running, stay.
void remove_stale_staging_files(const Path& folder);
/// The same for the staging files of `target` alone, beside it: for a file in a folder of others.
void remove_stale_staging_files_of(const Path& target);

/// Copies a file that could not be used to "<name>.bak", as far as that is possible.
void backup_unreadable_file(const Path& path);

/// A path as it is shown to the user: always UTF-8.
std::string path_text(const Path& path);

}  // namespace vantor
