#pragma once

#include "base/cancel.hpp"
#include "base/flat_map.hpp"
#include "library/library.hpp"
#include "library/text_lines.hpp"
#include "library/track_list.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <span>

namespace vantor {

/// A position in `TrackIndex::tracks`.
using TrackPos = Position;
using TrackPositions = Positions;

/// The fold keys of a track's title, artist, album and remixer, which sorting compares and search
/// words are sought in. Views of texts held elsewhere.
struct TrackFolds {
    std::string_view title_key;
    std::string_view artist_key;
    std::string_view album_key;
    std::string_view remixer_key;

    std::string_view title() const { return title_key; }
    std::string_view artist() const { return artist_key; }
    std::string_view album() const { return album_key; }
    std::string_view remixer() const { return remixer_key; }
};

/// Makes the fold keys of `track` into `text`, whose earlier content they replace.
TrackFolds fold_track(const Track& track, std::string& text);

/// The fold keys of every track, with what the tracks of an album repeat held once: a line for
/// each track of its title and remixer keys, joined by a space, and a line of artist and album keys,
/// joined the same way, that every track with the same two shares. A search word, which holds no
/// space, lies in a track's keys when it lies in one of its two lines.
class TrackFoldTexts {
  public:
    /// Makes room for `tracks` whose own lines take some `own_bytes`.
    void reserve(std::size_t tracks, std::size_t own_bytes);
    /// The next track's keys.
    void add(const TrackFolds& folds);
    /// Gives back the room that adding left unused, and what it kept to find the shared lines.
    void shrink_to_fit();

    std::size_t size() const { return own_.size(); }
    TrackFolds folds(std::size_t position) const;
    /// The title and remixer keys alone, the others empty, read from the track's own line.
    TrackFolds own_folds(std::size_t position) const;

    /// A line per track: its title and remixer keys.
    const TextLines& own() const { return own_; }
    /// The lines of artist and album keys, each once.
    const TextLines& shared() const { return shared_; }
    /// The line of `shared()` of the track at `position`.
    std::size_t shared_line(std::size_t position) const { return shared_of_[position]; }
    /// The length of the artist key that starts the line `line` of `shared()`.
    std::size_t artist_length(std::size_t line) const { return artist_lengths_[line]; }

    /// The track's four keys joined by spaces, written into `text` where they must be.
    std::string_view joined(std::size_t position, std::string& text) const;

  private:
    static constexpr std::uint16_t long_title = 0xffff;

    TextLines own_;
    TextLines shared_;
    std::vector<std::uint32_t> shared_of_;
    /// A title key of 65,535 bytes or more, which no real tag holds but any may, keeps its length
    /// on the side.
    std::vector<std::uint16_t> title_lengths_;
    FlatMap<std::uint32_t, std::uint32_t> long_titles_;
    std::vector<std::uint32_t> artist_lengths_;
    /// While adding: a table of hashes of the shared lines, each slot a line plus one or 0.
    std::vector<std::uint32_t> shared_slots_;

    /// The place of the shared line `line`, whose artist key takes `artist_length`: `shared_.size()`
    /// where it is not there yet.
    std::size_t shared_line_of(std::string_view line, std::size_t artist_length);
    std::size_t title_length(std::size_t position) const;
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
    TrackSearchTexts() : folds_(std::make_shared<const TrackFoldTexts>()) {}
    /// `folds` holds the keys of every track; `own` the search texts of the tracks at
    /// `own_positions`, which ascend.
    TrackSearchTexts(std::shared_ptr<const TrackFoldTexts> folds, std::vector<std::uint32_t> own_positions,
                     TextLines own);

    std::size_t size() const { return folds_->size(); }
    /// The track's search text, a view of `text` where it had to be joined there.
    std::string_view line(std::size_t position, std::string& text) const;
    /// The track's search text in pieces that `line` joins with spaces, for a look at its bytes
    /// that joins nothing.
    std::array<std::string_view, 3> pieces(std::size_t position) const;

  private:
    std::shared_ptr<const TrackFoldTexts> folds_;
    std::optional<std::string_view> own_line(std::size_t position) const;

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
    /// Per track, its fold keys; the queries' keys share them.
    std::shared_ptr<const TrackFoldTexts> fold_texts = std::make_shared<const TrackFoldTexts>();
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
    TrackFolds folds(TrackPos position) const { return fold_texts->folds(position); }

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
