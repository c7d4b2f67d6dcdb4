/*
 * Covers the track list from its data to its columns: which rows are shown and in what order, what
 * each cell says, and how wide each column becomes. The order tests build a small library with one
 * shared album and read the result back as track ids. The cell tests start from a queue item, its
 * track and an album that may be absent. The width tests replace font measuring with 5 px per
 * character, so that expected widths can be worked out by hand.
 */
#include "ui/tracks/track_order.hpp"

#include "library/library_load.hpp"
#include "ui/tracks/column_sizes.hpp"
#include "ui/tracks/track_cells.hpp"

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

using enum TrackColumn;

// The album id matches the one album Shelf builds, so its label and genres count for each track.
// The 187 seconds are 3:07.
Track track(std::string id, std::string title, std::string artist, std::uint32_t plays = 0) {
    Track t;
    t.id = std::move(id);
    t.title = std::move(title);
    t.artist = std::move(artist);
    t.playCount = plays;
    t.albumId = "a1";
    t.album = "Rooms";
    t.duration = 187;
    return t;
}

struct Shelf {
    LoadedLibrary loaded;

    explicit Shelf(std::vector<Track> tracks) {
        vantor::Album album;
        album.id = "a1";
        album.name = "Rooms";
        album.labels = {"Warp"};
        album.genres = {"Deep House"};
        album.year = 1994;
        loaded = build_loaded_library({album}, std::move(tracks));
    }

    // A null set puts no limit on the tracks, while an empty one lets none through. The rows are
    // positions in the loaded tracks, so they are turned into ids here to keep the expectations
    // readable.
    std::vector<std::string> ids(const TracksView& view, std::string_view filter = {},
                                 const StringSet* only = nullptr) const {
        const auto words = filter_words(filter);
        std::vector<std::string> out;
        for (const TrackPos row : order_tracks(loaded.tracks, loaded.library, only, words, view).rows) {
            out.emplace_back(loaded.tracks.tracks[row].id);
        }
        return out;
    }
};

TEST(TracksOrder, FiltersByEveryWordInAnyFieldAndSortsWithTiesByArtist) {
    const Shelf shelf({track("1", "Deep Blue", "Zed", 4), track("2", "Shallow", "Amy", 4),
                       track("3", "Deep-house", "Bo", 9), track("4", "Nothing", "Cy", 0)});
    // Both words occur in the genre, so all four tracks match, whatever their titles. The default
    // order by artist then gives Amy, Bo, Cy, Zed.
    EXPECT_THAT(shelf.ids({}, "  DEEP   house "), testing::ElementsAre("2", "3", "4", "1"))
        << "house is in every album's genres";
    // The hyphen doesn't split the word. The genre is written with a space, so just the title of
    // track 3 matches.
    EXPECT_THAT(shelf.ids({}, "deep-house"), testing::ElementsAre("3"));
    EXPECT_THAT(shelf.ids({}, "   "), testing::SizeIs(4));
    const TracksView most_played = sorted_by_button({}, TrackSortKey::Plays);
    EXPECT_TRUE(most_played.descending);
    // Tracks 1 and 2 tie at 4 plays, and Amy comes before Zed.
    EXPECT_THAT(shelf.ids(most_played), testing::ElementsAre("3", "2", "1", "4"));
    // The second press turns the play counts round but not the tie: Amy still comes before Zed, so
    // this is not the previous list reversed.
    EXPECT_THAT(shelf.ids(sorted_by_button(most_played, TrackSortKey::Plays)),
                testing::ElementsAre("4", "2", "1", "3"));
    const StringSet none;
    EXPECT_THAT(shelf.ids({}, "", &none), testing::IsEmpty());
}

TEST(TracksOrder, ARandomOrderIsTheSeedsOwn) {
    std::vector<Track> tracks;
    // Equal titles and artists leave nothing but the seed to set the order. With 40 tracks, two
    // seeds are very unlikely to agree by chance.
    for (int i = 0; i < 40; ++i) tracks.push_back(track(std::to_string(i), "T", "A"));
    const Shelf shelf(std::move(tracks));
    TracksView random{.sort = TrackSortKey::Random, .seed = 42};
    const auto first = shelf.ids(random);
    EXPECT_EQ(shelf.ids(random), first);
    random.seed = 43;
    EXPECT_NE(shelf.ids(random), first);
}

