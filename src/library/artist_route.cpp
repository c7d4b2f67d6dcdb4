/*
 * Builds the browse state of an artist's page: the reference goes through the library's artist
 * tables first, and the key that comes out becomes the page's scope.
 */
#include "library/artist_route.hpp"

namespace vantor {

NavTarget artist_route(const Library& library, const ArtistRef& artist) {
    const ArtistRef resolved = library.artists->resolve(artist.id, artist.name);
    return BrowseState{
        .sort = {BrowseSortKey::Kind::Year},
        .descending = false,
        .filters = {},
        .scope = BrowseScope::of(BrowseScope::Kind::Artist, artist_key(resolved)),
        .group = BrowseGroup::None,
        .view_mode = ViewMode::Grid,
    };
}

NavTarget artist_route_by_name(const Library& library, std::string_view name) {
    // The empty id makes `resolve` look for one by the name's fold key.
    return artist_route(library, ArtistRef{{}, std::string(name)});
}

}  // namespace vantor
