/*
 * Checks the plain data behind the browse views without opening a window: the lines an album table
 * is made of, its cell texts and column widths, the header facts of a scope, an artist's summary
 * and the tracks a page queues. Each test builds a small Library, ShelfSet or TrackIndex by hand,
 * passes it to free functions and compares the values they return. Albums and tracks travel as
 * positions, so a result means something only beside the library, index or track list it was made
 * from. The tests share no state beyond the track_on helper.
 */
#include "ui/browse/album_table_lines.hpp"

#include "ui/browse/scope_header.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vantor::ui {
namespace {

Track track_on(std::string album, std::optional<std::uint32_t> disc, std::uint32_t number,
               std::string title = "t") {
    // The id has to be formatted before album is moved into albumId below, or it would be built
    // from a moved-from string. A missing disc is written as 0 here only: track_on("b",
    // std::nullopt, 2) gets the id "b-0-2" while its discNumber stays empty, which is what the
    // disc heading checks need.
    Track track{.id = fmt::format("{}-{}-{}", album, disc.value_or(0), number), .title = std::move(title)};
    track.albumId = std::move(album);
    track.discNumber = disc;
    track.track = number;
    return track;
}

TEST(TableLines, TheOpenAlbumGetsItsHeaderThenItsDiscsAndTracksOrOneStatusLine) {
    using K = TableLine::Kind;
    // The numbers are album positions, not counts: section A holds albums 0 and 1, section B holds
    // album 2.
    const std::vector<BrowseSection> sections{{"A", {0, 1}}, {"B", {2}}};
    const auto kinds = [](const std::vector<TableLine>& lines) {
        std::vector<K> kinds;
        for (const TableLine& line : lines) kinds.push_back(line.kind);
        return kinds;
    };
    EXPECT_EQ(kinds(table_lines(sections, false, std::nullopt, {}, std::nullopt)),
              (std::vector{K::Album, K::Album, K::Album}))
        << "no headings without groups";

    // Two discs: a heading before each, with the disc each heads.
    const AlbumTracks two_discs{
        AlbumTracks::Loaded{track_on("b", 1, 1), track_on("b", std::nullopt, 2), track_on("b", 2, 1)}};
    // Album 1 is the last of section A, so its header, discs and tracks must come right after its
    // own line and before B's heading. The track without a disc number falls under the heading of
    // disc 1, which gives two tracks there and one under disc 2.
    const auto lines = table_lines(sections, true, AlbumIndex{1}, two_discs, std::nullopt);
    EXPECT_EQ(kinds(lines),
              (std::vector{K::GroupHeader, K::Album, K::Album, K::ExpandedHeader, K::DiscHeading, K::Track,
                           K::Track, K::DiscHeading, K::Track, K::GroupHeader, K::Album}));
    EXPECT_EQ(lines[4].disc, 1U);
    EXPECT_EQ(lines[7].disc, 2U);
    // A line's track is the position in the loaded list, not the number on the disc: the first
    // track of disc 2 is the third one loaded, hence 2.
    EXPECT_EQ(lines[8].track, 2U);
    // One disc, missing numbers counted as 1: no headings.
    const AlbumTracks one_disc{AlbumTracks::Loaded{track_on("b", std::nullopt, 1), track_on("b", 1, 2)}};
    EXPECT_EQ(kinds(table_lines(sections, false, AlbumIndex{2}, one_disc, std::nullopt)),
              (std::vector{K::Album, K::Album, K::Album, K::ExpandedHeader, K::Track, K::Track}));

    struct Case {
        AlbumTracks tracks;
        std::optional<std::string> fallback;
        std::string status;
    };
    // The cases fix which text wins. With nothing loaded or failed yet, the fallback replaces the
    // loading notice; a load that ended with no tracks has a text of its own; and a failure's own
    // message beats the fallback.
    for (const Case& c :
         {Case{{}, std::nullopt, "Loading tracks…"},
          Case{{}, "Not signed in to Navidrome yet", "Couldn't load tracks: Not signed in to Navidrome yet"},
          Case{{AlbumTracks::Loaded{}}, std::nullopt, "No tracks found"},
          Case{{AlbumTracks::Failed{"HTTP 500"}}, "ignored", "Couldn't load tracks: HTTP 500"}}) {
        const auto status = table_lines(sections, false, AlbumIndex{0}, c.tracks, c.fallback);
        // Three albums, the expanded header and one status line make 5. Album 0 is the open one,
        // so the lines run album, header, status, and the status sits at 2.
        ASSERT_EQ(status.size(), 5U);
        EXPECT_EQ(status[2].kind, K::Status);
        EXPECT_EQ(status[2].text, c.status);
    }
}

TEST(TableLines, CountAndLengthAndTheLabelCell) {
    struct Case {
        float seconds;
        std::string text;
    };
    // Seconds are rounded before the format is chosen: 3599.4 becomes 3599 and reads 59:59, while
    // 3599.6 becomes 3600 and moves to the form with hours. A length that rounds to zero, or is
    // negative, is left out together with its separator.
    for (const Case& c : {Case{2710.4F, "12 tracks · 45:10"}, Case{3600, "12 tracks · 1:00:00"},
                          Case{3599.4F, "12 tracks · 59:59"}, Case{3599.6F, "12 tracks · 1:00:00"},
                          Case{0.4F, "12 tracks"}, Case{-3, "12 tracks"}}) {
        EXPECT_EQ(album_summary_text(Album{.song_count = 12, .duration_secs = c.seconds}), c.text)
            << c.seconds;
    }
    // The cell shows the first label and counts the rest, so three labels give +2.
    EXPECT_EQ(album_label_cell(Album{.labels = {"Warp", "Rephlex", "Skam"}}), "Warp +2");
    EXPECT_EQ(album_label_cell(Album{.labels = {"Warp"}}), "Warp");
    EXPECT_EQ(album_label_cell(Album{}), "");
}

TEST(TableColumns, DraggedWidthsWinOverFittedOnesAndTitleAlwaysFlexes) {
    ColumnSet<AlbumColumn> layout = ColumnPrefs::defaults().albums;
    set_column_width(layout, AlbumColumn::Label, 200.0F);
    // One optional width per column, indexed by the enum's value. Columns left empty here, such as
    // CatNo, fall back to their default.
    AlbumFitWidths fitted{};
    fitted[static_cast<std::size_t>(AlbumColumn::Label)] = 120;
    fitted[static_cast<std::size_t>(AlbumColumn::Artist)] = 130;
    const auto sizes = album_column_sizes(layout, fitted);
    ASSERT_EQ(sizes.size(), 7U) << "the seven columns shown as built";
    EXPECT_EQ(sizes[1], (AlbumColumnSize{AlbumColumn::Artist, true, 130}));
    // Title is the column with false, and its 1 is not a width in pixels as the 130 or 200 of its
    // neighbours are.
    EXPECT_EQ(sizes[2], (AlbumColumnSize{AlbumColumn::Title, false, 1}));
    EXPECT_EQ(sizes[3], (AlbumColumnSize{AlbumColumn::Label, true, 200}));
    EXPECT_EQ(sizes[0], (AlbumColumnSize{AlbumColumn::CatNo, true, 104})) << "the default without a fit";

    // Wide texts stop at the column's cap; an empty column keeps room for its header.
    const Library library =
        Library::from_albums({Album{.id = "a", .artist = std::string(200, 'x'), .labels = {"L"}}});
    const AlbumFitTexts texts(library, {{"", {0}}}, true);
    // Charges 7 for each byte and ignores the other two arguments, so the expected widths below
    // are plain arithmetic and need no real font.
    const auto measure = [](std::string_view, std::string_view text, float) {
        return 7.0F * static_cast<float>(text.size());
    };
    const AlbumFitWidths widths = autofit_album_columns(measure, {}, texts);
    // 200 characters measure 1400, far beyond the cap of 280.
    EXPECT_EQ(widths[static_cast<std::size_t>(AlbumColumn::Artist)], 280);
    EXPECT_EQ(widths[static_cast<std::size_t>(AlbumColumn::Label)], 7 * 5 + 23) << "LABEL is wider than L";
    EXPECT_FALSE(widths[static_cast<std::size_t>(AlbumColumn::Title)].has_value());

    // A credit of several artists is measured as its cell reads it: their names, one after another.
    const Library various =
        Library::from_albums({Album{.id = "v",
                                    .artist = "Various",
                                    .artists = {ArtistRef{"1", "Glass Fern"}, ArtistRef{"2", "Holly Marsh"},
                                                ArtistRef{"3", "Kaia Quist"}}}});
    const AlbumFitTexts credits(various, {{"", {0}}}, true);
    const AlbumFitWidths fitted_names = autofit_album_columns(measure, {}, credits);
    // The joined names are 35 characters: 7 * 35 + 4 = 249, still under the cap of 280, so the sum
    // itself is tested. Measuring the artist field "Various" would give only 53.
    EXPECT_EQ(fitted_names[static_cast<std::size_t>(AlbumColumn::Artist)],
              7 * std::string_view("Glass Fern, Holly Marsh, Kaia Quist").size() + 4);

    // A column with nothing to show holds only its header; the dates always hold their width.
    const AlbumFitWidths holds = album_column_holds(measure, {}, credits);
    EXPECT_EQ(holds[static_cast<std::size_t>(AlbumColumn::Label)], 7 * 5 + 23);
    EXPECT_EQ(fitted_names[static_cast<std::size_t>(AlbumColumn::Label)], 156) << "the default, empty";
    EXPECT_EQ(holds[static_cast<std::size_t>(AlbumColumn::Date)],
              fitted_names[static_cast<std::size_t>(AlbumColumn::Date)]);
}

TEST(ScopeHeader, FactsByScope) {
    const Library library =
        Library::from_albums({Album{.id = "a", .play_count = 0}, Album{.id = "b", .play_count = 3}});
    // The groups are written by hand and don't match the two albums above. The 12 releases
    // asserted for Warp can therefore come only from its group, while the unplayed count comes
    // from the library's play counts.
    ShelfSet shelves;
    shelves.label_groups = {LabelGroup{.key = "warp",
                                       .name = "Warp",
                                       .genres = {"Techno", "House"},
                                       .releases = 12,
                                       .first_year = 1994,
                                       .last_year = 2003},
                            LabelGroup{.key = "", .name = "No label", .releases = 1}};
    // Joins caption and facts into one string, with "none" standing for a scope that has no
    // header. A label without a group gives "none", yet a genre without one still gets a header
    // with 0 releases.
    const auto facts = [&](BrowseScope scope) {
        const auto header = scope_header(scope, library, shelves, nullptr);
        return header ? header->caption + " " + header->facts : std::string("none");
    };
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::Label, "warp")),
              "LABEL 12 releases · 1994–2003 · Techno, House");
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::Label, "")), "LABEL 1 releases")
        << "no singular, and the page of the albums without a label has a header";
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::Label, "unknown")), "none");
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::Genre, "jazz")), "GENRE 0 releases");
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::Unplayed)), "UNPLAYED 1 unplayed releases");
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::All)), "none");
    EXPECT_EQ(facts(BrowseScope::of(BrowseScope::Kind::Favourites)), "none");
}