TEST(TracksOrder, HeaderClicksFlipTheOrderShownElseStartTheColumnsWay) {
    const TracksView by_artist{};
    // The default view is by artist, ascending, so a click on that header flips it. The others
    // start their own way: Title ascending, Time descending.
    EXPECT_TRUE(sorted_by_column(by_artist, Artist)->descending);
    EXPECT_FALSE(sorted_by_column(by_artist, Title)->descending);
    EXPECT_EQ(sorted_by_column(by_artist, Time)->sort, TrackSortKey::Time);
    EXPECT_TRUE(sorted_by_column(by_artist, Time)->descending);
    // Not each column can be sorted by, and not each sort has a column: Star gives no view, and
    // Added no header to mark.
    EXPECT_FALSE(sorted_by_column(by_artist, Star));
    EXPECT_FALSE(column_of_sort(TrackSortKey::Added));
    EXPECT_EQ(column_of_sort(TrackSortKey::Time), Time);
}

TEST(TracksOrder, SummaryAndNumbersAndPlayWindow) {
    EXPECT_EQ(tracks_summary(1, 187), "1 track · 3:07");
    // 3787 seconds are 3600 + 3 * 60 + 7. The hour appears just when it is needed, and a total of
    // 0 is left out.
    EXPECT_EQ(tracks_summary(12, 3787), "12 tracks · 1:03:07");
    EXPECT_EQ(tracks_summary(12, 0), "12 tracks");
    EXPECT_EQ(tracks_summary(0, 0), "0 tracks");
    // Row numbers count from 1 and are padded to two digits.
    EXPECT_EQ(row_number_text(0), "01");
    EXPECT_EQ(row_number_text(99), "100");
    std::vector<TrackPos> rows(1200);
    // At most 500 rows are taken from the start position. From 1000 the remaining 200 are left,
    // and a start past the end gives an empty range instead of reading outside the rows.
    EXPECT_EQ(rows_from(rows, 0).size(), 500U);
    EXPECT_EQ(rows_from(rows, 1000).size(), 200U);
    EXPECT_EQ(rows_from(rows, 5000).size(), 0U);
}

TEST(TrackCells, ShowWhatTheTrackHasAndNothingElse) {
    vantor::Album album;
    album.id = "a1";
    album.date = "1994-03-01";
    album.year = 1994;
    Track t = track("1", "Song (Foo Remix)", "A");
    QueueItem item{.track_id = "1",
                   .title = std::string(t.title),
                   .album_id = "a1",
                   .album_name = "Rooms",
                   .labels = {"Warp"},
                   .catalog_num = "WARP 1",
                   .duration_secs = 4503,
                   .bpm = 0,
                   .remixer = "Foo"};
    RowCells cells = row_cells(item, t, &album, {}, {.show_catno = true});
    // The title already names Foo, so the remixer is not repeated. Under "Song (Bar Mix)" below,
    // it is shown.
    EXPECT_EQ(cells.remixer, "");
    EXPECT_EQ(cells.label, "Warp · WARP 1");
    EXPECT_TRUE(cells.label_link);
    EXPECT_EQ(cells.year, "1994-03-01");
    EXPECT_TRUE(cells.year_link);
    // Minutes run past 59 in a cell: 4503 = 75 * 60 + 3. The summary line would show hours.
    EXPECT_EQ(cells.time, "75:03");
    EXPECT_EQ(cells.bpm, "");
    EXPECT_EQ(cells.plays, "") << "no history on this list";

    item.title = "Song (Bar Mix)";
    // With no label left, the catalogue number stands alone and there is nothing to link to.
    item.labels.clear();
    item.duration_secs = 0;
    // Just the year goes and the date stays, which shows that the link can be drawn from the date.
    // Once the date is reset as well, the link is gone.
    album.year.reset();
    t.playCount = 3;
    cells = row_cells(item, t, &album, {}, {.show_catno = true, .history = true});
    EXPECT_EQ(cells.remixer, "rmx · Foo");
    EXPECT_EQ(cells.label, "WARP 1");
    EXPECT_FALSE(cells.label_link);
    EXPECT_TRUE(cells.year_link) << "the shown date's year leads to its decade";
    EXPECT_EQ(cells.time, "0:00");
    EXPECT_EQ(cells.plays, "3");
    EXPECT_EQ(row_cells(item, t, nullptr, {}, {.show_catno = false}).label, "");
    EXPECT_EQ(row_cells(item, t, nullptr, {}, {}).year, "");
    album.date.reset();
    EXPECT_FALSE(row_cells(item, t, &album, {}, {}).year_link);

    EXPECT_EQ(std::get<BrowseState>(decade_target(1994)).scope.decade, 1990);
    // The parentheses hold the album, and stay when it is empty.
    EXPECT_EQ(track_info_text(QueueItem{.title = "T", .artist = "A"}), "A — T ()");
}

