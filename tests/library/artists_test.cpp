/*
 * Checks what a library learns from tracks and where an artist link leads. Absorbing tracks adds
 * guests and remixers to the album matched by id, fills the artist tables and raises the revision
 * when something changed. The route tests turn an artist into a browse page whose scope key comes
 * from the ref or those tables, and a browse state into the filters for its query.
 */
#include "library/artist_route.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

Track track_of(std::string album_id, std::string artist, std::vector<ArtistRef> artists = {}) {
    return Track{.id = "t",
                 .title = "T",
                 .artist = std::move(artist),
                 .artists = std::move(artists),
                 .albumId = std::move(album_id)};
}

Library one_album(std::string artist = "A") {
    return Library::from_albums({Album{.id = "al1", .artist = std::move(artist)}});
}

TEST(ArtistAbsorb, MakesNamedGuestsCollaboratorsOfTheirAlbum) {
    Library library = one_album();
    library.absorb_track_artists(std::vector{track_of("al1", "A feat. B")});
    EXPECT_THAT(library.albums[0].collaborators, ElementsAre(ArtistRef{"", "B"}));
    // B came only from splitting the credit text, so it is in the table under its lower-case name
    // but has no credit counted.
    EXPECT_EQ(library.artists->by_name.at("b").credits, 0U);
    EXPECT_EQ(library.revision, 2U);
    EXPECT_THAT(library.albums_for_key("b"), ElementsAre(0));

    // Both tracks name B again, once as "b" with an id; the match by name keeps one collaborator,
    // and the batch moves the revision by one, from 2 to 3.
    library.absorb_track_artists(
        std::vector{track_of("al1", "A ft. B"), track_of("al1", "A", {{"arB", "b"}})});
    EXPECT_THAT(library.albums[0].collaborators, testing::SizeIs(1));
    EXPECT_EQ(library.revision, 3U) << "the listed credit of arB still counts";

    library.absorb_track_artists(std::vector{track_of("al1", "A", {{"arB", "b"}})});
    EXPECT_EQ(library.revision, 3U) << "nothing new";
}

TEST(ArtistAbsorb, SplitsRemixersAndIgnoresUnknownAlbums) {
    Library library = one_album();
    auto remixed = track_of("al1", "A");
    remixed.set_remixer("C & D");
    library.absorb_track_artists(std::vector{remixed});
    EXPECT_THAT(library.albums[0].collaborators, ElementsAre(ArtistRef{"", "C"}, ArtistRef{"", "D"}));

    Library other = one_album();
    // No album takes Z in, yet the listed artist still enters the tables and the revision moves.
    other.absorb_track_artists(std::vector{track_of("elsewhere", "Z", {{"z1", "Z"}})});
    EXPECT_TRUE(other.albums[0].collaborators.empty());
    EXPECT_TRUE(other.artists->is_listed("z"));
    EXPECT_EQ(other.revision, 2U);
}

TEST(ArtistRoutes, ScopeTheBrowsePageToTheArtistsKey) {
    Library library = one_album();
    const auto browse = [](const NavTarget& target) { return std::get<BrowseState>(target); };
    const auto scope_of = [&](const ArtistRef& ref) { return browse(artist_route(library, ref)).scope.key; };
    // The id is the key when there is one, otherwise the lower-cased name.
    EXPECT_EQ(scope_of({"ar1", "Foo"}), "ar1");
    EXPECT_EQ(scope_of({"", "Foo"}), "foo");
    // Two entries share the name: one without an id spelled "Foo", one under ar1 spelled "foo".
    // The lookup by name then prefers the one with an id.
    library.artists.edit().add_ref({"", "Foo"}, true);
    library.artists.edit().add_ref({"ar1", "foo"}, true);
    EXPECT_EQ(browse(artist_route_by_name(library, " Foo ")).scope,
              BrowseScope::of(BrowseScope::Kind::Artist, "ar1"));

    const BrowseState route = browse(artist_route_by_name(library, "Foo"));
    EXPECT_EQ(route.sort, BrowseSortKey{BrowseSortKey::Kind::Year});
    EXPECT_FALSE(route.descending);
    EXPECT_EQ(route.view_mode, ViewMode::Grid);

    EXPECT_EQ(library.artist_name("ar1"), "foo");
    EXPECT_EQ(library.artist_name("foo"), "Foo") << "by_key wins over by_name";
    EXPECT_EQ(library.artist_name("a"), "A");
    EXPECT_EQ(library.artist_name("nobody"), std::nullopt);
}

TEST(ArtistRoutes, ActiveFiltersPutTheScopeFirst) {
    BrowseState state;
    EXPECT_TRUE(state.query_filters().empty());
    // A label scope with an empty key turns into the NoLabel filter, ahead of the state's own
    // filters.
    state.scope = BrowseScope::of(BrowseScope::Kind::Label, "");
    state.filters = {BrowseFilter::genre("techno")};
    EXPECT_THAT(state.query_filters(),
                ElementsAre(BrowseFilter::of(BrowseFilter::Kind::NoLabel), BrowseFilter::genre("techno")));
    EXPECT_EQ(BrowseScope::of(BrowseScope::Kind::RecentlyPlayed).to_filter(),
              BrowseFilter::of(BrowseFilter::Kind::Played));
}

}  // namespace
}  // namespace vantor
