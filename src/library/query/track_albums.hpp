#pragma once

#include "library/track_index.hpp"

#include <limits>
#include <vector>

namespace vantor {

constexpr AlbumIndex no_album = std::numeric_limits<AlbumIndex>::max();

/// The album of each track, as `Library::album_by_id` finds it (the last album of a repeated id), or
/// `no_album`: one lookup per album instead of one per track.
inline std::vector<AlbumIndex> albums_of_tracks(const Library& library, const TrackIndex& index) {
    std::vector<AlbumIndex> albums(index.tracks.size(), no_album);
    for (AlbumIndex album = 0; album < library.albums.size(); ++album) {
        for (const TrackPos track : index.tracks_of_album(library.albums[album].id)) albums[track] = album;
    }
    return albums;
}

}  // namespace vantor