TEST(ColumnSizes, PlaceTheButtonsBeforeTheClosingStarAndTime) {
    const auto columns = [](const ColumnSet<TrackColumn>& layout) {
        std::vector<TrackColumn> out;
        for (const ColumnSize& size : track_column_sizes(layout, {})) out.push_back(size.column);
        return out;
    };
    ColumnSet<TrackColumn> layout = ColumnPrefs::defaults().tracks;
    EXPECT_THAT(columns(layout),
                testing::ElementsAre(Title, Artist, Album, Label, Year, Bpm, Actions, Time, Star));
    // Time and Star lead here instead of closing the row, so they stay where they are and the
    // buttons go last.
    layout.cols = {{Time, true, {}}, {Star, true, {}}, {Title, true, {}}};
    EXPECT_THAT(columns(layout), testing::ElementsAre(Time, Star, Title, Actions));
    // The hidden title comes last in the layout but is dropped before the buttons are placed, so
    // Star and Time still close the row.
    layout.cols = {{Star, true, {}}, {Time, true, {}}, {Title, false, {}}};
    EXPECT_THAT(columns(layout), testing::ElementsAre(Actions, Star, Time));

    layout = ColumnPrefs::defaults().tracks;
    set_column_width(layout, Artist, 300);
    // A width set by the user wins over a fitted one, which wins over the default: Artist keeps
    // 300 over 120, Album takes 130, and Label, with neither, falls back to 140.
    AutofitWidths fitted{};
    fitted[static_cast<std::size_t>(Artist)] = 120;
    fitted[static_cast<std::size_t>(Album)] = 130;
    const auto sizes = track_column_sizes(layout, fitted);
    EXPECT_EQ(sizes[0], (ColumnSize{Title, false, 1}));
    EXPECT_EQ(sizes[1], (ColumnSize{Artist, true, 300}));
    EXPECT_EQ(sizes[2], (ColumnSize{Album, true, 130}));
    EXPECT_EQ(sizes[3], (ColumnSize{Label, true, 140}));
}

