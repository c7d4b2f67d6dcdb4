#pragma once

#include "library/library.hpp"
#include "library/nav_target.hpp"
#include "library/queue_item.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::ui {

/// One clickable name of an artist credit and the artist page it opens.
struct ArtistLink {
    std::string name;
    NavTarget target;
};

/// The credited artists of a track or queue entry, one link each; falls back to the whole credit
/// text, then the album artist, as one link; empty when nothing is credited.
std::vector<ArtistLink> track_artist_links(const Library& library, std::span<const ArtistRef> refs,
                                           std::string_view credit, std::string_view album_artist);
std::vector<ArtistLink> track_artist_links(const Library& library, const QueueItem& item);

/// The album artists, one link each, else the album's credit text as one link.
std::vector<ArtistLink> album_artist_links(const Library& library, const Album& album);

}  // namespace vantor::ui
