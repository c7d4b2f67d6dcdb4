#pragma once

#include "base/file.hpp"

#include <vector>

// The hidden copies that a save makes beside the music, noted in our own folder for as long as they
// exist, so that those a killed process left behind can be found and removed at the next start.
// Safe from any thread.

namespace vantor {

/// Where the notes are kept: a folder of our own under the home folder.
Path staging_notes_folder();

/// The note of one staged copy. It is on stable storage before the copy is made, and goes when this
/// does, which must be after the copy is gone or put in place.
class StagingNote {
  public:
    /// Notes `staged`, which is yet to be created.
    [[nodiscard]] static IoResult<StagingNote> write(const Path& staged);

    StagingNote(StagingNote&& other) noexcept : note_(std::exchange(other.note_, {})) {}
    StagingNote& operator=(StagingNote&& other) noexcept;
    StagingNote(const StagingNote&) = delete;
    StagingNote& operator=(const StagingNote&) = delete;
    ~StagingNote();

  private:
    explicit StagingNote(Path note) : note_(std::move(note)) {}
    Path note_;
};

/// Removes the staged copies that processes no longer running noted and left behind, and their
/// notes, and gives the copies removed. Only a noted path that names one of our hidden copies is
/// removed. A new folder cover whose process died after the old images went to the trash is put in
/// their place instead. Blocking: the copies may lie on slow disks.
std::vector<Path> remove_abandoned_staged_copies();

}  // namespace vantor
