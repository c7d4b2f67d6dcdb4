#include "library/query/track_keys.hpp"

#include "library/fold_key.hpp"

namespace vantor {

TrackKeys::TrackKeys(const Library& library, const TrackIndex& index)
    : albums_(index.tracks.size(), no_album),
      // An index that was moved from has no texts, and no tracks either.
      texts_(index.fold_texts ? index.fold_texts : std::make_shared<const TextLines>()) {
    // One lookup per album rather than one per track.
    for (AlbumIndex album = 0; album < library.albums.size(); ++album) {
        for (const TrackPos track : index.tracks_of_album(library.albums[album].id)) albums_[track] = album;
    }
    other_artists_.reserve(index.tracks.size(), index.tracks.size());
    std::string names;
    for (const Track& track : index.tracks) {
        names.clear();
        for (const ArtistRef& ref : track.artists) {
            if (ref.name == track.artist) continue;
            // A tab, which no folded text holds, so that no word runs from one name into the next.
            if (!names.empty()) names += '\t';
            names += fold_key(ref.name);
        }
        other_artists_.add(names);
    }
}

}  // namespace vantor
