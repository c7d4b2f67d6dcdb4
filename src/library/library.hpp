#pragma once

#include "base/cancel.hpp"
#include "base/copy_on_write.hpp"
#include "library/album_list.hpp"
#include "library/artist_tables.hpp"
#include "library/positions.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantor {

/// A position in `Library::albums`. Lists of them are ascending and without repeats, and they are
/// valid only for the `Library` that made them.
using AlbumIndex = Position;
using AlbumIndices = Positions;

/// One of the rows of related albums under an album.
struct RelatedSection {
    /// "MORE BY {}", "MORE ON {}" or "COLLABORATIONS".
    std::string title;
    /// At most six, newest first.
    AlbumIndices albums;

    friend bool operator==(const RelatedSection&, const RelatedSection&) = default;
};

/// One label of the library with a summary of its albums.
struct LabelGroup {
    /// The label's fold key; empty for the "No label" group.
    std::string key;
    /// The trimmed spelling that the group's albums use most.
    std::string name;
    /// The three most common genres, most common first.
    std::vector<std::string> genres;
    std::uint64_t releases = 0;
    std::optional<std::uint16_t> first_year;
    std::optional<std::uint16_t> last_year;

    /// The group of the albums at `indices` (positions in `albums`), filed under `key`.
    static LabelGroup collect(const AlbumList& albums, std::string_view key,
                              std::span<const AlbumIndex> indices);

    friend bool operator==(const LabelGroup&, const LabelGroup&) = default;
};

/// One music library of the server.
struct LibraryRef {
    std::string name;
    std::uint32_t id = 0;

    friend bool operator==(const LibraryRef&, const LibraryRef&) = default;
};

/// The music libraries that the albums belong to, sorted by name when there are several.
std::vector<LibraryRef> libraries_in(const AlbumList& albums);

/// The newest first by year (albums without one last), then by the time of their addition; stable.
void sort_albums_newest_first(const AlbumList& albums, AlbumIndices& indices);

/// The albums, indexed for every album view. Built whole from an album list and never given
/// another album: only ratings, plays and the artists learnt from tracks change afterwards.
/// One owner at a time; no operation fails. The albums' blocks and the indexes are shared by
/// copies until a copy changes them, so that a copy whose albums only change their ratings, stars
/// or plays copies the changed albums' blocks alone.
struct Library {
    AlbumList albums;
    /// The albums without any label.
    CopyOnWrite<AlbumIndices> unlabelled;
    /// Fold key of a label (the empty key included) to the albums that carry it.
    CopyOnWrite<StringMap<AlbumIndices>> by_label;
    /// Artist key, and the fold key of the artist's name, to the albums credited to that artist as
    /// album artist or collaborator. Never the empty key.
    CopyOnWrite<StringMap<AlbumIndices>> by_artist;
    /// Album id to its album; the last one when ids repeat.
    CopyOnWrite<StringMap<AlbumIndex>> by_id;
    CopyOnWrite<ArtistTables> artists;
    /// Raised when the artists learnt from tracks changed what depends on them.
    std::uint64_t revision = 1;
    /// One text per album that free search words are sought in: the folded name, artist, labels,
    /// lower-case catalogue number and collaborator names, joined by spaces.
    CopyOnWrite<std::vector<std::string>> search_texts;

    /// Fills the artist tables from the albums' credits, then indexes them. Albums of another
    /// library are shared with it, block by block, until one of the two changes them.
    static Library from_albums(AlbumList albums);
    static Library from_albums(std::initializer_list<Album> albums) {
        return from_albums(AlbumList(std::vector<Album>(albums)));
    }

    /// Indexes the albums, resolving their credits against `artists`, which the library keeps.
    static Library build(AlbumList albums, ArtistTables artists);

    /// Refiles every album under its artists, after the artist tables or collaborators changed.
    void index_artist_albums();

    /// The albums of one music library, in order, with these artist tables and this revision.
    Library subset_for_library(std::uint32_t library_id) const;

    const Album* album_by_id(std::string_view id) const;
    std::optional<AlbumIndex> album_index(std::string_view id) const;

    /// The albums of an artist key or of the fold key of an artist's name.
    std::span<const AlbumIndex> albums_for_key(std::string_view key) const;

    void set_album_rating(std::string_view id, std::uint8_t rating);
    void set_album_starred(std::string_view id, bool starred);
    void record_album_play(std::string_view id, std::int64_t time_secs);

    // Credits, read against the artist tables.

    /// The names in a credit, without repeats: comma lists and " & " or " + " joins are split
    /// unless they name one listed act whose members are unknown.
    std::vector<std::string> split_credit(std::string_view credit) const;

    /// The artists of a track or album: the listed references, split further where one of them, or
    /// the credit beside a single one, names several artists.
    std::vector<ArtistRef> expand_artist_refs(std::span<const ArtistRef> refs, std::string_view credit) const;

    /// The album artists of an album, split and resolved.
    std::vector<ArtistRef> album_artist_refs(const Album& album) const;

    /// Learns the artists of the tracks: their listed artists, and each artist or remixer that a
    /// track names and its album does not, who becomes a collaborator of that album. Raises
    /// `revision` when anything changed.
    void absorb_track_artists(std::span<const Track> tracks, const CancelFlag* stop = nullptr);

    /// The display name of an artist key or of the fold key of a name.
    std::optional<std::string> artist_name(std::string_view key) const;

    // Album pages.

    /// Up to three rows under an album: more by its artist, more on its first label, and albums
    /// that share a collaborator. No album shows twice, nor the album itself.
    std::vector<RelatedSection> related_sections(std::string_view album_id) const;

    /// The next album from `from` on, in library order, whose artist key is `key` and that is not
    /// in `excluded`; `albums.size()` when there is none.
    AlbumIndex more_by_next(std::string_view key, const std::vector<bool>& excluded, AlbumIndex from) const;

    /// The next album from `from` on that is not excluded and whose artists meet `keys`.
    AlbumIndex collaboration_next(const StringSet& keys, const std::vector<bool>& excluded,
                                  AlbumIndex from) const;

    /// One group per label in key order, then "No label" when some album has none.
    std::vector<LabelGroup> label_groups() const;

    friend bool operator==(const Library&, const Library&) = default;

  private:
    /// Files every album under its artists.
    void file_artist_albums();
    void index_search_texts();
    /// Makes the search texts of the albums at `changed` again.
    void index_search_texts(std::span<const AlbumIndex> changed);
};

}  // namespace vantor