TEST(ColumnSizes, FitTheLongestTextsWithinTheirCaps) {
    // Every character 5 px wide; headers measure the same way.
    const MeasureText measure = [](std::string_view, std::string_view text, float) {
        return 5.0F * static_cast<float>(text.size());
    };
    const FitFonts fonts{"display", "text", "mono"};
    AutofitWidths none = autofit_track_columns(measure, fonts, {}, {}, {});
    EXPECT_EQ(none[static_cast<std::size_t>(Artist)], 160);
    EXPECT_EQ(none[static_cast<std::size_t>(Album)], 180);
    EXPECT_EQ(none[static_cast<std::size_t>(Label)], 140);
    EXPECT_EQ(none[static_cast<std::size_t>(Star)], 24);
    EXPECT_EQ(none[static_cast<std::size_t>(LastPlayed)], 104) << "55 + 23 is narrower than the default";
    // Title gets no fitted width, since it is the flexible column in the layout test above.
    EXPECT_FALSE(none[static_cast<std::size_t>(Title)]);

    // Rows whose texts are all empty count as no texts, so the default width of 160 applies.
    const std::vector<CountedText> empty(3, CountedText(""));
    EXPECT_EQ(autofit_track_columns(measure, fonts, empty, {}, {})[static_cast<std::size_t>(Artist)], 160);
    const std::string long_name(100, 'x');
    const std::vector<CountedText> long_one{CountedText(long_name)};
    // 100 characters would need 500 px; the cap holds the column at 280.
    EXPECT_EQ(
        autofit_track_columns(measure, fonts, long_one, long_one, long_one)[static_cast<std::size_t>(Artist)],
        280);
    const std::vector<CountedText> short_one{CountedText("abcdefghijklmnopqrstu")};
    // 21 characters make 105 px, plus 4 of padding. The result may fall below the default of 160,
    // which serves just when there is no text to measure.
    EXPECT_EQ(autofit_track_columns(measure, fonts, short_one, {}, {})[static_cast<std::size_t>(Artist)],
              109);

    // Thirty texts: one shorter in characters than 24 others is not measured, however wide it is.
    std::vector<std::string> texts(29, std::string(10, 'a'));
    // Two characters against ten: the choice of 24 goes by character count, which spares measuring
    // the rest. The price is that a short but wide text can be passed over.
    texts.push_back("WW");
    std::vector<CountedText> counted(texts.begin(), texts.end());
    const auto kept = texts_to_measure(counted);
    EXPECT_EQ(kept.size(), 24U);
    EXPECT_THAT(kept, testing::Not(testing::Contains("WW")));
}

TEST(ColumnSizes, FitAgainOnlyWhenTheListOrTheTextsOfItsRowsChange) {
    int measured = 0;
    const MeasureText measure = [&measured](std::string_view, std::string_view text, float) {
        ++measured;
        return 5.0F * static_cast<float>(text.size());
    };
    struct Rows {
        std::string list;
        std::vector<std::string> artists;
        std::vector<std::string> labels;
    };
    const Rows first{"p1", {"Ann", "Bo"}, {"Warp", ""}};
    FittedColumns fitted;
    const auto fit = [&](const Rows& rows) {
        const std::vector<CountedText> artists(rows.artists.begin(), rows.artists.end());
        const std::vector<CountedText> albums(rows.artists.size(), CountedText("Rooms"));
        const std::vector<CountedText> labels(rows.labels.begin(), rows.labels.end());
        // Reset for each call, so that the count tells whether this call measured anything. The
        // check below ties it to the return value: a call that reports no new fit must not have
        // measured a text.
        measured = 0;
        const bool fitted_again = fitted.fit(rows.list, measure, {"d", "t", "m"}, artists, albums, labels);
        EXPECT_EQ(fitted_again, measured > 0);
        return fitted_again;
    };
    ASSERT_TRUE(fit(first));
    // The header needs 6 * 5 + 23 = 53 px, while "Ann" needs 15 + 4 = 19.
    EXPECT_EQ(fitted.widths()[static_cast<std::size_t>(Artist)], 53)
        << "the header is wider than three letters";

    // Each case differs from the first rows in one way. Swapped rows hold the same texts and would
    // get the same widths, yet they count as a change. "Ann" with "Warp" and "AnnW" with "arp"
    // have the same letters in the same order, so the end of each field must count too.
    const struct {
        const char* what;
        Rows rows;
        bool fits;
    } cases[] = {
        {"the same rows again", first, false},
        {"an artist renamed", {"p1", {"Ann", "Bob"}, {"Warp", ""}}, true},
        {"two rows swapped", {"p1", {"Bo", "Ann"}, {"", "Warp"}}, true},
        {"a label gained", {"p1", {"Ann", "Bo"}, {"Warp", "Warp"}}, true},
        {"a text moved across a row's fields", {"p1", {"AnnW", "Bo"}, {"arp", ""}}, true},
        {"another playlist with the same rows", {"p2", {"Ann", "Bo"}, {"Warp", ""}}, true},
    };
    for (const auto& c : cases) {
        // Puts the first rows back before each case. Otherwise a case would be compared with the
        // one before it.
        fit(first);
        EXPECT_EQ(fit(c.rows), c.fits) << c.what;
    }
}

}  // namespace
}  // namespace vantor::ui
