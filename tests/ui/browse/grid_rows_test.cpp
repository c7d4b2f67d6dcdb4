/*
 * Feeds literal albums, tracks, sections and browse states to the functions that decide what the
 * browse and album pages show, and compares the results with expected rows, numbers and texts. No
 * window or server takes part. The grid tests share one vocabulary: `grid_geometry` yields a
 * column count, `grid_rows` cuts sections into rows for such a count, and `grid_key_step` walks
 * the rows it returned. The table-driven tests stream a value of the case into the failure
 * message, so that a failing case can be told from its neighbours.
 */
#include "ui/album/release_model.hpp"
#include "ui/browse/browse_model.hpp"

#include <gtest/gtest.h>

namespace vantor::ui {
namespace {

TEST(GridGeometry, ColumnsFollowTheWidthAndNeverDropBelowOne) {
    struct Case {
        double available_px;
        bool contact;
        int density;
        int columns;
        double content_px;
    };
    // At density 1 one column measures 176 and five measure 968, so a further column costs (968 -
    // 176) / 4 = 198. A sixth would need 1166, more than the 1000 on offer, hence five. With 40 on
    // offer the single column stays and the content is wider than the space. A higher density
    // number gives fewer columns.
    for (const Case& c :
         {Case{1000, false, 1, 5, 968}, Case{1000, true, 1, 6, 869}, Case{40, false, 1, 1, 176},
          Case{1000, false, 0, 6, 998}, Case{1000, false, 2, 4, 898}}) {
        const GridGeometry geometry = grid_geometry(c.available_px, c.contact, c.density);
        EXPECT_EQ(geometry.columns, c.columns) << c.available_px << (c.contact ? " contact" : " grid");
        EXPECT_DOUBLE_EQ(geometry.content_px, c.content_px) << c.available_px;
    }
}

TEST(GridRows, APanelFollowsTheRunThatHoldsTheAlbumAndNothingElseMoves) {
    // Seven albums at five columns make runs of 5 and 2, and B makes one run of 2. With a heading
    // for each section that is 2 + 3 = 5 rows.
    const std::vector<BrowseSection> sections{{"A", {0, 1, 2, 3, 4, 5, 6}}, {"B", {7, 8}}};
    using K = GridRow::Kind;
    const auto closed = grid_rows(sections, 5, true, std::nullopt);
    ASSERT_EQ(closed.size(), 5U);
    EXPECT_EQ(closed[0].kind, K::GroupHeader);
    // The last two numbers bound the run half-open: albums 5 and 6 of section 0, with 7 left out.
    EXPECT_EQ(closed[2], (GridRow{K::Tiles, 0, 5, 7}));

    const auto open = grid_rows(sections, 5, true, AlbumIndex{6});
    ASSERT_EQ(open.size(), 6U);
    // Album 6 lies in the run at row 2, so its panel is row 3. The panel spans no tiles and
    // carries the album in its last field.
    EXPECT_EQ(open[3], (GridRow{K::Expanded, 0, 0, 0, 6}));
    // Every other row is where it was.
    auto without_panel = open;
    without_panel.erase(without_panel.begin() + 3);
    EXPECT_EQ(without_panel, closed);

    // Without headings the sections still break the rows: the nine albums would fit in two rows if
    // they ran on, but B starts a row of its own.
    EXPECT_EQ(grid_rows(sections, 5, false, std::nullopt).size(), 3U);
}

// The keyboard's tile walks the tiles only, row by row, past group headings and an open panel.
TEST(GridKeyStep, WalksTheTilesOnlyAndStaysAtTheEdges) {
    const std::vector<BrowseSection> sections{{"A", {0, 1, 2, 3, 4, 5, 6}}, {"B", {7, 8}}};
    // Heading A, tiles 0-4, tiles 5-6, the panel of album 6, heading B, tiles 7-8.
    const auto rows = grid_rows(sections, 5, true, AlbumIndex{6});
    ASSERT_EQ(rows.size(), 6U);
    // A place counts rows as `grid_rows` returns them, headings and panel included, and a column
    // within that row. A case moves from a place by some rows and columns, so one row down from
    // row 2 lands on row 5, past the panel at 3 and the heading at 4.
    const struct {
        GridPlace from;
        int rows;
        int columns;
        GridPlace to;
    } cases[] = {
        {{-1, 0}, 0, 0, {1, 0}},                          // off the grid: the first tile
        {{0, 0}, 1, 0, {1, 0}},                           // on a heading: the first tile
        {{1, 3}, 0, 1, {1, 4}},  {{1, 4}, 0, 1, {2, 0}},  // past the row's end: the next row
        {{2, 0}, 0, -1, {1, 4}}, {{1, 4}, 1, 0, {2, 1}},  // down to a shorter row: its last tile
        {{2, 1}, 1, 0, {5, 1}},                           // over the panel and the heading
        {{5, 1}, -1, 0, {2, 1}}, {{5, 1}, 0, 1, {5, 1}},  // the last tile stays
        {{1, 0}, 0, -1, {1, 0}},                          // and so does the first
        {{1, 2}, -1, 0, {1, 2}}, {{1, 9}, 0, 0, {1, 4}},  // a column the row lost since
    };
    for (const auto& c : cases) {
        const GridPlace to = grid_key_step(rows, c.from, c.rows, c.columns);
        EXPECT_EQ(to, c.to) << c.from.row << "," << c.from.column << " by " << c.rows << "," << c.columns
                            << " gave " << to.row << "," << to.column;
    }
    // With no rows there is nowhere to go, and the default place comes back despite the step down.
    EXPECT_EQ(grid_key_step({}, {}, 1, 0), GridPlace{});
}

TEST(TileMeta, LeavesOutTheLabelOfItsOwnPageAndTheHiddenCatalogueNumber) {
    Album album;
    album.labels = {"Warp Records"};
    album.catalog_num = "WARP 12";
    album.year = 1994;
    EXPECT_EQ(tile_meta(album, "", true).text, "Warp Records · WARP 12 · 1994");
    // The page is named by its label in lower case, so the match with "Warp Records" has to
    // disregard case.
    EXPECT_EQ(tile_meta(album, "warp records", true).text, "WARP 12 · 1994");
    EXPECT_EQ(tile_meta(album, "warp records", true).label, "");
    EXPECT_EQ(tile_meta(album, "", false).text, "Warp Records · 1994");
    // Missing parts take their separators with them: an album without label, number or year gives
    // an empty text.
    EXPECT_EQ(tile_meta(Album{}, "", true).text, "");

    // An album of several labels names, on its first label's page, the next one, as a link.
    album.labels = {"Warp Records", "Bleep"};
    EXPECT_EQ(tile_meta(album, "warp records", true).text, "Bleep · WARP 12 · 1994");
    EXPECT_EQ(tile_meta(album, "warp records", true).label, "Bleep");
    EXPECT_EQ(tile_meta(album, "bleep", true).label, "Warp Records");
}

// An empty page blames the filters only where some are set, and an empty library for what it is.
TEST(BrowseEmpty, SaysWhyThePageIsEmpty) {
    using Kind = BrowseScope::Kind;
    // `syncing` is left out here, so cases that use this standing are not taken for a library
    // still being fetched.
    const LibraryStanding stocked{.has_albums = true, .configured = true, .signed_in = true};
    const auto state = [](Kind kind, std::vector<BrowseFilter> filters = {}) {
        BrowseState browse;
        browse.scope = BrowseScope::of(kind, "key");
        browse.filters = std::move(filters);
        return browse;
    };
    // The order of precedence shows in the pairs: a filter outweighs the scope's own message,
    // syncing outweighs being signed in or not, and an unconfigured server outweighs the scope of
    // recently played albums.
    const struct {
        BrowseState state;
        LibraryStanding standing;
        std::string title;
    } cases[] = {
        {state(Kind::RecentlyPlayed), stocked, "Nothing played yet"},
        {state(Kind::Favourites), stocked, "No favourite albums"},
        {state(Kind::RecentlyPlayed, {BrowseFilter{BrowseFilter::Kind::Starred}}), stocked,
         "No releases match these filters"},
        {state(Kind::Label), stocked, "No releases match these filters"},
        {state(Kind::All), {.configured = true, .signed_in = true}, "Your library is empty"},
        {state(Kind::All), {.configured = true, .syncing = true}, "Syncing library"},
        {state(Kind::All), {.configured = true, .signed_in = true, .syncing = true}, "Syncing library"},
        // A sign-in that failed, or a server that didn't answer: nothing syncs.
        {state(Kind::All), {.configured = true}, "Not signed in"},
        {state(Kind::RecentlyPlayed), {}, "No releases yet"},
    };
    for (const auto& c : cases) EXPECT_EQ(browse_empty_texts(c.state, c.standing).title, c.title) << c.title;
    EXPECT_EQ(browse_empty_texts(state(Kind::All), {}).text,
              "Connect your Navidrome server to index your library.");
}

TEST(ReleaseRows, HeadsEachDiscOnlyWhenThereAreSeveral) {
    Album album;
    const auto track = [](std::optional<std::uint32_t> disc) {
        Track t;
        t.discNumber = disc;
        return t;
    };
    // Two headings and four tracks make six rows, with the headings at 0 and 3. A track row holds
    // its index in the list passed in, not its row: row 4 is the third track, index 2.
    const auto rows = release_rows(album, {track(1), track(1), track(2), track(2)});
    ASSERT_EQ(rows.size(), 6U);
    EXPECT_EQ(rows[0].heading, "DISC 1");
    EXPECT_EQ(rows[3].heading, "DISC 2");
    EXPECT_EQ(rows[4].track, 2U);
    // A track without a disc number counts as disc 1. Beside disc 1 it makes one disc and no
    // headings, beside disc 2 it makes two discs, so 2 headings + 2 tracks = 4 rows.
    EXPECT_EQ(release_rows(album, {track(std::nullopt), track(1)}).size(), 2U);
    EXPECT_EQ(release_rows(album, {track(std::nullopt), track(2)}).size(), 4U);
    EXPECT_TRUE(release_rows(album, {}).empty());

    EXPECT_EQ(track_number_text(7), "07");
    EXPECT_EQ(track_number_text(123), "123");
    EXPECT_EQ(track_number_text(std::nullopt), "");
}

TEST(ReleaseRows, AnArtistColumnOnlyForTracksCreditedOtherwise) {
    Album album;
    album.artist = "Autechre";
    Track same;
    same.artist = "Autechre";
    Track featured = same;
    // The artist text still equals the album's, so it is the second entry in this list that calls
    // for the column. A track that names no artist does not.
    featured.artists = {{"1", "Autechre"}, {"2", "Rob Brown"}};
    Track unnamed;
    EXPECT_FALSE(release_shows_artist(album, {same, unnamed}));
    EXPECT_TRUE(release_shows_artist(album, {same, featured}));
}

TEST(ReleaseRows, TheCountNamesTheLengthOnlyWhenItIsASecondOrMore) {
    struct Case {
        std::uint32_t songs;
        float seconds;
        const char* text;
    };
    // Seconds are rounded before they are split up: 0.4 becomes 0 and is dropped, 59.5 becomes 60
    // and carries into 1:00, 3599.6 carries into the hour. 3725 is 1 hour, 2 minutes and 5
    // seconds.
    for (const Case& c : {Case{12, 0.4F, "12 tracks"}, Case{12, 59.5F, "12 tracks · 1:00"},
                          Case{12, 3599.6F, "12 tracks · 1:00:00"}, Case{12, 3725, "12 tracks · 1:02:05"},
                          Case{1, 200, "1 tracks · 3:20"}, Case{0, 0, ""}}) {
        Album album;
        album.song_count = c.songs;
        album.duration_secs = c.seconds;
        EXPECT_EQ(album_count_text(album), c.text) << c.seconds;
    }
}

TEST(BrowseChips, NameTheFilterAndFallBackToItsKey) {
    ShelfSet shelves;
    shelves.label_groups = {LabelGroup{.key = "warp", .name = "Warp Records"}};
    shelves.genre_groups = {ShelfGroup{.key = "idm", .name = "IDM"}};
    using K = BrowseFilter::Kind;
    const auto chip = [](K kind, std::string key = {}, std::uint16_t decade = 0) {
        BrowseFilter filter;
        filter.kind = kind;
        filter.key = std::move(key);
        filter.decade = decade;
        return filter;
    };
    EXPECT_EQ(browse_chip_text(chip(K::Label, "warp"), nullptr, &shelves), "label: Warp Records");
    // No label group has this key, so the key itself is shown. The same happens below for an
    // artist when there are no shelves to look in.
    EXPECT_EQ(browse_chip_text(chip(K::Label, "gone"), nullptr, &shelves), "label: gone");
    EXPECT_EQ(browse_chip_text(chip(K::Genre, "idm"), nullptr, &shelves), "genre: IDM");
    EXPECT_EQ(browse_chip_text(chip(K::ArtistScope, "ar-1"), nullptr, nullptr), "artist: ar-1");
    // A decade travels as a number in its own field, and the key stays empty.
    EXPECT_EQ(browse_chip_text(chip(K::Decade, {}, 1990), nullptr, &shelves), "decade: 1990s");
    EXPECT_EQ(browse_chip_text(chip(K::ReleaseType, "ep"), nullptr, &shelves), "type: EP");
    EXPECT_EQ(browse_chip_text(chip(K::Starred), nullptr, &shelves), "favourites");
    EXPECT_EQ(browse_chip_text(chip(K::NoLabel), nullptr, &shelves), "no label");
}

}  // namespace
}  // namespace vantor::ui
