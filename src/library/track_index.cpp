/*
 * Builds the lookups over a list of tracks and answers queries from them. The `TrackIndex`
 * constructor folds each track's texts once, hands the keys to `TrackFoldTexts`, and keeps a
 * separate search text only where lower-casing gave something else than folding. Ids and albums
 * are filed there too, while artists wait for a later call of `tracks_by_artist`, until which
 * `artist_tracks` scans the whole list. The tables speak of tracks by position, so they hold only
 * for a list with the same tracks in the same order. A stop flag can cut the building short, and
 * the caller has to check it, as no result reports it.
 */
#include "library/track_index.hpp"

#include "base/unicode.hpp"
#include "library/fold_key.hpp"
#include "library/positions.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace vantor {
namespace {

// The layout must match that of `fold_track`, separators included: a missing album or remixer
// still leaves its space. The index compares the two texts whole, and a different layout would
// make every track keep a text of its own.
std::string search_text(const Track& track) {
    std::string text;
    const std::string_view album = track.album ? std::string_view(*track.album) : "";
    const std::string_view remixer = track.remixer() ? std::string_view(*track.remixer()) : "";
    text.reserve(track.title.size() + track.artist.size() + album.size() + remixer.size() + 3);
    text.append(track.title).append(" ").append(track.artist).append(" ").append(album).append(" ");
    text.append(remixer);
    return to_lower(text);
}

// Both the artist index and the scan in `tracks_of_artist` take their credits from here, so the
// two resolve a track's artists alike.
std::vector<ArtistRef> credited(const Library& library, const Track& track) {
    return library.expand_artist_refs(track.artists, track.artist);
}

}  // namespace

// Ends are noted as offsets and the views cut only once all is appended, since an append may move
// the buffer. With the keys "sos", "abba", "gold" and no remixer the text is "sos abba gold ", the
// ends are 3, 8 and 13, and the remixer is the empty rest from 14. The views last until `text` is
// next changed.
TrackFolds fold_track(const Track& track, std::string& text) {
    text.clear();
    text.append(fold_key(track.title));
    const std::size_t title_end = text.size();
    text.append(" ").append(fold_key(track.artist));
    const std::size_t artist_end = text.size();
    text.append(" ").append(track.album ? fold_key(*track.album) : "");
    const std::size_t album_end = text.size();
    text.append(" ").append(track.remixer() ? fold_key(*track.remixer()) : "");
    const std::string_view all = text;
    return {all.substr(0, title_end), all.substr(title_end + 1, artist_end - title_end - 1),
            all.substr(artist_end + 1, album_end - artist_end - 1), all.substr(album_end + 1)};
}

void TrackFoldTexts::reserve(std::size_t tracks, std::size_t own_bytes) {
    own_.reserve(tracks, own_bytes);
    shared_of_.reserve(tracks);
    title_lengths_.reserve(tracks);
}

void TrackFoldTexts::add(const TrackFolds& folds) {
    // Taken before the own line is added, so it is the position that this track is about to get.
    const auto position = static_cast<std::uint32_t>(own_.size());
    std::string line;
    line.reserve(folds.title_key.size() + folds.remixer_key.size() + 1);
    line.append(folds.title_key).append(" ").append(folds.remixer_key);
    own_.add(line);
    // A length of 65,534 still fits here; from 65,535 on, the entry holds the marker `long_title`
    // and the true length goes into `long_titles_` under the track's position.
    if (folds.title_key.size() < long_title) {
        title_lengths_.push_back(static_cast<std::uint16_t>(folds.title_key.size()));
    } else {
        title_lengths_.push_back(long_title);
        long_titles_.insert_or_assign(position, static_cast<std::uint32_t>(folds.title_key.size()));
    }

    line.clear();
    line.append(folds.artist_key).append(" ").append(folds.album_key);
    const std::size_t shared = shared_line_of(line, folds.artist_key.size());
    // An answer equal to the count of lines means that the line is new. It must be added at once,
    // with its artist length, because the slot table already names it.
    if (shared == shared_.size()) {
        shared_.add(line);
        artist_lengths_.push_back(static_cast<std::uint32_t>(folds.artist_key.size()));
    }
    shared_of_.push_back(static_cast<std::uint32_t>(shared));
}

