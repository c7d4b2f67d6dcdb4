/*
 * Checks the column layouts from their JSON text up to the Columns object that edits and stores
 * them. Reading has two outcomes: odd but well-formed track entries are repaired one by one, while
 * a fault in the structure discards both layouts. The edit functions are tried first on a bare
 * ColumnSet, then through Columns, where the file on disk shows when an edit is written.
 */
#include "app/columns.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <limits>

namespace vantor {
namespace {

using enum TrackColumn;
using test::file_bytes;
using test::put_file;

// Reduces a set to its ids in order, so that order can be compared apart from widths and
// visibility.
std::vector<TrackColumn> order(const ColumnSet<TrackColumn>& set) {
    std::vector<TrackColumn> ids;
    for (const auto& col : set.cols) ids.push_back(col.id);
    return ids;
}

// The id must be in the set: the search result is dereferenced unchecked. The reference points
// into the set, so the set must outlive it.
const ColState<TrackColumn>& col(const ColumnSet<TrackColumn>& set, TrackColumn id) {
    return *std::ranges::find(set.cols, id, &ColState<TrackColumn>::id);
}

TEST(ColumnPrefs, BuiltInLayoutsHideThePlayColumnsAndPutTimeBeforeStar) {
    const ColumnPrefs prefs = ColumnPrefs::defaults();
    EXPECT_THAT(order(prefs.tracks), testing::ElementsAre(Title, Artist, Album, Label, Year, Bpm, Plays,
                                                          LastPlayed, Rating, Time, Star));
    for (const auto& c : prefs.tracks.cols) {
        // Plays, LastPlayed and Rating start hidden; the other eight track columns start visible.
        EXPECT_EQ(c.visible, c.id != Plays && c.id != LastPlayed && c.id != Rating);
        EXPECT_FALSE(c.width);
    }
    ASSERT_EQ(prefs.albums.cols.size(), 10U);
    EXPECT_FALSE(prefs.albums.cols[7].visible);
    // A missing layout and an empty column list both come out as the built-in one, because absent
    // columns are filled in.
    EXPECT_EQ(columns_from_text("{}"), prefs);
    EXPECT_EQ(columns_from_text(R"({"tracks":{"cols":[]}})"), prefs);
}

TEST(ColumnPrefs, RepairsWhatItReads) {
    const ColumnPrefs prefs = columns_from_text(
        R"({"tracks":{"cols":[{"id":"Star","visible":false},{"id":"Artist","visible":true,"width":5},)"
        R"({"id":"Actions","visible":true},{"id":"Artist","visible":false,"width":300},)"
        R"({"id":"Album","visible":true,"width":250.5},{"id":"Label","visible":true,"width":1000},)"
        R"({"id":"Year","visible":true,"width":0},{"id":"Bpm","visible":true,"width":-3},)"
        R"({"id":"Title","visible":false,"width":300,"later":[1,{"x":2}]}]},"future":true})");
    // The seven known columns keep the file's order, with the second Artist and Actions dropped.
    // The four the file doesn't name follow in their built-in order.
    EXPECT_THAT(order(prefs.tracks), testing::ElementsAre(Star, Artist, Album, Label, Year, Bpm, Title, Plays,
                                                          LastPlayed, Rating, Time));
    EXPECT_FALSE(col(prefs.tracks, Star).visible);
    // The first of two entries for the same column wins: Artist is visible with width 5, not
    // hidden with width 300.
    EXPECT_TRUE(col(prefs.tracks, Artist).visible);
    // Positive widths are clamped to 24 to 800, so 5 becomes 24 and 1000 becomes 800, while 250.5
    // passes unchanged.
    EXPECT_EQ(col(prefs.tracks, Artist).width, 24.0F);
    EXPECT_EQ(col(prefs.tracks, Album).width, 250.5F);
    EXPECT_EQ(col(prefs.tracks, Label).width, 800.0F);
    // Zero and negative widths aren't clamped up to 24 but count as no width set.
    EXPECT_FALSE(col(prefs.tracks, Year).width);
    EXPECT_FALSE(col(prefs.tracks, Bpm).width);
    // Title can't be hidden and carries no width, whatever the file says. The unknown keys beside
    // it are skipped without harm.
    EXPECT_TRUE(col(prefs.tracks, Title).visible);
    EXPECT_FALSE(col(prefs.tracks, Title).width);
    // A column added because the file lacks it takes its built-in visibility, so Plays comes back
    // hidden.
    EXPECT_FALSE(col(prefs.tracks, Plays).visible);
    EXPECT_EQ(prefs.albums, ColumnPrefs::defaults().albums);
}

TEST(ColumnPrefs, AnyFaultInTheFileGivesBothBuiltInLayouts) {
    const std::string good_tracks = R"("tracks":{"cols":[{"id":"Star","visible":false}]})";
    // The tracks half alone must read as something other than the defaults; otherwise the loop
    // below couldn't show that a good half is discarded along with a bad one.
    ASSERT_NE(columns_from_text("{" + good_tracks + "}"), ColumnPrefs::defaults());
    // In turn: an id the albums don't have, a missing visible, missing cols, a repeated key, text
    // after the end, an id in the wrong case, a number for a boolean, a text cut short, and a byte
    // that is not UTF-8.
    for (const std::string& text : {
             "{" + good_tracks + R"(,"albums":{"cols":[{"id":"Actions","visible":true}]}})",
             "{" + good_tracks + R"(,"albums":{"cols":[{"id":"Title"}]}})",
             "{" + good_tracks + R"(,"albums":{}})",
             "{" + good_tracks + "," + good_tracks + "}",
             "{" + good_tracks + "} x",
             "{" + good_tracks + R"(,"albums":{"cols":[{"id":"title","visible":true}]}})",
             "{" + good_tracks + R"(,"albums":{"cols":[{"id":"Title","visible":1}]}})",
             std::string("{\"tracks\":"),
             std::string("\xff"),
         }) {
        EXPECT_EQ(columns_from_text(text), ColumnPrefs::defaults()) << text;
    }
}

TEST(ColumnPrefs, WritesCompactlyWithWholeWidthsAsFloats) {
    ColumnPrefs prefs = ColumnPrefs::defaults();
    // 160 must keep its ".0", and 250.3 must come out in its short form, not with the extra digits
    // of the nearest float.
    set_column_width(prefs.tracks, Artist, 160.0F);
    set_column_width(prefs.tracks, Album, 250.3F);
    const std::string text = columns_text(prefs);
    EXPECT_THAT(text, testing::StartsWith(R"({"tracks":{"cols":[{"id":"Title","visible":true,"width":null},)"
                                          R"({"id":"Artist","visible":true,"width":160.0},)"
                                          R"({"id":"Album","visible":true,"width":250.3},)"));
    EXPECT_THAT(text,
                testing::HasSubstr(R"(]},"albums":{"cols":[{"id":"CatNo","visible":true,"width":null})"));
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
    // The short form loses nothing: reading the text back gives equal layouts, widths included.
    EXPECT_EQ(columns_from_text(text), prefs);
}

TEST(ColumnPrefs, MovesLandBesideTheTarget) {
    struct Case {
        TrackColumn moving;
        TrackColumn target;
        std::vector<TrackColumn> starts_with;
    };
    // A column moved left lands before its target and one moved right lands after it: Album onto
    // Artist gives Album, Artist, while Artist onto Label gives Label, Artist. A move onto itself,
    // or of a column the set lacks, changes nothing.
    for (const Case& c : std::vector<Case>{
             {Album, Artist, {Title, Album, Artist, Label}},
             {Artist, Label, {Title, Album, Label, Artist, Year}},
             {Artist, Artist, {Title, Artist, Album}},
             {Actions, Artist, {Title, Artist, Album}},
         }) {
        ColumnSet<TrackColumn> set = ColumnPrefs::defaults().tracks;
        move_column(set, c.moving, c.target);
        const auto ids = order(set);
        EXPECT_TRUE(std::equal(c.starts_with.begin(), c.starts_with.end(), ids.begin()))
            << static_cast<int>(c.moving) << " onto " << static_cast<int>(c.target);
        EXPECT_EQ(ids.size(), 11U);
    }
}

TEST(ColumnPrefs, WidthsStayInRangeAndTitleStaysVisible) {
    ColumnSet<TrackColumn> set = ColumnPrefs::defaults().tracks;
    set_column_width(set, Artist, 12.7F);
    EXPECT_EQ(col(set, Artist).width, 24.0F);
    set_column_width(set, Artist, 900);
    EXPECT_EQ(col(set, Artist).width, 800.0F);
    // NaN can't be clamped, so it clears the width; here it removes the 800 set just before.
    set_column_width(set, Artist, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(col(set, Artist).width);
    set_column_width(set, Album, 200);
    clear_column_width(set, Album);
    EXPECT_FALSE(col(set, Album).width);
    // Toggling Title is ignored, while Plays, hidden at first, becomes visible.
    toggle_column_visible(set, Title);
    EXPECT_TRUE(col(set, Title).visible);
    toggle_column_visible(set, Plays);
    EXPECT_TRUE(col(set, Plays).visible);
    EXPECT_EQ(order(set), order(ColumnPrefs::defaults().tracks));
}

TEST(ColumnPrefs, EditsReachTheFileWhenTheyEndAndSurviveARestart) {
    const test::TempHome home;
    const Path path = columns_path();
    {
        Columns columns(path);
        EXPECT_EQ(columns.prefs(), ColumnPrefs::defaults());
        // The first argument picks the layout: 0 for tracks, 1 for albums.
        columns.set_column_width(0, static_cast<int>(Artist), 210);
        columns.set_column_width(0, static_cast<int>(Artist), 230);
        EXPECT_FALSE(std::filesystem::exists(path)) << "written in the middle of a drag";
        // Width changes stay in memory until end_edit, so a drag doesn't write at each step. Moves
        // and toggles need no such call.
        columns.end_edit();
        columns.move_column(0, static_cast<int>(Bpm), static_cast<int>(Artist));
        columns.toggle_column(0, static_cast<int>(Album));
        columns.toggle_column(1, static_cast<int>(AlbumColumn::Genre));
    }
    const ColumnPrefs read = load_columns(path);
    EXPECT_EQ(col(read.tracks, Artist).width, 230.0F);
    // Bpm came from the right, so it lands before Artist.
    EXPECT_THAT(order(read.tracks), testing::ElementsAre(Title, Bpm, Artist, Album, Label, Year, Plays,
                                                         LastPlayed, Rating, Time, Star));
    EXPECT_FALSE(col(read.tracks, Album).visible);
    EXPECT_FALSE(read.albums.cols[6].visible);

    Columns again(path);
    again.reset_columns(0);
    // Read while the Columns object is still alive, so the reset must have been written at once.
    // It touches the tracks only: the hidden Genre column stays hidden.
    const ColumnPrefs reset = load_columns(path);
    EXPECT_EQ(reset.tracks, ColumnPrefs::defaults().tracks);
    EXPECT_EQ(reset.albums, read.albums);
}

TEST(ColumnPrefs, AFailedWriteKeepsTheLayoutsAndSaysWhere) {
    const test::TempHome home;
    // A file where the folder should be: the folder can't be made.
    put_file(home / "Library", "");
    Columns columns(columns_path());
    testing::internal::CaptureStderr();
    // The toggle writes straight away, so the error is already in the captured output when the
    // call returns.
    columns.toggle_column(0, static_cast<int>(Album));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, testing::StartsWith("vantor: couldn't save " + path_text(columns_path()) + ": "));
    // The edit holds in memory although it never reached the disk.
    EXPECT_FALSE(col(columns.prefs().tracks, Album).visible);
}

}  // namespace
}  // namespace vantor
