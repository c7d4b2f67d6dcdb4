/*
 * Runs browse_albums over small libraries and checks its filters, sort orders, tie-breaks,
 * shuffling and grouping. Each test loads albums with have(), which builds the library and then
 * the key table that browse_albums needs beside it. Results are sections of album positions, which
 * names() turns into album names for comparison.
 */
#include "library/query/browse.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using Sort = BrowseSortKey::Kind;
using Filter = BrowseFilter::Kind;

class Browse : public testing::Test {
  protected:
    void have(std::vector<Album> albums) {
        library = Library::from_albums(std::move(albums));
        // The key table is made from the library just assigned, so both must be replaced together;
        // a table from an earlier call would describe other albums.
        keys = std::make_unique<AlbumKeyTable>(library);
    }

    std::vector<BrowseSection> browse(std::vector<BrowseFilter> filters, BrowseSortKey sort = {Sort::Title},
                                      bool descending = false, BrowseGroup group = BrowseGroup::None) const {
        return browse_albums(library, *keys, filters, sort, descending, group);
    }

    /// The album names of one section, in order.
    std::vector<std::string> names(const BrowseSection& section) const {
        std::vector<std::string> shown;
        for (const AlbumIndex position : section.albums) shown.push_back(library.albums[position].name);
        return shown;
    }

    std::vector<std::string> sorted(BrowseSortKey sort, bool descending = false) const {
        // An ungrouped browse gives one section even when nothing matches, so at(0) finds one;
        // grouped results may have none.
        return names(browse({}, sort, descending).at(0));
    }

    Library library;
    // Declared after library, so it is destroyed before the albums it was built from.
    std::unique_ptr<AlbumKeyTable> keys;
};

TEST_F(Browse, KeepsTheAlbumsThatPassEveryFilter) {
    have({
        {.id = "1",
         .name = "a",
         .artist = "X",
         .labels = {"Warp"},
         .genres = {"Techno"},
         .year = 1994,
         .play_count = 3},
        {.id = "2",
         .name = "b",
         .artist = "Y",
         .labels = {"WARP ", "Nova"},
         .release_type = "EP",
         .year = 1999,
         .starred = true,
         .play_count = 1,
         .last_played = 5},
        // Shown as 1999, its original date: the decade filter takes the shown year.
        {.id = "3", .name = "c", .artist = "X", .genres = {"techno"}, .year = 2001, .date = "1999-10-04"},
        {.id = "4", .name = "d", .artist = "Z", .labels = {"Nova"}, .release_type = "ep"},
    });
    // Filters combine with and: warp and nova together leave b alone. Values are compared trimmed
    // and case-folded, so the label warp finds "WARP ". Unplayed goes by the play count and Played
    // by the last play time, so album a, with three plays but no time, passes neither.
    const std::pair<std::vector<BrowseFilter>, std::vector<std::string>> cases[] = {
        {{}, {"a", "b", "c", "d"}},
        {{BrowseFilter::label("warp")}, {"a", "b"}},
        {{BrowseFilter::label("warp"), BrowseFilter::label("nova")}, {"b"}},
        {{BrowseFilter::label("nowhere")}, {}},
        {{BrowseFilter::artist("x")}, {"a", "c"}},
        {{BrowseFilter::artist("x"), BrowseFilter::label("warp")}, {"a"}},
        {{BrowseFilter::genre("techno")}, {"a", "c"}},
        {{BrowseFilter::decade_of(1990)}, {"a", "b", "c"}},
        {{BrowseFilter::release_type("ep")}, {"b", "d"}},
        {{BrowseFilter::of(Filter::Starred)}, {"b"}},
        {{BrowseFilter::of(Filter::Unplayed)}, {"c", "d"}},
        {{BrowseFilter::of(Filter::Played)}, {"b"}},
        {{BrowseFilter::of(Filter::NoLabel)}, {"c"}},
    };
    for (const auto& [filters, shown] : cases) {
        const auto sections = browse(filters);
        // Checked with ASSERT because the lines below index the first section.
        ASSERT_EQ(sections.size(), 1U);
        EXPECT_EQ(sections[0].title, "");
        EXPECT_EQ(names(sections[0]), shown) << testing::PrintToString(shown);
    }
}

