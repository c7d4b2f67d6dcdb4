#pragma once

#include "base/cancel.hpp"
#include "base/flat_map.hpp"
#include "library/library.hpp"
#include "library/text_lines.hpp"
#include "library/track_list.hpp"

#include <memory>
#include <mutex>
#include <span>

namespace vantor {

/// A position in `TrackIndex::tracks`.
using TrackPos = Position;
using TrackPositions = Positions;

/// The fold keys of a track's title, artist, album and remixer, in one text joined by spaces, which
/// sorting compares and search words are sought in. A view of a text held elsewhere.
struct TrackFolds {
    std::string_view text;
    std::uint32_t title_end = 0;
    std::uint32_t artist_end = 0;
    std::uint32_t album_end = 0;

    std::string_view title() const { return text.substr(0, title_end); }
    std::string_view artist() const { return part(title_end, artist_end); }
    std::string_view album() const { return part(artist_end, album_end); }
    std::string_view remixer() const { return part(album_end, text.size()); }

  private:
    std::string_view part(std::size_t after, std::size_t end) const {
        return text.substr(after + 1, end - after - 1);
    }
};

/// Makes the fold keys of `track` into `text`, whose earlier content they replace.
TrackFolds fold_track(const Track& track, std::string& text);

/// Where each track's fold keys part in its line: the lengths of its title, artist and album keys
/// in two bytes each, where their ends took four. A line with a part of 65,535 bytes or more, which
/// no real tag holds but any may, keeps its ends whole on the side.
class TrackFoldPlaces {
  public:
    void reserve(std::size_t tracks) { lengths_.reserve(tracks); }
    /// The places of the next track's `folds`.
    void add(const TrackFolds& folds);

    TrackFolds folds(std::string_view line, std::size_t position) const {
        const Lengths lengths = lengths_[position];
        if (lengths.title == kept_whole) [[unlikely]]
            return kept_folds(line, position);
        const std::uint32_t artist_end = lengths.title + 1u + lengths.artist;
        return {line, lengths.title, artist_end, artist_end + 1u + lengths.album};
    }

  private:
    TrackFolds kept_folds(std::string_view line, std::size_t position) const;

    static constexpr std::uint16_t kept_whole = 0xffff;
    struct Lengths {
        std::uint16_t title;
        std::uint16_t artist;
        std::uint16_t album;
    };
    struct Ends {
        std::uint32_t title;
        std::uint32_t artist;
        std::uint32_t album;
        friend bool operator==(const Ends&, const Ends&) = default;
    };
    std::vector<Lengths> lengths_;
    FlatMap<std::uint32_t, Ends> whole_;
};

/// Track ids to positions in a list of tracks. The ids are read from the tracks rather than copied
/// into the table: some five and a half bytes per position, where a map that copied each id takes
/// some eighty.
class TrackIdTable {
  public:
    TrackIdTable() = default;
    /// The last of the tracks with an id, as `find` answers it.
    explicit TrackIdTable(const TrackList& tracks);

    /// The position of the last track of `id` in the tracks the table was made from.
    std::optional<std::size_t> find(const TrackList& tracks, std::string_view id) const;

  private:
    std::uint32_t position_mask() const;
    std::uint32_t tag_of(std::size_t hash) const;

    /// Position plus one in the low `position_bits_`, 0 for an empty slot; above them, bits of the
    /// id's hash that tell most other ids apart without reading them.
    std::vector<std::uint32_t> slots_;
    unsigned position_bits_ = 0;
};

/// Per track, its title, artist, album and remixer lower-cased (not folded) and joined by spaces,
/// which the command palette scores. For nearly every track that is its fold text, which the index
/// holds anyway, so only the texts that folding changed beyond their case are kept on their own.
class TrackSearchTexts {
  public:
    TrackSearchTexts() : folds_(std::make_shared<const TextLines>()) {}
    /// `folds` holds a line per track; `own` the search texts of the tracks at `own_positions`,
    /// which ascend.
    TrackSearchTexts(std::shared_ptr<const TextLines> folds, std::vector<std::uint32_t> own_positions,
                     TextLines own);

    std::size_t size() const { return folds_->size(); }
    std::string_view line(std::size_t position) const;

  private:
    std::shared_ptr<const TextLines> folds_;
    std::vector<std::uint32_t> own_positions_;
    TextLines own_;
};

/// The command palette's last query and its scored results, under a lock of its own. Moving it
/// leaves both sides empty: it is only a cache.
class PaletteCache {
  public:
    using Scored = std::vector<std::pair<std::int32_t, TrackPos>>;
    using Entry = std::pair<std::string, Scored>;

