#pragma once

#include "library/track_index.hpp"

#include <limits>
#include <memory>
#include <vector>

namespace vantor {

constexpr AlbumIndex no_album = std::numeric_limits<AlbumIndex>::max();

/// What the queries read of every track, made once for a library and a track index: each track's
/// album, the fold keys of all tracks (`TrackFolds::text`) as lines of one text, and the folded names
/// of the listed artists that a track's credit does not write as they are. Build it again when the
/// library or the index changes.
class TrackKeys {
  public:
    TrackKeys(const Library& library, const TrackIndex& index);

    /// The album of each track, as `Library::album_by_id` finds it (the last album of a repeated
    /// id), or `no_album`.
    std::span<const AlbumIndex> albums() const { return albums_; }
    /// A line per track.
    const TextLines& texts() const { return *texts_; }
    /// A line per track, the names joined by tabs; most are empty.
    const TextLines& other_artists() const { return other_artists_; }

  private:
    std::vector<AlbumIndex> albums_;
    /// The index's own.
    std::shared_ptr<const TextLines> texts_;
    TextLines other_artists_;
};

}  // namespace vantor