TEST(ScopeHeader, AnArtistsLabelsCountBySpellingAndItsTopTracksPutFavouritesFirst) {
    // The two spellings of Alpha Records differ only in case and must come out as one label, shown
    // as a1 has it. Albums a3 and a4 have no year, so they count as releases but leave the range
    // at 1999–2004.
    const Library library = Library::from_albums({
        Album{.id = "a1", .artist = "Solo", .labels = {"Alpha Records"}, .year = 1999},
        Album{.id = "a2", .artist = "Solo", .labels = {"alpha records"}, .year = 2004},
        Album{.id = "a3", .artist = "Solo", .labels = {"Beta"}},
        Album{.id = "a4", .artist = "Solo", .labels = {"Beta"}},
    });
    std::vector<Track> tracks;
    const auto add = [&](std::string title, std::uint32_t plays, bool starred) {
        Track track{.id = title, .title = title, .artist = "Solo"};
        track.albumId = "a1";
        track.playCount = plays;
        if (starred) track.set_starred("2024-01-01T00:00:00Z");
        tracks.push_back(std::move(track));
    };
    add("quiet", 1, false);
    add("loved less", 2, true);
    add("loud", 9, false);
    add("loved more", 5, true);
    add("b", 4, false);
    add("a", 4, false);
    const TrackIndex index(std::move(tracks));
    const ArtistSummary summary = artist_summary(library, index, "solo");
    EXPECT_EQ(summary.facts, "4 releases · 1999–2004");
    EXPECT_EQ(summary.top_labels, (std::vector<std::string>{"Alpha Records", "Beta"}));
    std::vector<std::string> titles;
    for (const TrackPos track : summary.top_tracks) titles.emplace_back(index.tracks[track].title);
    // Both favourites lead, by plays among themselves, so "loved less" with 2 plays stands before
    // "loud" with 9. The tie at 4 plays goes to "a" although "b" was added first, so the title
    // decides. The list ends after four, which drops "b" and "quiet".
    EXPECT_EQ(titles, (std::vector<std::string>{"loved more", "loved less", "loud", "a"}));
}