TEST_F(Browse, OrdersCatalogueNumbersAsNumbersAndLeavesTheMissingLast) {
    have({
        {.id = "1", .name = "t10", .catalog_num = "KX-10"},
        {.id = "2", .name = "none"},
        {.id = "3", .name = "t9", .catalog_num = "KX-9"},
        {.id = "4", .name = "t10a", .catalog_num = "kx 010A"},
        {.id = "5", .name = "cat2 late", .catalog_num = "CAT2", .year = 2001},
        {.id = "6", .name = "cat2 early", .catalog_num = "cat 2", .year = 1999},
        {.id = "7", .name = "cat2 also early", .catalog_num = "cat-2", .year = 1999},
    });
    // Case, spaces, hyphens and leading zeros do not count, so CAT2, cat 2 and cat-2 are equal and
    // fall back to the year, then the name. Digits compare as numbers, which puts 9 before 10, and
    // the suffix A follows the bare number.
    EXPECT_THAT(sorted({Sort::CatNo}),
                ElementsAre("cat2 also early", "cat2 early", "cat2 late", "t9", "t10", "t10a", "none"));
    // Descending reverses the number and the year but not the name, so "also early" still precedes
    // "early" within 1999. The album without a number stays last.
    EXPECT_THAT(sorted({Sort::CatNo}, true),
                ElementsAre("t10a", "t10", "t9", "cat2 late", "cat2 also early", "cat2 early", "none"));
}

TEST_F(Browse, OrdersByDateWithTheUndatedLastBothWays) {
    have({
        {.id = "1", .name = "dec", .date = "1999-12"},
        {.id = "2", .name = "undated"},
        {.id = "3", .name = "mar", .date = " 1999-03-07 "},
        {.id = "4", .name = "year only", .year = 1999},
        {.id = "5", .name = "bad date", .year = 1980, .date = "soon"},
    });
    // The unreadable date "soon" falls back to the year 1980. A bare 1999 sorts before any month
    // of 1999, and spaces around a date are ignored.
    EXPECT_THAT(sorted({Sort::Year}), ElementsAre("bad date", "year only", "mar", "dec", "undated"));
    EXPECT_THAT(sorted({Sort::Year}, true), ElementsAre("dec", "mar", "year only", "bad date", "undated"));
}

TEST_F(Browse, EveryOrderHasItsTieBreaks) {
    have({
        {.id = "1",
         .name = "B",
         .artist = "Zed",
         .labels = {"Nova"},
         .genres = {"Dub"},
         .added = 10,
         .play_count = 2,
         .last_played = 50,
         .rating = 3},
        {.id = "2", .name = "a", .artist = "amy", .release_type = "LP", .added = 30, .play_count = 2},
        {.id = "3",
         .name = "C",
         .artist = "Amy",
         .labels = {"acid"},
         .release_type = "EP",
         .genres = {"ambient"},
         .added = 20,
         .play_count = 7,
         .last_played = 10,
         .rating = 5},
    });
    // Ties go by title, ascending in both directions: a and C share an artist, and a comes first
    // even when artists run backwards. Albums with no last play, label or type stay last both
    // ways. For example, Type gives EP, LP, none and then LP, EP, none.
    const std::tuple<BrowseSortKey, bool, std::vector<std::string>> cases[] = {
        {{Sort::Title}, false, {"a", "B", "C"}},      {{Sort::Title}, true, {"C", "B", "a"}},
        {{Sort::Artist}, false, {"a", "C", "B"}},     {{Sort::Artist}, true, {"B", "a", "C"}},
        {{Sort::Added}, true, {"a", "C", "B"}},       {{Sort::Plays}, true, {"C", "a", "B"}},
        {{Sort::Plays}, false, {"a", "B", "C"}},      {{Sort::LastPlayed}, true, {"B", "C", "a"}},
        {{Sort::LastPlayed}, false, {"C", "B", "a"}}, {{Sort::Rating}, true, {"C", "B", "a"}},
        {{Sort::Label}, false, {"C", "B", "a"}},      {{Sort::Label}, true, {"B", "C", "a"}},
        {{Sort::Genre}, false, {"C", "B", "a"}},      {{Sort::Type}, false, {"C", "a", "B"}},
        {{Sort::Type}, true, {"a", "C", "B"}},
    };
    for (const auto& [sort, descending, shown] : cases) {
        EXPECT_EQ(sorted(sort, descending), shown)
            << static_cast<int>(sort.kind) << (descending ? " desc" : "");
    }
}

