/*
 * Builds the clickable names of a credit, pairing each with the page its route leads to. Both
 * kinds of credit first ask the library for separate artists, and when it gives none they make a
 * single link from the trimmed text.
 */
#include "ui/kit/artist_links.hpp"

#include "base/text.hpp"
#include "library/artist_route.hpp"

namespace vantor::ui {
namespace {

std::vector<ArtistLink> links_of(const Library& library, const std::vector<ArtistRef>& refs) {
    std::vector<ArtistLink> links;
    links.reserve(refs.size());
    for (const ArtistRef& ref : refs) links.push_back({std::string(ref.name), artist_route(library, ref)});
    return links;
}

}  // namespace

std::vector<ArtistLink> track_artist_links(const Library& library, std::span<const ArtistRef> refs,
                                           std::string_view credit, std::string_view album_artist) {
    const std::vector<ArtistRef> expanded = library.expand_artist_refs(refs, credit);
    if (!expanded.empty()) return links_of(library, expanded);
    // Trimming comes before the test, so a credit of nothing but blanks gives way to the album
    // artist.
    std::string_view name = trim(credit);
    if (name.empty()) name = trim(album_artist);
    if (name.empty()) return {};
    return {{std::string(name), artist_route_by_name(library, name)}};
}

std::vector<ArtistLink> track_artist_links(const Library& library, const QueueItem& item) {
    return track_artist_links(library, item.artists, item.artist, item.album_artist);
}

std::vector<ArtistLink> album_artist_links(const Library& library, const Album& album) {
    const std::vector<ArtistRef> refs = library.album_artist_refs(album);
    if (!refs.empty()) return links_of(library, refs);
    const std::string_view name = trim(album.artist);
    if (name.empty()) return {};
    // The album's own artist id goes along with the name here, whereas a track's bare credit is
    // routed by name alone.
    return {{std::string(name), artist_route(library, ArtistRef{album.artist_id, name})}};
}

}  // namespace vantor::ui
