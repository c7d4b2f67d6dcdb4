/*
 * Checks how build_shelves groups a library's albums by label, genre, artist, decade and release
 * type. Each grouping folds the written names to a key, picks one written form to show, and counts
 * albums rather than mentions. The entries add year spans, top names and a preview, whose numbers
 * are positions of albums in the library.
 */
#include "library/query/shelves.hpp"

#include <gmock/gmock.h>

namespace vantor {

// GoogleTest finds this by the namespace of its argument, so it has to stand in vantor itself;
// inside the unnamed namespace below it would not be found, and failures would print raw bytes.
void PrintTo(const ShelfGroup& group, std::ostream* out) {
    *out << '{' << group.key << ", " << group.name << ", " << group.count << '}';
}

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

ShelfGroup group(std::string key, std::string name, std::uint64_t count) {
    return {std::move(key), std::move(name), count};
}

// The shelves exist even for no albums, and no "No label" group appears unless an album belongs in
// it.
TEST(Shelves, AnEmptyLibraryHasNothingToShelve) {
    const auto shelves = build_shelves(Library::from_albums({}));
    EXPECT_THAT(shelves->label_groups, IsEmpty());
    EXPECT_THAT(shelves->labels, IsEmpty());
    EXPECT_THAT(shelves->genres, IsEmpty());
    EXPECT_THAT(shelves->artists, IsEmpty());
    EXPECT_THAT(shelves->decades, IsEmpty());
    EXPECT_THAT(shelves->artist_groups, IsEmpty());
    EXPECT_THAT(shelves->genre_groups, IsEmpty());
    EXPECT_THAT(shelves->decade_groups, IsEmpty());
    EXPECT_THAT(shelves->release_type_groups, IsEmpty());
}

TEST(Shelves, GroupsNameThemselvesByTheFormUsedMost) {
    const std::vector<Album> albums = {
        {.id = "1", .release_type = " EP", .genres = {"Rock", " rock"}, .year = 1995},
        {.id = "2", .release_type = "  ", .genres = {"ROCK"}, .year = 995},
        {.id = "3", .release_type = "ep", .genres = {"ROCK", "  "}, .year = 2024},
        {.id = "4", .genres = {"Acid"}},
    };
    // "ROCK" is written twice, "Rock" and the trimmed "rock" once each, so "ROCK" names the group.
    // Its count is 3, since the first album counts once for its two forms, and the blank genre
    // makes no group.
    EXPECT_THAT(group_albums_by_genre(albums),
                ElementsAre(group("acid", "Acid", 1), group("rock", "ROCK", 3)));
    // Decades are ordered as numbers: as text, "1990" would come before "990". The album without a
    // year is in no decade.
    EXPECT_THAT(group_albums_by_decade(albums),
                ElementsAre(group("990", "990s", 1), group("1990", "1990s", 1), group("2020", "2020s", 1)));
    const auto shelves = build_shelves(Library::from_albums(albums));
    // "EP" and "ep" are used once each, and the form met first wins the tie. The blank type makes
    // no group.
    EXPECT_THAT(shelves->release_type_groups, ElementsAre(group("ep", "EP", 2)));
    // One album's two written forms count twice towards the forms, once towards the group.
    const std::vector<Album> tie = {{.id = "1", .genres = {"Rock", "rock"}}, {.id = "2", .genres = {"ROCK"}}};
    EXPECT_THAT(group_albums_by_genre(tie), ElementsAre(group("rock", "Rock", 2)));
    EXPECT_EQ(build_shelves(Library::from_albums(tie))->genres.at(0).release_count, 2U);
}

// A label of only spaces gets a row of its own at the front, apart from the album that lists no
// label, whose row comes last.
TEST(Shelves, LabelRowsEndWithTheUnlabelled) {
    const auto shelves = build_shelves(Library::from_albums({
        {.id = "1", .labels = {"Warp"}, .genres = {"IDM"}, .year = 1994, .added = 5},
        {.id = "2", .labels = {"  "}, .added = 9},
        {.id = "3", .year = 2001, .added = 7},
        {.id = "4", .labels = {"WARP"}, .year = 1999, .added = 3},
    }));
    ASSERT_EQ(shelves->labels.size(), 3U);
    const ShelfEntry& blank = shelves->labels[0];
    EXPECT_EQ(blank.key, "");
    EXPECT_THAT(blank.preview, ElementsAre(1));
    const ShelfEntry& warp = shelves->labels[1];
    EXPECT_EQ(warp.key, "warp");
    EXPECT_EQ(warp.release_count, 2U);
    EXPECT_EQ(warp.latest_added, 5);
    EXPECT_EQ(warp.first_year, 1994);
    EXPECT_EQ(warp.last_year, 1999);
    EXPECT_THAT(warp.top_names, ElementsAre("IDM"));
    // The preview runs from newest to oldest by year, 1999 before 1994, although the 1994 album
    // was added later.
    EXPECT_THAT(warp.preview, ElementsAre(3, 0));
    const ShelfEntry& none = shelves->labels[2];
    EXPECT_EQ(none.key, "");
    EXPECT_EQ(none.name, "No label");
    EXPECT_THAT(none.preview, ElementsAre(2));
    EXPECT_EQ(shelves->label_groups.back().name, "No label");
}

TEST(Shelves, ArtistRowsShowTheirTopLabels) {
    const auto shelves = build_shelves(Library::from_albums({
        {.id = "1", .artist = "Zoe", .labels = {"Delta", "alpha"}},
        {.id = "2", .artist = "Zoe", .labels = {"Charlie", "Beta"}},
        {.id = "3", .artist = "zoe", .labels = {"DELTA", "Beta"}},
        {.id = "4", .artist = "Amy & Bo", .artist_id = "ar9"},
        {.id = "5", .artist = "  ", .artist_id = "ar1"},
        {.id = "6", .artist = "Amy", .artists = {{"ar1", "Amy"}}},
    }));
    // The listed Amy gives "Amy & Bo" its id; the album without a credit is filed under its artist id.
    EXPECT_THAT(shelves->artist_groups,
                ElementsAre(group("ar1", "Amy", 2), group("bo", "Bo", 1), group("zoe", "Zoe", 3)));
    EXPECT_THAT(shelves->artists[0].preview, ElementsAre(3, 4, 5));
    EXPECT_EQ(shelves->artists[0].release_count, 2U);
    const ShelfEntry& zoe = shelves->artists.back();
    // Three names at most are shown. Beta and Delta count two albums each, with "DELTA" folded
    // into Delta. Charlie and alpha tie at one, and the capital sorts before the small letter, so
    // Charlie takes the last place.
    EXPECT_THAT(zoe.top_names, ElementsAre("Beta", "Delta", "Charlie"));
    EXPECT_EQ(zoe.release_count, 3U);

    // Two spellings of one label on an album count twice, under the first.
    const auto kit = build_shelves(Library::from_albums({
        {.id = "1", .artist = "Kit", .labels = {"Foxtrot"}},
        {.id = "2", .artist = "Kit", .labels = {"Echo", " echo", "Foxtrot"}},
    }));
    // Echo and Foxtrot both reach two, and the tie goes by name. Were " echo" not counted, Foxtrot
    // would lead by two to one.
    EXPECT_THAT(kit->artists.at(0).top_names, ElementsAre("Echo", "Foxtrot"));
}

// A shelf row tells what the page it opens shows: the artist's collaborations count as they are
// listed there, and a span and a decade take each release's shown date.
TEST(Shelves, RowsCountAndSpanWhatTheirPagesList) {
    const Library library = Library::from_albums({
        {.id = "1", .artist = "Ivy", .artists = {{"ivy", "Ivy"}}, .labels = {"Tide"}, .year = 1990},
        {.id = "2",
         .artist = "Rex",
         .artists = {{"rex", "Rex"}},
         .collaborators = {{"ivy", "Ivy"}},
         .labels = {"Tide"},
         .year = 2001},
        // Shown as 1963, its original date, beside a year of 1970.
        {.id = "3",
         .artist = "Rex",
         .artists = {{"rex", "Rex"}},
         .labels = {"Tide"},
         .year = 1970,
         .date = "1963"},
    });
    const auto shelves = build_shelves(library);
    const auto ivy = std::ranges::find(shelves->artists, std::string("ivy"), &ShelfEntry::key);
    ASSERT_NE(ivy, shelves->artists.end());
    EXPECT_EQ(ivy->release_count, library.albums_for_key("ivy").size());
    // The year 2001 comes from the album on which Ivy is only a collaborator; her own release is
    // from 1990.
    EXPECT_EQ(ivy->last_year, 2001);
    const ShelfEntry& tide = shelves->labels.at(0);
    // Going by the plain years, the span would start at 1970 and a decade of the 1970s would
    // appear below.
    EXPECT_EQ(tide.first_year, 1963);
    EXPECT_EQ(tide.last_year, 2001);
    EXPECT_THAT(shelves->decade_groups,
                ElementsAre(group("1960", "1960s", 1), group("1990", "1990s", 1), group("2000", "2000s", 1)));
    EXPECT_EQ(shelves->decades.at(0).first_year, 1963);
    EXPECT_EQ(shelves->decades.at(0).last_year, 1963);
}

TEST(Shelves, PreviewsShowTheFiveNewest) {
    std::vector<Album> albums;
    for (const auto& [year, added] : std::vector<std::pair<std::optional<std::uint16_t>, std::int64_t>>{
             {2001, 1}, {{}, 9}, {2005, 2}, {2001, 3}, {1990, 4}, {{}, 5}, {2010, 0}}) {
        albums.push_back(
            {.id = std::to_string(albums.size()), .genres = {"Dub"}, .year = year, .added = added});
    }
    const auto shelves = build_shelves(Library::from_albums(albums));
    const ShelfEntry& dub = shelves->genres.at(0);
    // Years 2010, 2005, 2001, 2001 and 1990 in turn, with the 2001 album added later (3 against 1)
    // placed first. The two undated albums would follow but fall past the limit of five.
    EXPECT_THAT(dub.preview, ElementsAre(6, 2, 3, 0, 4));
    EXPECT_EQ(dub.release_count, 7U);
    // The latest time added is taken over all seven albums: the 9 belongs to an undated one that
    // the preview leaves out.
    EXPECT_EQ(dub.latest_added, 9);
    EXPECT_THAT(dub.top_names, IsEmpty());
    const std::vector<Album> undated = {{.id = "1", .genres = {"Dub"}}};
    const auto undated_shelves = build_shelves(Library::from_albums(undated));
    // Without a dated album the span stays absent instead of reading as year 0.
    EXPECT_FALSE(undated_shelves->genres.at(0).first_year);
    EXPECT_FALSE(undated_shelves->genres.at(0).last_year);
}

}  // namespace
}  // namespace vantor