TEST_F(Browse, ShufflesBySeedAlone) {
    std::vector<Album> albums;
    for (int n = 0; n < 12; ++n) albums.push_back({.id = std::to_string(n), .name = std::to_string(n)});
    have(albums);
    // Seed 0 gives the same order as this constant, so the two seeds are interchangeable.
    EXPECT_EQ(sorted(BrowseSortKey::shuffle(0)), sorted(BrowseSortKey::shuffle(0x9e3779b97f4a7c15)));
    // The descending flag has no effect on a shuffle.
    EXPECT_EQ(sorted(BrowseSortKey::shuffle(7), true), sorted(BrowseSortKey::shuffle(7)));
    EXPECT_NE(sorted(BrowseSortKey::shuffle(7)), sorted(BrowseSortKey::shuffle(8)));

    have({{.id = "1", .name = "only"}});
    EXPECT_THAT(sorted(BrowseSortKey::shuffle(3)), ElementsAre("only"));
}

TEST_F(Browse, GroupsByYearAndByArtist) {
    have({
        {.id = "1", .name = "a", .artist = "beta", .year = 2023},
        {.id = "2", .name = "b", .artist = "Alpha", .year = 2024},
        {.id = "3", .name = "c", .artist = "BETA"},
        {.id = "4", .name = "d", .artist = "alpha", .year = 2023},
    });
    const auto years = browse({}, {Sort::Title}, true, BrowseGroup::Year);
    ASSERT_EQ(years.size(), 3U);
    // The direction applies to the year sections as well as to the albums inside them, and the
    // section without a year stays at the end.
    EXPECT_EQ(years[0].title, "2024");
    EXPECT_EQ(years[1].title, "2023");
    EXPECT_THAT(names(years[1]), ElementsAre("d", "a"));
    EXPECT_EQ(years[2].title, "Unknown year");
    EXPECT_EQ(browse({}, {Sort::Title}, false, BrowseGroup::Year)[0].title, "2023");

    const auto artists = browse({}, {Sort::Title}, true, BrowseGroup::Artist);
    ASSERT_EQ(artists.size(), 2U);
    // Artist sections run from A to Z even when the albums inside are descending. The heading
    // takes the spelling of the first album shown: d has "alpha" and b has "Alpha", so d decides.
    EXPECT_EQ(artists[0].title, "alpha");
    EXPECT_THAT(names(artists[0]), ElementsAre("d", "b"));
    EXPECT_EQ(artists[1].title, "BETA");
    EXPECT_THAT(names(artists[1]), ElementsAre("c", "a"));

    EXPECT_TRUE(browse({BrowseFilter::label("none")}, {Sort::Title}, false, BrowseGroup::Artist).empty());
    EXPECT_TRUE(browse({BrowseFilter::label("none")}, {Sort::Title}, false, BrowseGroup::Year).empty());
    // Without grouping, an empty result is one untitled, empty section, where the grouped calls
    // above return no section.
    EXPECT_THAT(browse({BrowseFilter::label("none")}), ElementsAre(BrowseSection{}));
}

}  // namespace
}  // namespace vantor
