#include "library/query/track_keys.hpp"

#include "library/fold_key.hpp"

#include <algorithm>

namespace vantor {

void TextLines::reserve(std::size_t lines, std::size_t bytes) {
    starts_.reserve(lines);
    text_.reserve(bytes);
}

void TextLines::add(std::string_view text) {
    starts_.push_back(text_.size());
    text_.append(text).push_back('\n');
}

std::size_t TextLines::find(std::string_view word, std::size_t from) const {
    const void* found = ::memmem(text_.data() + from, text_.size() - from, word.data(), word.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                 : std::string::npos;
}

std::size_t TextLines::line_of(std::size_t offset) const {
    return static_cast<std::size_t>(std::ranges::upper_bound(starts_, offset) - starts_.begin() - 1);
}

std::size_t TextLines::next_holding(std::string_view word, std::size_t from) const {
    if (from >= size()) return size();
    const std::size_t place = find(word, starts_[from]);
    return place == std::string::npos ? size() : line_of(place);
}

TrackKeys::TrackKeys(const Library& library, const TrackIndex& index)
    : albums_(index.tracks.size(), no_album) {
    // One lookup per album rather than one per track.
    for (AlbumIndex album = 0; album < library.albums.size(); ++album) {
        for (const TrackPos track : index.tracks_of_album(library.albums[album].id)) albums_[track] = album;
    }
    std::size_t length = 0;
    for (const TrackFolds& folds : index.folds) length += folds.text.size() + 1;
    texts_.reserve(index.folds.size(), length);
    for (const TrackFolds& folds : index.folds) texts_.add(folds.text);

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
