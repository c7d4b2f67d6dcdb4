#pragma once

#include "library/track_index.hpp"

#include <limits>
#include <memory>
#include <vector>

namespace vantor {

constexpr AlbumIndex no_album = std::numeric_limits<AlbumIndex>::max();

/// What the queries read of every track, made once for a library and a track index: each track's
/// album, the fold keys of all tracks (the index's `fold_texts`), and the folded names
/// of the listed artists that a track's credit does not write as they are. Build it again when the
/// library or the index changes.
class TrackKeys {
  public:
    TrackKeys(const Library& library, const TrackIndex& index);

    /// The album of each track, as `Library::album_by_id` finds it (the last album of a repeated
    /// id), or `no_album`.
    std::span<const AlbumIndex> albums() const { return albums_; }
    /// The fold keys of every track.
    const TrackFoldTexts& texts() const { return *texts_; }
    /// The folded names of a track's listed artists that its credit does not write, joined by tabs;
    /// empty for most.
    std::string_view other_artists(TrackPos track) const;
    /// Calls `found(track)` for each track, in order, whose other artists hold `word`.
    template <class Found>
    void each_naming(std::string_view word, Found&& found) const {
        for (std::size_t line = other_artists_.next_holding(word, 0); line < other_artists_.size();
             line = other_artists_.next_holding(word, line + 1)) {
            found(naming_tracks_[line]);
        }
    }

  private:
    std::vector<AlbumIndex> albums_;
    /// The index's own.
    std::shared_ptr<const TrackFoldTexts> texts_;
    /// A line for each track that names other artists, at the tracks listed beside it.
    TextLines other_artists_;
    std::vector<TrackPos> naming_tracks_;
};

}  // namespace vantor
