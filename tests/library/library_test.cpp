/*
 * Builds small catalogues with Library::from_albums and checks what is derived from them: lookup
 * tables, label groups, subsets and the related sections of an album page. Albums are referred to
 * by position in library.albums, so the expected numbers follow the order in which a test lists
 * them. Lookup keys are trimmed and case-folded, while shown names keep a spelling found in the
 * data.
 */
#include "library/library.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Designated initialisers must follow this declaration order. Fields with no place here, such as
// genres, are set on the Album that album() returns.
struct Made {
    std::string id;
    std::string artist = "Someone";
    std::vector<std::string> labels = {};
    std::optional<std::uint16_t> year = {};
    std::int64_t added = 0;
};

Album album(Made made) {
    return Album{.id = std::move(made.id),
                 .name = "Name",
                 .artist = std::move(made.artist),
                 .labels = std::move(made.labels),
                 .year = made.year,
                 .added = made.added};
}

std::vector<AlbumIndex> listed(std::span<const AlbumIndex> indices) {
    return {indices.begin(), indices.end()};
}

TEST(Library, FilesAlbumsByLabelIdAndArtist) {
    auto with_blank_label = album({.id = "b", .labels = {"  "}});
    auto listed_pair = album({.id = "c", .artist = "A & B"});
    listed_pair.artists = {{"ar1", "A"}, {"", "B"}};
    Library library =
        Library::from_albums({album({.id = "a", .artist = "Solo", .labels = {"Warp", "WARP"}}),
                              with_blank_label, listed_pair, album({.id = "a", .artist = "Other"})});

    // Warp and WARP fold to one key, and the album is listed under it once, not twice.
    EXPECT_THAT(library.by_label->at("warp"), ElementsAre(0));
    // A label of spaces is trimmed to the empty key and filed there, apart from albums whose label
    // list is empty.
    EXPECT_THAT(library.by_label->at(""), ElementsAre(1));
    EXPECT_THAT(*library.unlabelled, ElementsAre(2, 3));
    // Albums 0 and 3 share this id, and the later one wins the lookup.
    EXPECT_EQ(library.album_by_id("a"), &library.albums[3]);
    EXPECT_EQ(library.album_by_id("zz"), nullptr);
    // The credit of album 2 is found by its artist id and by its folded name alike.
    EXPECT_THAT(listed(library.albums_for_key("ar1")), ElementsAre(2));
    EXPECT_THAT(listed(library.albums_for_key("a")), ElementsAre(2));
    EXPECT_THAT(listed(library.albums_for_key("solo")), ElementsAre(0));
    EXPECT_THAT(listed(library.albums_for_key("")), IsEmpty());
    EXPECT_EQ(library.revision, 1U);

    // Edits by id resolve to the same album as the lookup, so position 3 changes and position 0
    // does not.
    library.set_album_rating("a", 4);
    library.record_album_play("a", 1'700'000'000);
    EXPECT_EQ(library.albums[0].rating, 0);
    EXPECT_EQ(library.albums[3].rating, 4);
    EXPECT_EQ(library.albums[3].play_count, 1U);
    EXPECT_EQ(library.albums[3].last_played, 1'700'000'000);
}

TEST(Library, LearnsOnlySingleNameCreditsFromAlbums) {
    const Library library = Library::from_albums(
        {album({.id = "1", .artist = " Foo; "}), album({.id = "2", .artist = "Bar feat. Baz"})});
    EXPECT_THAT(library.artists->by_name, testing::SizeIs(1));
    // The count of 0 shows that an album credit makes a name known without listing it.
    EXPECT_EQ(library.artists->by_name.at("foo;"), (ArtistEntry{"foo;", "Foo;", 0}));
    EXPECT_FALSE(library.artists->is_listed("foo;"));
}

TEST(Library, ANameMetLaterWithAnIdTakesIt) {
    ArtistTables tables;
    // The result tells whether a name or id was added or changed; a higher count alone gives
    // false.
    EXPECT_TRUE(tables.add_ref({"", "Foo"}, true));
    EXPECT_FALSE(tables.add_ref({"", "FOO"}, true));
    EXPECT_TRUE(tables.add_ref({"ar1", "foo"}, false));
    EXPECT_FALSE(tables.add_ref({"ar1", "Foo"}, true));
    EXPECT_FALSE(tables.add_ref({"", "  "}, true));
    // Three calls passed true with a non-blank name, hence the count of 3. The spelling that came
    // with the id replaces Foo here, while by_key keeps Foo under the folded name.
    EXPECT_EQ(tables.by_name.at("foo"), (ArtistEntry{"ar1", "foo", 3}));
    EXPECT_EQ(tables.by_key.at("foo"), "Foo");
    EXPECT_EQ(tables.by_key.at("ar1"), "foo");
}

TEST(Library, ASubsetKeepsItsParentsArtistsAndRevision) {
    auto first = album({.id = "1"});
    first.library_id = 2;
    Library library = Library::from_albums({album({.id = "0"}), first});
    library.revision = 7;
    // No album credits this artist, so a subset that rebuilt its artists from its own albums would
    // lack it.
    library.artists.edit().add_ref({"ar", "Known"}, true);

    const Library subset = library.subset_for_library(2);
    ASSERT_THAT(subset.albums, testing::SizeIs(1));
    // Positions are counted afresh: this album is at 1 in the parent.
    EXPECT_EQ(subset.by_id->at("1"), 0U);
    EXPECT_EQ(subset.revision, 7U);
    EXPECT_EQ(subset.artists, library.artists);
    EXPECT_THAT(library.subset_for_library(9).albums, IsEmpty());
}

TEST(LabelGroups, NameEachLabelByItsCommonestSpelling) {
    auto a = album({.id = "a", .labels = {"Warp"}, .year = 1999});
    a.genres = {"Techno", "IDM", "Ambient"};
    auto b = album({.id = "b", .labels = {" WARP "}, .year = 1993});
    b.genres = {"techno", "techno"};
    auto c = album({.id = "c", .labels = {"WARP"}});
    c.genres = {"techno", "Electro"};
    const Library library =
        Library::from_albums({a, b, c, album({.id = "d", .labels = {"\t"}}), album({.id = "e"}),
                              album({.id = "f", .labels = {"Ninja"}})});

    const auto groups = library.label_groups();
    ASSERT_THAT(groups, testing::SizeIs(4));
    EXPECT_EQ(groups[0].key, "");
    EXPECT_EQ(groups[1].name, "Ninja");
    // WARP occurs twice after trimming, against one Warp. Genres go by frequency with case
    // ignored, then by name, and stop at three: Ambient, Electro and IDM tie, so IDM drops out.
    // Album c has no year and leaves the span at 1993 to 1999.
    EXPECT_EQ(groups[2], (LabelGroup{"warp", "WARP", {"techno", "Ambient", "Electro"}, 3, 1993, 1999}));
    // The unlabelled group comes last although its empty key would sort first, as the blank
    // label's group does.
    EXPECT_EQ(groups[3], (LabelGroup{"", "No label", {}, 1, std::nullopt, std::nullopt}));

    const std::vector pair{album({.id = "x", .labels = {"Warp"}}), album({.id = "y", .labels = {"WARP"}})};
    const AlbumIndex both[] = {0, 1};
    // With one use each, the tie goes to the spelling of the first album, not to the one first in
    // byte order.
    EXPECT_EQ(LabelGroup::collect(pair, "warp", both).name, "Warp");
}

TEST(LabelGroups, OnePassOverTheLibraryGivesWhatEachGroupGivesAlone) {
    // Spellings and genres drawn from small sets, so that groups share them and ties come up.
    const std::vector<std::string> labels = {"Warp", "WARP", " warp", "Ninja", "ninja tune", "R&S", "\t"};
    const std::vector<std::string> genres = {"Techno", "techno", "IDM", "Ambient", "ambient", "Dub"};
    std::vector<Album> albums;
    std::uint32_t seed = 7;
    const auto next = [&](std::size_t below) {
        // The fixed seed repeats the same albums on each run. Unsigned arithmetic wraps without
        // undefined behaviour, and the high bits are returned because the low bits of such a
        // generator repeat after short cycles.
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % below;
    };
    for (int i = 0; i < 300; ++i) {
        Album made = album({.id = std::to_string(i)});
        std::vector<std::string> made_labels;
        std::vector<std::string> made_genres;
        for (std::size_t n = next(3); n > 0; --n) made_labels.push_back(labels[next(labels.size())]);
        for (std::size_t n = next(4); n > 0; --n) made_genres.push_back(genres[next(genres.size())]);
        made.labels = std::move(made_labels);
        made.genres = std::move(made_genres);
        if (next(4) != 0) made.year = static_cast<std::uint16_t>(1980 + next(40));
        albums.push_back(std::move(made));
    }
    const Library library = Library::from_albums(albums);

    std::vector<LabelGroup> alone;
    for (const auto& [key, indices] : *library.by_label)
        alone.push_back(LabelGroup::collect(library.albums, key, indices));
    // Sorting by key removes any dependence on the iteration order of by_label. The unlabelled
    // group is appended afterwards, since label_groups() puts it last.
    std::ranges::sort(alone, {}, &LabelGroup::key);
    alone.push_back(LabelGroup::collect(library.albums, "", *library.unlabelled));
    alone.back().name = "No label";
    EXPECT_EQ(library.label_groups(), alone);
}

TEST(LabelGroups, MusicLibrariesAreNamedAndSortedByName) {
    const auto in = [](std::uint32_t id, std::optional<std::string> name) {
        return Album{.library_id = id, .library_name = std::move(name)};
    };
    // The first name met for an id stays, so Other is ignored. A missing name becomes Library 2,
    // and an album without a library adds nothing.
    EXPECT_THAT(libraries_in(std::vector{in(1, "Main"), in(2, std::nullopt), Album{}, in(1, "Other")}),
                ElementsAre(LibraryRef{"Library 2", 2}, LibraryRef{"Main", 1}));
    // An empty name gives way to a later real one. The two names are equal when case is ignored,
    // so the lower id goes first.
    EXPECT_THAT(libraries_in(std::vector{in(5, ""), in(5, "Late"), in(3, "late")}),
                ElementsAre(LibraryRef{"late", 3}, LibraryRef{"Late", 5}));
    EXPECT_THAT(libraries_in(std::vector{Album{}}), IsEmpty());
}

TEST(RelatedSections, ShowEachAlbumOnceNewestFirst) {
    // The first "page" is a namesake: the page album is the last with the id.
    std::vector<Album> albums{album({.id = "page", .artist = "Ana"})};
    for (int i = 0; i < 9; ++i) {
        albums.push_back(album({.id = fmt::format("by{}", i),
                                .artist = "ANA",
                                .labels = {"Nova"},
                                .year = static_cast<std::uint16_t>(1990 + i % 3),
                                .added = i}));
    }
    albums.push_back(album({.id = "undated", .artist = "Bo", .labels = {"nova"}}));
    albums.push_back(album({.id = "label", .artist = "Bo", .labels = {"Nova"}, .year = 1980}));
    albums.push_back(album({.id = "guest", .artist = "Guest"}));
    albums.push_back(album({.id = "page", .artist = "Ana", .labels = {"Nova", "Other"}}));
    albums.back().collaborators = {{"", "Guest"}};
    const Library library = Library::from_albums(albums);

    const auto sections = library.related_sections("page");
    const auto ids = [&](const RelatedSection& section) {
        std::vector<std::string> found;
        for (const AlbumIndex i : section.albums) found.push_back(library.albums[i].id);
        return found;
    };
    ASSERT_THAT(sections, testing::SizeIs(3));
    EXPECT_EQ(sections[0].title, "MORE BY ANA");
    // Years run 1990, 1991, 1992 in turn, so by8, by5 and by2 share 1992 and are ordered by the
    // latest added. The section stops at six, which drops the three albums of 1990.
    EXPECT_THAT(ids(sections[0]), ElementsAre("by8", "by5", "by2", "by7", "by4", "by1"));
    EXPECT_EQ(sections[1].title, "MORE ON NOVA");
    // The albums by Ana are also on Nova but are left out here, even those the first section had
    // no room for. An undated album follows the dated ones.
    EXPECT_THAT(ids(sections[1]), ElementsAre("label", "undated"));
    EXPECT_EQ(sections[2].title, "COLLABORATIONS");
    EXPECT_THAT(ids(sections[2]), ElementsAre("guest"));
    EXPECT_THAT(library.related_sections("absent"), IsEmpty());
    EXPECT_THAT(Library::from_albums({album({.id = "alone"})}).related_sections("alone"), IsEmpty());
}

}  // namespace
}  // namespace vantor