// Open addressing with linear probing. The mask stands in for a modulo because the slot count is a
// power of two, and the search for a free slot ends because at least half of them are empty.
std::size_t TrackFoldTexts::shared_line_of(std::string_view line, std::size_t artist_length) {
    // Kept at most half full, as a power of two; the line about to be added is counted.
    if (2 * (shared_.size() + 1) > shared_slots_.size()) {
        // With 64 slots, the call that finds 32 lines held doubles the table to 128, as 2 * 33
        // exceeds 64. Slots depend on the table's size, so every held line is placed again.
        shared_slots_.assign(std::max<std::size_t>(64, 2 * shared_slots_.size()), 0);
        for (std::size_t held = 0; held < shared_.size(); ++held) {
            // The lines held are all different, so placing them needs no comparison, just the next
            // free slot.
            std::size_t slot = StringHash{}(shared_.line(held)) & (shared_slots_.size() - 1);
            while (shared_slots_[slot] != 0) slot = (slot + 1) & (shared_slots_.size() - 1);
            shared_slots_[slot] = static_cast<std::uint32_t>(held + 1);
        }
    }
    for (std::size_t slot = StringHash{}(line) & (shared_slots_.size() - 1);;
         slot = (slot + 1) & (shared_slots_.size() - 1)) {
        const std::uint32_t held = shared_slots_[slot];
        if (held == 0) {
            shared_slots_[slot] = static_cast<std::uint32_t>(shared_.size() + 1);
            return shared_.size();
        }
        // "a b" and "c" are not "a" and "b c", though their lines read alike.
        if (artist_lengths_[held - 1] == artist_length && shared_.line(held - 1) == line) return held - 1;
    }
}

// Belongs after the last `add`, which needs the slot table that is dropped here.
void TrackFoldTexts::shrink_to_fit() {
    own_.shrink_to_fit();
    shared_.shrink_to_fit();
    shared_of_.shrink_to_fit();
    title_lengths_.shrink_to_fit();
    artist_lengths_.shrink_to_fit();
    // Swapping with an empty vector gives the memory back, where `clear` would keep the capacity.
    std::vector<std::uint32_t>().swap(shared_slots_);
}

std::size_t TrackFoldTexts::title_length(std::size_t position) const {
    return title_lengths_[position] != long_title
               ? title_lengths_[position]
               : long_titles_.find(static_cast<std::uint32_t>(position))->second;
}

TrackFolds TrackFoldTexts::own_folds(std::size_t position) const {
    const std::string_view own = own_.line(position);
    const std::size_t title = title_length(position);
    // The separator is there even when the remixer is empty, so the start of the second part is
    // never past the end of the line.
    return {.title_key = own.substr(0, title), .remixer_key = own.substr(title + 1)};
}

TrackFolds TrackFoldTexts::folds(std::size_t position) const {
    TrackFolds keys = own_folds(position);
    const std::size_t line = shared_of_[position];
    const std::string_view shared = shared_.line(line);
    const std::size_t artist_length = artist_lengths_[line];
    keys.artist_key = shared.substr(0, artist_length);
    keys.album_key = shared.substr(artist_length + 1);
    return keys;
}

// Gives the same bytes that `fold_track` wrote for the track. From "sos mix" and "abba gold" it
// makes "sos abba gold mix": 7 + 1 + 9 = 17 bytes, the one being the space after the title.
std::string_view TrackFoldTexts::joined(std::size_t position, std::string& text) const {
    // The own line is the title, a space and the remixer, and the shared one the artist, a space and
    // the album: the shared line goes whole between the title and the space after it.
    const std::string_view own = own_.line(position);
    const std::size_t title = title_length(position);
    const std::string_view shared = shared_.line(shared_of_[position]);
    text.resize(own.size() + 1 + shared.size());
    char* at = text.data();
    std::memcpy(at, own.data(), title);
    at[title] = ' ';
    std::memcpy(at + title + 1, shared.data(), shared.size());
    // Copies from the own line's separator on, which brings the space before the remixer with it.
    std::memcpy(at + title + 1 + shared.size(), own.data() + title, own.size() - title);
    return text;
}

namespace {

/// The table's slot for a hash: its high half scaled to the count of slots, which need not be a
/// power of two.
std::size_t slot_of(std::size_t hash, std::size_t count) {
    // A high half of 0x80000000 with 16 slots gives 8. The result stays below `count`, and the low
    // half is left for the tag, so that the slot and the tag draw on different bits.
    return static_cast<std::size_t>(((hash >> 32) * count) >> 32);
}

}  // namespace

