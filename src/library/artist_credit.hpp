#pragma once

#include "library/track.hpp"

#include <string>
#include <string_view>
#include <vector>

// Credit texts are written for people: "A feat. B", "A • B", "Surname, First". These split them
// into names without knowing any artist; `Library::split_credit` adds what the artist tables know.

namespace vantor {

/// The names of a credit, in order, repeats kept: split at " • ", " · ", " / " and ";", then at the
/// feature words (" feat. ", " vs ", " x " and the like, in any case). Commas and " & " stay.
std::vector<std::string> split_artist_credit(std::string_view credit);

/// The references without repeats by the fold key of their names, the first of each kept; those
/// whose names fold to nothing are dropped. Ids play no part.
std::vector<ArtistRef> dedupe_artist_refs(std::vector<ArtistRef> refs);

}  // namespace vantor
