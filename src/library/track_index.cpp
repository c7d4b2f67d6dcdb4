#include "library/track_index.hpp"

#include "base/unicode.hpp"
#include "library/fold_key.hpp"
#include "library/positions.hpp"

#include <algorithm>

namespace vantor {
namespace {

std::string search_text(const Track& track) {
    std::string text;
    const std::string_view album = track.album ? std::string_view(*track.album) : "";
    const std::string_view remixer = track.remixer ? std::string_view(*track.remixer) : "";
    text.reserve(track.title.size() + track.artist.size() + album.size() + remixer.size() + 3);
    text.append(track.title).append(" ").append(track.artist).append(" ").append(album).append(" ");
    text.append(remixer);
    return to_lower(text);
}

std::vector<ArtistRef> credited(const Library& library, const Track& track) {
    return library.expand_artist_refs(track.artists, track.artist);
}

}  // namespace

TrackFolds::TrackFolds(const Track& track) {
    const std::string parts[] = {fold_key(track.title), fold_key(track.artist),
                                 track.album ? fold_key(*track.album) : "",
                                 track.remixer ? fold_key(*track.remixer) : ""};
    text.reserve(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 3);
    text.append(parts[0]);
    title_end = static_cast<std::uint32_t>(text.size());
    text.append(" ").append(parts[1]);
    artist_end = static_cast<std::uint32_t>(text.size());
    text.append(" ").append(parts[2]);
    album_end = static_cast<std::uint32_t>(text.size());
    text.append(" ").append(parts[3]);
}

PaletteCache& PaletteCache::operator=(PaletteCache&& other) noexcept {
    if (this != &other) {
        const std::scoped_lock both(mutex_, other.mutex_);
        entry_.reset();
        other.entry_.reset();
    }
    return *this;
}

std::optional<PaletteCache::Entry> PaletteCache::get() const {
    const std::scoped_lock held(mutex_);
    return entry_;
}

void PaletteCache::set(Entry entry) const {
    const std::scoped_lock held(mutex_);
    entry_ = std::move(entry);
}

TrackIndex::TrackIndex(std::vector<Track> all) : tracks(std::move(all)) {
    search_texts.reserve(tracks.size());
    folds.reserve(tracks.size());
    by_id.reserve(tracks.size());
    // Albums hold some ten tracks each; room for more saves rehashing a large library.
    by_album.reserve(tracks.size() / 4);
    for (TrackPos i = 0; i < tracks.size(); ++i) {
        const Track& track = tracks[i];
        search_texts.push_back(search_text(track));
        folds.emplace_back(track);
        by_id.insert_or_assign(track.id, i);
        if (track.albumId) by_album[*track.albumId].push_back(i);
    }
}

const Track* TrackIndex::track_by_id(std::string_view id) const {
    const auto found = by_id.find(id);
    return found == by_id.end() ? nullptr : &tracks[found->second];
}

std::span<const TrackPos> TrackIndex::tracks_of_album(std::string_view album_id) const {
    const auto found = by_album.find(album_id);
    if (found == by_album.end()) return {};
    return found->second;
}

std::vector<const Track*> TrackIndex::artist_tracks(const Library& library, std::string_view key) const {
    if (!artists_indexed) return tracks_of_artist(tracks, library, key);
    std::vector<const Track*> found;
    if (const auto list = by_artist.find(key); list != by_artist.end()) {
        for (const TrackPos position : list->second) {
            if (position < tracks.size()) found.push_back(&tracks[position]);
        }
    }
    return found;
}

StringSet starred_track_ids(std::span<const Track> tracks) {
    StringSet ids;
    for (const Track& track : tracks) {
        if (track.is_starred()) ids.insert(track.id);
    }
    return ids;
}

void tracks_by_artist(TrackIndex& index, const Library& library) {
    StringMap<TrackPositions> filed;
    filed.reserve(index.by_artist.size());
    for (TrackPos i = 0; i < index.tracks.size(); ++i) {
        for (const ArtistRef& ref : credited(library, index.tracks[i])) {
            file_under(filed, artist_key(ref), i);
            file_under(filed, fold_key(ref.name), i);
        }
    }
    index.by_artist = std::move(filed);
    index.artists_indexed = true;
}

TrackIndex tracks_for_library(std::span<const Track> tracks, const Library& library,
                              std::uint32_t library_id) {
    std::vector<Track> chosen;
    for (const Track& track : tracks) {
        bool belongs = false;
        if (track.libraryId) {
            belongs = *track.libraryId == library_id;
        } else if (track.albumId) {
            const Album* album = library.album_by_id(*track.albumId);
            belongs = album != nullptr && album->library_id == library_id;
        }
        if (belongs) chosen.push_back(track);
    }
    TrackIndex index(std::move(chosen));
    tracks_by_artist(index, library);
    return index;
}

std::vector<const Track*> tracks_of_artist(std::span<const Track> tracks, const Library& library,
                                           std::string_view key) {
    std::vector<const Track*> found;
    for (const Track& track : tracks) {
        const auto refs = credited(library, track);
        if (std::ranges::any_of(refs, [&](const ArtistRef& ref) {
                return artist_key(ref) == key || fold_key(ref.name) == key;
            })) {
            found.push_back(&track);
        }
    }
    return found;
}

void sort_track_refs(std::vector<const Track*>& tracks) {
    std::ranges::stable_sort(tracks, [](const Track* a, const Track* b) {
        if (a->is_starred() != b->is_starred()) return a->is_starred();
        if (a->playCount != b->playCount) return a->playCount > b->playCount;
        return a->title < b->title;
    });
}

}  // namespace vantor