TEST(ScopeTracks, PlayTakesThePageInOrderByDiscAndTrackAndStopsAt250) {
    const Library library = Library::from_albums({Album{.id = "x"}, Album{.id = "y"}});
    std::vector<Track> tracks;
    // Each disc of x is added backwards: i = 0 is disc 1 track 100, i = 99 is disc 1 track 1 and i
    // = 100 is disc 2 track 100. Played in the order added, x would fail the checks below.
    for (std::uint32_t i = 0; i < 200; ++i) tracks.push_back(track_on("x", 1 + i / 100, 100 - i % 100));
    for (std::uint32_t i = 0; i < 100; ++i) tracks.push_back(track_on("y", 1, i + 1));
    const TrackIndex index(std::move(tracks));
    // The page lists y first.
    const std::vector<BrowseSection> sections{{"", {1, 0}}};
    const auto played = scope_tracks(library, index, sections, false, 0);
    // An ASSERT, since the lines below index up to 200. Album y fills positions 0 to 99, disc 1 of
    // x fills 100 to 199, and disc 2 starts at 200 and is cut off by the limit.
    ASSERT_EQ(played.size(), scope_queue_limit);
    EXPECT_EQ(*index.tracks[played[0]].albumId, "y");
    EXPECT_EQ(index.tracks[played[99]].track, 100U);
    EXPECT_EQ(*index.tracks[played[100]].albumId, "x");
    EXPECT_EQ(index.tracks[played[100]].track, 1U) << "disc 1 from its first track";
    EXPECT_EQ(index.tracks[played[100]].discNumber, 1U);
    EXPECT_EQ(index.tracks[played[199]].discNumber, 1U);
    EXPECT_EQ(index.tracks[played[200]].discNumber, 2U);
    EXPECT_EQ(index.tracks[played[200]].track, 1U);

    const auto shuffled = scope_tracks(library, index, sections, true, 7);
    EXPECT_EQ(shuffled.size(), scope_queue_limit);
    EXPECT_NE(shuffled, played);
    EXPECT_TRUE(std::ranges::any_of(shuffled, [&](TrackPos t) { return index.tracks[t].discNumber == 2U; }))
        << "drawn from all 300";
    // A section without albums gives an empty queue.
    EXPECT_TRUE(scope_tracks(library, index, {{"", {}}}, false, 0).empty());
}

}  // namespace
}  // namespace vantor::ui
