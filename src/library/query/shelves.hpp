#pragma once

#include "library/library.hpp"
#include "library/query/shelf_entry.hpp"

#include <memory>
#include <span>

// The shelves of a library and the plain group lists that filter menus, facet counts, search and the
// palette read names and counts from, built once per library.

namespace vantor {

/// Never changes once built. A page tells a new set from the one it cached rows of by its address.
struct ShelfSet {
    std::vector<LabelGroup> label_groups;
    std::vector<ShelfEntry> labels;
    std::vector<ShelfEntry> genres;
    std::vector<ShelfEntry> artists;
    std::vector<ShelfEntry> decades;
    std::vector<ShelfGroup> artist_groups;
    /// The fold key of each artist group's name, in the same order: what a search looks in.
    std::vector<std::string> artist_name_keys;
    std::vector<ShelfGroup> genre_groups;
    std::vector<ShelfGroup> decade_groups;
    std::vector<ShelfGroup> release_type_groups;

    friend bool operator==(const ShelfSet&, const ShelfSet&) = default;
};

/// Everything at once, in "Name" order. Rebuild when the library or its `revision` changes.
std::shared_ptr<const ShelfSet> build_shelves(const Library& library);

// Each group is named by the written form that its albums use most, the one met first on a tie, and
// counts the distinct albums that gave its key.

/// By folded genre, in key order.
std::vector<ShelfGroup> group_albums_by_genre(const AlbumList& albums);
/// By artist key (the id, else the folded name), ordered by folded name.
std::vector<ShelfGroup> group_albums_by_artist(const Library& library);
/// By decade ("1990", named "1990s"), oldest first.
std::vector<ShelfGroup> group_albums_by_decade(const AlbumList& albums);

/// The five newest of the positions: by year (none counting as 0), then by `added`, both descending.
AlbumIndices shelf_preview(const AlbumList& albums, std::span<const AlbumIndex> positions);

}  // namespace vantor
