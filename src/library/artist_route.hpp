#pragma once

#include "library/library.hpp"
#include "library/nav_target.hpp"

namespace vantor {

/// What a click on an artist opens: the Browse page scoped to the artist, by year, in a grid. The
/// key is the id that the library knows for the artist, else the fold key of its name.
NavTarget artist_route(const Library& library, const ArtistRef& artist);

/// `artist_route` of a name without an id.
NavTarget artist_route_by_name(const Library& library, std::string_view name);

}  // namespace vantor
