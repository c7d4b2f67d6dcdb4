#include "library/query/track_keys.hpp"

#include "library/fold_key.hpp"

#include <algorithm>

namespace vantor {

TrackKeys::TrackKeys(const Library& library, const TrackIndex& index)
    : albums_(index.tracks.size(), no_album),
      // An index that was moved from has no texts, and no tracks either.
      texts_(index.fold_texts ? index.fold_texts : std::make_shared<const TrackFoldTexts>()) {
    // One lookup per album rather than one per track.
    for (AlbumIndex album = 0; album < library.albums.size(); ++album) {
        for (const TrackPos track : index.tracks_of_album(library.albums[album].id)) albums_[track] = album;
    }
    std::string names;
    for (TrackPos position = 0; position < index.tracks.size(); ++position) {
        const Track& track = index.tracks[position];
        names.clear();
        for (const ArtistRef& ref : track.artists) {
            if (ref.name == track.artist) continue;
            // A tab, which no folded text holds, so that no word runs from one name into the next.
            if (!names.empty()) names += '\t';
            names += fold_key(ref.name);
        }
        // Most tracks name no one else, and hold no line at all.
        if (names.empty()) continue;
        other_artists_.add(names);
        naming_tracks_.push_back(position);
    }
    other_artists_.shrink_to_fit();
    naming_tracks_.shrink_to_fit();
}

std::string_view TrackKeys::other_artists(TrackPos track) const {
    const auto found = std::ranges::lower_bound(naming_tracks_, track);
    if (found == naming_tracks_.end() || *found != track) return {};
    return other_artists_.line(static_cast<std::size_t>(found - naming_tracks_.begin()));
}

}  // namespace vantor
