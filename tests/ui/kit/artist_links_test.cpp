/*
 * Checks which artists a track or an album links to and where each link leads. Tracks go from
 * their listed artists to the album artist, albums to their own credit text, and expected targets
 * come from artist_route() on the same library.
 */
#include "ui/kit/artist_links.hpp"

#include "library/artist_route.hpp"

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

std::vector<std::string> names(const std::vector<ArtistLink>& links) {
    std::vector<std::string> out;
    for (const ArtistLink& link : links) out.push_back(link.name);
    return out;
}

TEST(ArtistLinks, FallBackFromTheCreditsToTheAlbumArtist) {
    Library library;
    library.artists.edit().add_ref({"a1", "Ana"}, true);
    library.artists.edit().add_ref({"b1", "Bo"}, true);
    const std::vector<ArtistRef> listed = {{"a1", "Ana"}, {"b1", "Bo"}};
    EXPECT_THAT(names(track_artist_links(library, listed, "Ana, Bo", "X")),
                testing::ElementsAre("Ana", "Bo"));
    // Nothing is listed and the credit is only spaces, so the album artist is used, trimmed from "
    // X " to "X". With that empty as well, the result is an empty list, not a link without a name.
    EXPECT_THAT(names(track_artist_links(library, {}, "  ", " X ")), testing::ElementsAre("X"));
    EXPECT_THAT(track_artist_links(library, {}, " ", ""), testing::IsEmpty());

    const std::vector<ArtistLink> links = track_artist_links(library, listed, "", "");
    EXPECT_EQ(links[0].target, artist_route(library, listed[0]));
}

TEST(ArtistLinks, OfAnAlbumWithoutListedArtistsUseItsCredit) {
    const Library library;
    const Album album{.id = "al", .artist = " Solo ", .artist_id = "s1"};
    const std::vector<ArtistLink> links = album_artist_links(library, album);
    ASSERT_THAT(names(links), testing::ElementsAre("Solo"));
    // The route is built from the trimmed name together with the album's artist_id.
    EXPECT_EQ(links[0].target, artist_route(library, ArtistRef{"s1", "Solo"}));
    EXPECT_THAT(album_artist_links(library, Album{.artist = "  "}), testing::IsEmpty());
}

}  // namespace
}  // namespace vantor::ui