TrackIdTable::TrackIdTable(const TrackList& tracks) {
    // Three slots of four filled: half as many slots as a power of two can give, and with the tag
    // of each slot settling nearly every probe of another id, no slower to look up.
    const std::size_t count = std::max<std::size_t>(16, tracks.size() + tracks.size() / 3 + 1);
    slots_.assign(count, 0);
    // The bits that positions leave free carry part of their id's hash.
    position_bits_ = static_cast<unsigned>(std::bit_width(tracks.size()));
    for (std::size_t position = 0; position < tracks.size(); ++position) {
        const std::string_view id = tracks[position].id;
        const std::size_t hash = StringHash{}(id);
        const std::uint32_t tag = tag_of(hash);
        for (std::size_t slot = slot_of(hash, count);; slot = slot + 1 == count ? 0 : slot + 1) {
            std::uint32_t& held = slots_[slot];
            // Takes an empty slot, or the one that already holds this id. In the second case the
            // later position replaces the earlier, which is how the last of repeated ids wins. The
            // tag is compared first, so that most other ids are passed over without reading a
            // track.
            if (held == 0 ||
                ((held & ~position_mask()) == tag && tracks[(held & position_mask()) - 1].id == id)) {
                held = tag | static_cast<std::uint32_t>(position + 1);
                break;
            }
        }
    }
}

std::uint32_t TrackIdTable::position_mask() const {
    // Shifting a 32-bit value by 32 is undefined, so the full width has a case of its own. Ten
    // bits give 1,023.
    return position_bits_ >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << position_bits_) - 1;
}

std::uint32_t TrackIdTable::tag_of(std::size_t hash) const {
    return static_cast<std::uint32_t>(hash) & ~position_mask();
}

std::optional<std::size_t> TrackIdTable::find(const TrackList& tracks, std::string_view id) const {
    // A table made by default has no slots, and probing it would read out of range.
    if (slots_.empty()) return std::nullopt;
    const std::size_t count = slots_.size();
    const std::size_t hash = StringHash{}(id);
    const std::uint32_t tag = tag_of(hash);
    const std::uint32_t mask = position_mask();
    for (std::size_t slot = slot_of(hash, count);; slot = slot + 1 == count ? 0 : slot + 1) {
        const std::uint32_t held = slots_[slot];
        if (held == 0) return std::nullopt;
        if ((held & ~mask) != tag) continue;
        const std::size_t position = held & mask;
        // An equal tag is only a hint, so the id itself decides, and a mismatch goes on to the
        // next slot. The ids come from the list passed in, which must hold the same ids at the
        // same positions as the one the table was made from.
        if (position <= tracks.size() && tracks[position - 1].id == id) return position - 1;
    }
}

TrackSearchTexts::TrackSearchTexts(std::shared_ptr<const TrackFoldTexts> folds,
                                   std::vector<std::uint32_t> own_positions, TextLines own)
    : folds_(std::move(folds)), own_positions_(std::move(own_positions)), own_(std::move(own)) {
    assert(own_positions_.size() == own_.size());
}

// A binary search, which needs `own_positions_` in ascending order. The place found there is also
// the number of the line in `own_`, as the two are filled in step.
std::optional<std::string_view> TrackSearchTexts::own_line(std::size_t position) const {
    if (own_positions_.empty()) return std::nullopt;
    const auto found = std::ranges::lower_bound(own_positions_, position);
    if (found == own_positions_.end() || *found != position) return std::nullopt;
    return own_.line(static_cast<std::size_t>(found - own_positions_.begin()));
}

// `text` is left untouched when the track has a line of its own, so callers must use the view
// returned and not `text`.
std::string_view TrackSearchTexts::line(std::size_t position, std::string& text) const {
    if (const auto own = own_line(position)) return *own;
    return folds_->joined(position, text);
}

std::array<std::string_view, 3> TrackSearchTexts::pieces(std::size_t position) const {
    // A text kept on its own is a single piece, and the other two stay empty.
    if (const auto own = own_line(position)) return {*own};
    const TrackFolds keys = folds_->own_folds(position);
    return {keys.title_key, folds_->shared().line(folds_->shared_line(position)), keys.remixer_key};
}

PaletteCache& PaletteCache::operator=(PaletteCache&& other) noexcept {
    // Locking one mutex twice is undefined, so assigning to itself must not reach the lock.
    // `scoped_lock` takes the two without deadlock, whatever order another thread takes them in.
    if (this != &other) {
        const std::scoped_lock both(mutex_, other.mutex_);
        entry_.reset();
        other.entry_.reset();
    }
    return *this;
}

