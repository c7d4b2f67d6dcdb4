#pragma once

#include "library/library.hpp"

#include <optional>
#include <string>
#include <vector>

// What the queries compare and match albums by, made once per library so that no sort, filter or
// search folds a text while it runs.

namespace vantor {

struct AlbumKeys {
    /// `fold_key` of the name and of the artist credit.
    std::string title;
    std::string artist;
    /// Folded, in the album's order.
    std::vector<std::string> labels;
    std::vector<std::string> genres;
    std::optional<std::string> release_type;
    /// The catalogue number in lower case, and in its sort form (see `catalog_order`).
    std::optional<std::string> catalog;
    std::optional<std::string> catalog_order;
    /// Folded names of the album's `artists` and of its `collaborators`.
    std::vector<std::string> artist_names;
    std::vector<std::string> collaborator_names;
    std::optional<AlbumDate> date;
};

/// One per album, in library order. The collaborators grow when the library absorbs the artists of
/// tracks, so build them again whenever the library's `revision` moves.
std::vector<AlbumKeys> album_keys(const Library& library);

/// A catalogue number as a text whose byte order is the catalogue order: runs of ASCII digits compare
/// as numbers ("KX-9" before "KX-10"), runs of other letters and digits in lower case byte by byte, a
/// number before a text, and punctuation and spaces count for nothing ("cat 2" equals "CAT2").
std::string catalog_order(std::string_view catalog_num);

}  // namespace vantor