    PaletteCache() = default;
    PaletteCache(PaletteCache&&) noexcept {}
    PaletteCache& operator=(PaletteCache&&) noexcept;

    std::optional<Entry> get() const;
    /// Callable on a shared, read-only index: the cache is no part of what the index says.
    void set(Entry entry) const;

  private:
    mutable std::mutex mutex_;
    mutable std::optional<Entry> entry_;
};

/// Every track that the program knows, with what finding and sorting them needs. Built whole;
/// new tracks make a new index. Lives on the thread that owns it. What is built from the tracks is
/// held behind shared pointers, so that an index whose tracks only changed their plays, stars or
/// ratings shares it with the one before.
struct TrackIndex {
    TrackList tracks;
    /// Per track: title, artist, album and remixer, lower-cased (not folded), joined by spaces.
    std::shared_ptr<const TrackSearchTexts> search_texts = std::make_shared<const TrackSearchTexts>();
    /// Per track, the text of `folds`; the queries' keys share it.
    std::shared_ptr<const TextLines> fold_texts = std::make_shared<const TextLines>();
    /// Artist key, and the fold key of the artist's name, to the tracks credited to that artist.
    /// Empty until `tracks_by_artist` fills it.
    std::shared_ptr<const FiledPositions> by_artist = std::make_shared<const FiledPositions>();
    /// Album id to its tracks, in track order.
    std::shared_ptr<const FiledPositions> by_album = std::make_shared<const FiledPositions>();
    /// Track id to its track; the last one when ids repeat.
    std::shared_ptr<const TrackIdTable> by_id = std::make_shared<const TrackIdTable>();
    PaletteCache palette_cache;
    bool artists_indexed = false;

    TrackIndex() = default;
    /// With `stop` set partway, the index is left unfit for use, for the caller to drop.
    explicit TrackIndex(TrackList tracks, const CancelFlag* stop = nullptr);
    explicit TrackIndex(std::vector<Track> tracks, const CancelFlag* stop = nullptr)
        : TrackIndex(TrackList(std::move(tracks)), stop) {}

    /// The fold keys of a track.
    TrackFolds folds(TrackPos position) const {
        return fold_places_->folds(fold_texts->line(position), position);
    }

    /// The index of `remarked`, tracks that differ from this index's own only in what no index reads
    /// of them (plays, stars, ratings): what was built from the tracks is shared.
    TrackIndex with_tracks_remarked(TrackList remarked) const;

    /// The position of the last track of `id`.
    std::optional<TrackPos> position_of(std::string_view id) const;

    const Track* track_by_id(std::string_view id) const;

    /// The tracks of an album, in track order.
    std::span<const TrackPos> tracks_of_album(std::string_view album_id) const;

    /// The tracks credited to an artist key, in track order; from `by_artist` once it is filled.
    std::vector<const Track*> artist_tracks(const Library& library, std::string_view key) const;

  private:
    std::shared_ptr<const TrackFoldPlaces> fold_places_ = std::make_shared<const TrackFoldPlaces>();
};

/// The ids of the favourite tracks.
StringSet starred_track_ids(std::span<const Track> tracks);
inline StringSet starred_track_ids(const std::vector<Track>& tracks) {
    return starred_track_ids(std::span<const Track>(tracks));
}
StringSet starred_track_ids(const TrackList& tracks);

/// Files every track under its credited artists, as the library resolves them.
void tracks_by_artist(TrackIndex& index, const Library& library, const CancelFlag* stop = nullptr);

/// Whether a track belongs to one music library: by its own library id, else by its album's.
bool in_music_library(const Track& track, const Library& library, std::uint32_t library_id);

/// The tracks of one music library: by their own library id, else by their album's. Once `stop`,
/// when there is one, is set, the index it gives is not whole.
TrackIndex tracks_for_library(const TrackList& tracks, const Library& library, std::uint32_t library_id,
                              const CancelFlag* stop = nullptr);

/// The tracks credited to an artist key or to the fold key of an artist's name, without an index.
std::vector<const Track*> tracks_of_artist(const TrackList& tracks, const Library& library,
                                           std::string_view key);

/// Favourites first, then the most played, then by title byte by byte; stable.
void sort_track_refs(std::vector<const Track*>& tracks);

/// Names tracks read from the server's Subsonic replies as the library does: those replies add a
/// song's subtitle to its title and, on newer releases, an album's version to its name, which the
/// library's records keep apart. A track the library holds takes its title and album from there, and
/// its loudness, which older releases leave out of those replies where a tag says 0; any other takes
/// the name of its album, where the library holds that.
void name_as_library(std::span<Track> tracks, const Library& library, const TrackIndex& known);

}  // namespace vantor