std::optional<PaletteCache::Entry> PaletteCache::get() const {
    const std::scoped_lock held(mutex_);
    // Hands out a copy made under the lock, so a later `set` cannot change what the caller reads.
    return entry_;
}

void PaletteCache::set(Entry entry) const {
    const std::scoped_lock held(mutex_);
    entry_ = std::move(entry);
}

TrackIndex::TrackIndex(TrackList all, const CancelFlag* stop)
    : tracks(std::move(all)), by_id(std::make_shared<const TrackIdTable>(tracks)) {
    std::size_t own_bytes = 0;
    for (const Track& track : tracks)
        own_bytes += track.title.size() + (track.remixer() ? track.remixer()->size() : 0) + 2;
    auto folded = std::make_shared<TrackFoldTexts>();
    // Fold keys are seldom longer than the texts they come from.
    folded->reserve(tracks.size(), own_bytes + own_bytes / 8);
    std::vector<std::uint32_t> own_positions;
    TextLines own;
    std::string text;
    for (TrackPos i = 0; i < tracks.size(); ++i) {
        // Leaves the search and fold texts and the album lists at their empty defaults, although
        // `tracks` and `by_id` are already filled.
        if (stopped_at(stop, i)) return;
        const Track& track = tracks[i];
        const TrackFolds folds = fold_track(track, text);
        folded->add(folds);
        // The fold keys joined are `text` itself.
        if (std::string searched = search_text(track); searched != text) {
            // The loop goes up through the positions, which gives the ascending order that
            // `TrackSearchTexts` searches by.
            own_positions.push_back(i);
            own.add(searched);
        }
    }
    folded->shrink_to_fit();
    own_positions.shrink_to_fit();
    own.shrink_to_fit();
    // The fold texts are shared with the search texts, which join their lines from them. The
    // pointer is copied here and moved on the next line, so the two must stay in this order.
    search_texts = std::make_shared<const TrackSearchTexts>(folded, std::move(own_positions), std::move(own));
    fold_texts = std::move(folded);
    by_album = std::make_shared<const FiledPositions>(
        tracks.size(),
        [&](std::size_t position) -> std::optional<std::string_view> { return tracks[position].albumId; });
}

// The assertion compares the counts alone. The caller must see to it that ids, texts, credits and
// albums are the same at each position, or the shared tables would point at the wrong tracks.
TrackIndex TrackIndex::with_tracks_remarked(TrackList remarked) const {
    assert(remarked.size() == tracks.size());
    TrackIndex index;
    index.tracks = std::move(remarked);
    index.search_texts = search_texts;
    index.fold_texts = fold_texts;
    index.by_artist = by_artist;
    index.by_album = by_album;
    index.by_id = by_id;
    index.artists_indexed = artists_indexed;
    // The palette scores the search texts alone, so its last query holds.
    if (auto last = palette_cache.get()) index.palette_cache.set(*std::move(last));
    return index;
}

std::optional<TrackPos> TrackIndex::position_of(std::string_view id) const {
    const auto found = by_id->find(tracks, id);
    if (!found) return std::nullopt;
    return static_cast<TrackPos>(*found);
}

// Null for an unknown id. The pointer leads into this index's `tracks` and should not be kept
// beyond it.
const Track* TrackIndex::track_by_id(std::string_view id) const {
    const auto found = position_of(id);
    return found ? &tracks[*found] : nullptr;
}

std::span<const TrackPos> TrackIndex::tracks_of_album(std::string_view album_id) const {
    return by_album->find(album_id);
}

std::vector<const Track*> TrackIndex::artist_tracks(const Library& library, std::string_view key) const {
    // Before the artists are filed, an empty `by_artist` would look like an artist without tracks,
    // so the flag chooses the slower scan instead.
    if (!artists_indexed) return tracks_of_artist(tracks, library, key);
    std::vector<const Track*> found;
    for (const TrackPos position : by_artist->find(key)) {
        if (position < tracks.size()) found.push_back(&tracks[position]);
    }
    return found;
}

namespace {

template <class Tracks>
StringSet starred_of(const Tracks& tracks) {
    StringSet ids;
    for (const Track& track : tracks) {
        // A star whose time is an empty text counts as well, since only its presence is tested.
        // Repeated ids come out once.
        if (track.is_starred()) ids.emplace(track.id);
    }
    return ids;
}

}  // namespace

