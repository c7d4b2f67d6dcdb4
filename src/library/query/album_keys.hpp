#pragma once

#include "base/compact_optional.hpp"
#include "library/browse_state.hpp"
#include "library/library.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the queries compare and match albums by, made once per library so that no filter, order or
// search folds a text while it runs, and so that a query over the whole library reads small numbers
// in order rather than chasing texts.

namespace vantor {

/// Views of texts that the table holds: valid while it lives.
struct AlbumKeys {
    /// `fold_key` of the name and of the artist credit.
    std::string_view title;
    std::string_view artist;
    /// Folded, in the album's order.
    std::span<const std::string_view> labels;
    std::span<const std::string_view> genres;
    CompactOptional<std::string_view> release_type;
    /// The catalogue number in lower case, and in its sort form (see `catalog_order`).
    CompactOptional<std::string_view> catalog;
    CompactOptional<std::string_view> catalog_order;
    /// Folded names of the album's `artists` and of its `collaborators`.
    std::span<const std::string_view> artist_names;
    std::span<const std::string_view> collaborator_names;
    std::optional<AlbumDate> date;
};

/// The keys of every album of one library, with the albums of each genre, release type and decade.
/// Build it again with the library, and whenever the library's `revision` moves (its collaborators
/// grow). Safe to read from several threads: the orders that it makes on first use are made once.
class AlbumKeyTable {
  public:
    explicit AlbumKeyTable(const Library& library);
    AlbumKeyTable(const AlbumKeyTable&) = delete;
    AlbumKeyTable& operator=(const AlbumKeyTable&) = delete;

    const AlbumKeys& operator[](AlbumIndex album) const { return keys_[album]; }
    std::size_t size() const { return keys_.size(); }

    /// The albums that carry a folded genre or release type, or a year of a decade; ascending.
    std::span<const AlbumIndex> with_genre(std::string_view key) const;
    std::span<const AlbumIndex> with_release_type(std::string_view key) const;
    std::span<const AlbumIndex> in_decade(std::uint16_t first_year) const;

    /// The place of the album's folded artist among the distinct ones, in byte order.
    std::uint32_t artist_rank(AlbumIndex album) const { return artist_ranks_[album]; }
    std::uint32_t artist_count() const { return artist_count_; }

    /// How the browse orders rank every album: for the keys of fields that never change, the place
    /// of each album in that order; made on first use from `library`, which the table was built from.
    /// `TitleOnly` is the folded title, then library order.
    enum class Ranking : std::uint8_t {
        Catalogue,
        Date,
        Artist,
        Title,
        Added,
        Label,
        Genre,
        Type,
        TitleOnly
    };
    std::span<const std::uint32_t> ranks(const Library& library, Ranking ranking, bool descending) const;
    /// Every album in the order of `ranks`: the album whose rank is `i` is at `i`.
    std::span<const AlbumIndex> ranked(const Library& library, Ranking ranking, bool descending) const;

  private:
    struct Ranks {
        std::once_flag made;
        std::vector<std::uint32_t> ranks;
        std::vector<AlbumIndex> ranked;
    };
    const Ranks& made_ranks(const Library& library, Ranking ranking, bool descending) const;

    /// Blocks of the keys' texts, which stay where they were written.
    class Texts {
      public:
        std::string_view keep(std::string_view text);

      private:
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::size_t left_ = 0;
        char* free_ = nullptr;
    };

    Texts texts_;
    /// The lists' texts, each list's run in one piece.
    std::vector<std::string_view> listed_;
    std::vector<AlbumKeys> keys_;
    StringMap<AlbumIndices> by_genre_;
    StringMap<AlbumIndices> by_release_type_;
    std::unordered_map<std::uint16_t, AlbumIndices> by_decade_;
    std::vector<std::uint32_t> artist_ranks_;
    std::uint32_t artist_count_ = 0;
    mutable std::array<Ranks, 18> ranks_;
};

/// A catalogue number as a text whose byte order is the catalogue order: runs of ASCII digits compare
/// as numbers ("KX-9" before "KX-10"), runs of other letters and digits in lower case byte by byte, a
/// number before a text, and punctuation and spaces count for nothing ("cat 2" equals "CAT2").
std::string catalog_order(std::string_view catalog_num);

}  // namespace vantor
