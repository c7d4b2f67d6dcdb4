#pragma once

#include "library/track_index.hpp"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

constexpr AlbumIndex no_album = std::numeric_limits<AlbumIndex>::max();

/// What the queries read of every track, made once for a library and a track index: each track's
/// album, and the fold keys of all tracks in one text, so that a free word is sought through the
/// tracks in a single pass. Build it again when either changes.
class TrackKeys {
  public:
    TrackKeys(const Library& library, const TrackIndex& index);

    /// The album of each track, as `Library::album_by_id` finds it (the last album of a repeated
    /// id), or `no_album`.
    std::span<const AlbumIndex> albums() const { return albums_; }

    /// The track's `TrackFolds::text`.
    std::string_view text(TrackPos track) const {
        return std::string_view(texts_).substr(starts_[track], starts_[track + 1] - starts_[track] - 1);
    }

    /// The first track at or after `from` whose text holds `word`, or the number of tracks. `word`
    /// must not hold a line break, which no folded text does.
    TrackPos next_holding(std::string_view word, TrackPos from) const;

  private:
    std::vector<AlbumIndex> albums_;
    /// One line per track; `starts_` has one more entry, the end.
    std::string texts_;
    std::vector<std::size_t> starts_;
};

}  // namespace vantor
