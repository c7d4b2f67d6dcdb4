#include "library/query/track_keys.hpp"

#include <algorithm>
#include <cstring>

namespace vantor {

TrackKeys::TrackKeys(const Library& library, const TrackIndex& index)
    : albums_(index.tracks.size(), no_album) {
    // One lookup per album rather than one per track.
    for (AlbumIndex album = 0; album < library.albums.size(); ++album) {
        for (const TrackPos track : index.tracks_of_album(library.albums[album].id)) albums_[track] = album;
    }
    std::size_t length = 0;
    for (const TrackFolds& folds : index.folds) length += folds.text.size() + 1;
    texts_.reserve(length);
    starts_.reserve(index.folds.size() + 1);
    for (const TrackFolds& folds : index.folds) {
        starts_.push_back(texts_.size());
        texts_.append(folds.text).push_back('\n');
    }
    starts_.push_back(texts_.size());
}

TrackPos TrackKeys::next_holding(std::string_view word, TrackPos from) const {
    const std::size_t count = starts_.size() - 1;
    if (from >= count) return count;
    const std::size_t offset = starts_[from];
    const void* found = ::memmem(texts_.data() + offset, texts_.size() - offset, word.data(), word.size());
    if (!found) return count;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - texts_.data());
    return static_cast<TrackPos>(std::ranges::upper_bound(starts_, at) - starts_.begin() - 1);
}

}  // namespace vantor