StringSet starred_track_ids(std::span<const Track> tracks) {
    return starred_of(tracks);
}

StringSet starred_track_ids(const TrackList& tracks) {
    return starred_of(tracks);
}

// The lists are gathered in a builder and put into the index only at the end, so a stop partway
// leaves `by_artist` and `artists_indexed` as they were.
void tracks_by_artist(TrackIndex& index, const Library& library, const CancelFlag* stop) {
    FiledPositions::Builder filed;
    filed.reserve(index.by_artist->size());
    // The tracks of an album mostly share one credit, read together: its lists are found once for
    // all of them.
    const Track* previous = nullptr;
    std::vector<std::uint32_t> lists;
    for (TrackPos i = 0; i < index.tracks.size(); ++i) {
        if (stopped_at(stop, i)) return;
        const Track& track = index.tracks[i];
        // Sharing is tested on both the list and the artist text, as the credits are made from the
        // two. Tracks that don't share merely have their lists found again, with the same outcome.
        if (previous == nullptr || !track.artists.shares_with(previous->artists) ||
            !track.artist.shares_with(previous->artist)) {
            lists.clear();
            for (const ArtistRef& ref : credited(library, track)) {
                // Each artist can be found by key or by folded name, as in `tracks_of_artist`.
                // Empty keys are left out, or unrelated artists would gather under one list.
                for (const std::string& key : {artist_key(ref), fold_key(ref.name)}) {
                    if (!key.empty()) lists.push_back(filed.list(key));
                }
            }
        }
        for (const std::uint32_t list : lists) filed.file(list, i);
        previous = &track;
    }
    index.by_artist = std::make_shared<const FiledPositions>(std::move(filed).finish());
    index.artists_indexed = true;
}

bool in_music_library(const Track& track, const Library& library, std::uint32_t library_id) {
    // The track's own library id settles it even when it names another library; the album is asked
    // only when the track has none.
    if (track.libraryId) return *track.libraryId == library_id;
    if (!track.albumId) return false;
    const Album* album = library.album_by_id(*track.albumId);
    return album != nullptr && album->library_id == library_id;
}

TrackIndex tracks_for_library(const TrackList& tracks, const Library& library, std::uint32_t library_id,
                              const CancelFlag* stop) {
    std::vector<Track> chosen;
    std::size_t step = 0;
    for (const Track& track : tracks) {
        // Counts every track looked at, not just those chosen, so a long run without a match still
        // checks the flag.
        if (stopped_at(stop, step++)) return {};
        if (in_music_library(track, library, library_id)) chosen.push_back(track);
    }
    TrackIndex index(std::move(chosen), stop);
    tracks_by_artist(index, library, stop);
    return index;
}

std::vector<const Track*> tracks_of_artist(const TrackList& tracks, const Library& library,
                                           std::string_view key) {
    std::vector<const Track*> found;
    for (const Track& track : tracks) {
        const auto refs = credited(library, track);
        // One matching credit is enough, so a track that credits the artist twice is still listed
        // once, and the result follows the order of `tracks`.
        if (std::ranges::any_of(refs, [&](const ArtistRef& ref) {
                return artist_key(ref) == key || fold_key(ref.name) == key;
            })) {
            found.push_back(&track);
        }
    }
    return found;
}

void sort_track_refs(std::vector<const Track*>& tracks) {
    // Each test decides only where its values differ, and otherwise passes on to the next. A
    // favourite with 0 plays comes before another track with 50, and tracks equal in all three
    // keep their order.
    std::ranges::stable_sort(tracks, [](const Track* a, const Track* b) {
        if (a->is_starred() != b->is_starred()) return a->is_starred();
        if (a->playCount != b->playCount) return a->playCount > b->playCount;
        return a->title < b->title;
    });
}

// For a known track the library's values replace the reply's even where they are absent, so an
// album or gain that the library lacks is cleared here. An unknown track whose album is unknown
// too stays as it was read.
void name_as_library(std::span<Track> tracks, const Library& library, const TrackIndex& known) {
    for (Track& track : tracks) {
        if (const Track* own = known.track_by_id(track.id)) {
            track.title = own->title;
            track.album = own->album;
            track.replayGain = own->replayGain;
        } else if (const Album* album = track.albumId ? library.album_by_id(*track.albumId) : nullptr) {
            track.album = album->name;
        }
    }
}

}  // namespace vantor
