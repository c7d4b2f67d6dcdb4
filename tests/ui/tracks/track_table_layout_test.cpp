#include "ui/tracks/track_table_layout.hpp"

#include "ui/theme/theme.hpp"
#include "ui/tracks/column_fit.hpp"

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

using Sizings = std::vector<ColumnSizing>;

TEST(RoomForTheTitle, WideFixedColumnsGiveWayDownToTheirFloorOnlyWhenTheTitleWouldBeSqueezed) {
    const Sizings columns{ColumnSizing::pixels(36), ColumnSizing::fraction(3), ColumnSizing::pixels(200),
                          ColumnSizing::pixels(140), ColumnSizing::pixels(24)};
    struct Case {
        float width;
        Sizings expected;
    };
    // Gaps: 4 of 10 px. At 800 px the title has 800 - 36 - 364 - 40 = 360 px already.
    for (const Case& each : {
             Case{800, columns},
             // 600 px leaves 160 exactly.
             Case{600, columns},
             // 500 px: 100 px short, of 220 px above the floors: each gives 100/220 of its excess.
             Case{500,
                  {ColumnSizing::pixels(36), ColumnSizing::fraction(3),
                   ColumnSizing::pixels(200 - 140 * 100.0F / 220),
                   ColumnSizing::pixels(140 - 80 * 100.0F / 220), ColumnSizing::pixels(24)}},
             // Too narrow even at the floors: they stop there, and the star keeps its 24 px.
             Case{300,
                  {ColumnSizing::pixels(36), ColumnSizing::fraction(3), ColumnSizing::pixels(60),
                   ColumnSizing::pixels(60), ColumnSizing::pixels(24)}},
         }) {
        Sizings sizings = columns;
        make_room_for_flexible(sizings, each.width, 10);
        ASSERT_EQ(sizings.size(), each.expected.size());
        for (std::size_t i = 0; i < sizings.size(); ++i) {
            EXPECT_EQ(sizings[i].kind, each.expected[i].kind) << each.width << " " << i;
            EXPECT_FLOAT_EQ(sizings[i].value, each.expected[i].value) << each.width << " " << i;
        }
    }
    // Without a flexible column nothing changes.
    Sizings fixed_only{ColumnSizing::pixels(36), ColumnSizing::pixels(400)};
    make_room_for_flexible(fixed_only, 200, 10);
    EXPECT_FLOAT_EQ(fixed_only[1].value, 400);
}

TEST(RoomForTheTitle, OnlyTheNamedColumnsGiveWay) {
    // Lead, title, a label of 200 px and a date of 140 px; only the label may give.
    Sizings sizings{ColumnSizing::pixels(36), ColumnSizing::fraction(1), ColumnSizing::pixels(200),
                    ColumnSizing::pixels(140)};
    make_room_for_flexible(sizings, 500, 10, {false, false, true, false});
    EXPECT_FLOAT_EQ(sizings[3].value, 140) << "the date reads whole";
    // 500 - 36 - 340 - 30 leaves the title 94 px: the label gives the 66 it lacks.
    EXPECT_FLOAT_EQ(sizings[2].value, 200 - 66);

    // A column that holds less than it has gives that first, whether or not it is named: here the
    // date holds 80 of its 140 px, and the label all its 200.
    Sizings empty_first{ColumnSizing::pixels(36), ColumnSizing::fraction(1), ColumnSizing::pixels(200),
                        ColumnSizing::pixels(140)};
    make_room_for_flexible(empty_first, 500, 10, {false, false, true, false}, {36, 0, 200, 80});
    EXPECT_FLOAT_EQ(empty_first[3].value, 80);
    EXPECT_FLOAT_EQ(empty_first[2].value, 200 - 6) << "the label gives only what the date could not";
}

TEST(TrackTableLayout, TheTracksPageGivesItsTitleTheButtonsSlotAndTheNamesBeforeItsDatesAndNumbers) {
    using enum TrackColumn;
    // The Tracks page's built-in columns, fitted to long names.
    std::vector<ColumnSize> sizes{{Title, false, 1},   {Artist, true, 180}, {Album, true, 220},
                                  {Label, true, 160},  {Year, true, 78},    {Bpm, true, 44},
                                  {Actions, true, 96}, {Time, true, 46},    {Star, true, 24}};
    TrackTableLayout layout;
    layout.set_keeps_title(true);
    layout.set_yielding({static_cast<int>(Artist), static_cast<int>(Album), static_cast<int>(Label)});
    layout.set_sizes(track_size_list(sizes));
    const auto width = [&](TrackColumn column) {
        return layout.widths()[static_cast<int>(column)].toDouble();
    };
    const auto x = [&](TrackColumn column) { return layout.xs()[static_cast<int>(column)].toDouble(); };
    const double gap = 0.75 * Theme::rem_size_px;
    const double asked = track_table_lead_px + 180 + 220 + 160 + 78 + 44 + 96 + 46 + 24 + 9 * gap;

    // Wide: every column has what it asks, the title the rest.
    layout.set_width(1500);
    EXPECT_EQ(width(Actions), 96);
    EXPECT_NEAR(width(Title), 1500 - asked, 0.01);

    // Narrower: the buttons' slot goes first, down to the picker's, so the title keeps its comfort.
    layout.set_width(asked + title_comfort_px - 40);
    EXPECT_NEAR(width(Actions), 96 - 40, 0.01);
    EXPECT_NEAR(width(Title), title_comfort_px, 0.01);
    layout.set_width(asked + 120);
    EXPECT_EQ(width(Actions), actions_least_px);

    // Narrower still: the names give, the date, the tempo and the time keep what they hold.
    for (const double each : {800.0, 700.0}) {
        layout.set_width(each);
        EXPECT_GE(width(Title), 160 - 0.01) << each;
        EXPECT_EQ(width(Year), 78) << each;
        EXPECT_EQ(width(Bpm), 44) << each;
        EXPECT_EQ(width(Time), 46) << each;
        EXPECT_LT(width(Album), 220) << each;
        EXPECT_NEAR(x(Star) + width(Star), each, 0.01) << "nothing past the edge at " << each;
    }
}

TEST(TrackTableLayout, AColumnThatNoRowFillsGoesBeforeANameIsCut) {
    using enum TrackColumn;
    std::vector<ColumnSize> sizes{{Title, false, 1},   {Artist, true, 180}, {Album, true, 220},
                                  {Label, true, 160},  {Year, true, 78},    {Bpm, true, 44},
                                  {Actions, true, 96}, {Time, true, 46},    {Star, true, 24}};
    const auto bit = [](TrackColumn column) { return FilledColumns{1} << static_cast<unsigned>(column); };
    TrackTableLayout layout;
    layout.set_keeps_title(true);
    layout.set_yielding({static_cast<int>(Artist), static_cast<int>(Album), static_cast<int>(Label)});
    const auto x = [&](TrackColumn column) { return layout.xs()[static_cast<int>(column)].toDouble(); };
    const auto width = [&](TrackColumn column) {
        return layout.widths()[static_cast<int>(column)].toDouble();
    };
    const double gap = 0.75 * Theme::rem_size_px;
    const double asked = track_table_lead_px + 180 + 220 + 160 + 78 + 44 + 96 + 46 + 24 + 9 * gap;
    // With the buttons at their least, the title lacks 24 px: the BPM column's 44 and its gap would
    // spare the names.
    const double narrow = asked - (96 - actions_least_px) + title_floor_px - 24;

    // Every row has a tempo: the names give the 24 px, and the tempo keeps its column.
    layout.set_sizes(track_size_list(sizes));
    layout.set_width(narrow);
    EXPECT_EQ(width(Bpm), 44);
    EXPECT_LT(width(Label), 160);

    // No row has one: the blank column goes, and every name reads whole.
    layout.set_sizes(track_size_list(sizes, every_column_filled & ~bit(Bpm)));
    EXPECT_EQ(x(Bpm), -1);
    for (const auto& [column, asked_px] : {std::pair{Artist, 180}, {Album, 220}, {Label, 160}, {Year, 78}})
        EXPECT_EQ(width(column), asked_px) << static_cast<int>(column);
    EXPECT_GE(width(Title), title_floor_px);
    EXPECT_NEAR(x(Star) + width(Star), narrow, 0.01);

    // Where there is room, the blank column keeps its place and its header.
    layout.set_width(1500);
    EXPECT_EQ(width(Bpm), 44);
    EXPECT_GE(x(Bpm), 0);
}

TEST(TrackTableLayout, LaysAReleaseListOutFromTheKitsColumnsAfterTheLead) {
    using enum TrackColumn;
    TrackTableLayout layout;
    // A search's results: artist, album and label share the free width with the title.
    layout.set_sizes(
        track_size_list(track_list_grid_columns({.artist = true, .album = true, .label = true})));
    layout.set_width(1200);
    const double gap = 0.75 * Theme::rem_size_px;
    const double free = 1200 - track_table_lead_px - (96 + 46 + 24) - 7 * gap;
    const auto x = [&](TrackColumn column) { return layout.xs()[static_cast<int>(column)].toDouble(); };
    const auto width = [&](TrackColumn column) {
        return layout.widths()[static_cast<int>(column)].toDouble();
    };
    EXPECT_DOUBLE_EQ(x(Title), track_table_lead_px + gap);
    EXPECT_NEAR(width(Title), free * 3 / 9, 0.01);
    for (const TrackColumn shared : {Artist, Album, Label}) EXPECT_NEAR(width(shared), free * 2 / 9, 0.01);
    EXPECT_EQ(width(Actions), 96);
    EXPECT_EQ(width(Time), 46);
    EXPECT_EQ(width(Star), 24);
    EXPECT_NEAR(x(Star) + width(Star), 1200, 0.01);
    EXPECT_EQ(x(Year), -1);
}

TEST(TrackTableLayout, ANarrowTableLetsTheRightmostOptionalColumnsGoBeforeTheTitle) {
    using enum TrackColumn;
    TrackTableLayout layout;
    layout.set_keeps_title(true);
    layout.set_sizes(track_size_list(
        track_list_grid_columns({.artist = true, .album = true, .label = true, .year = true, .bpm = true})));
    const auto x = [&](TrackColumn column) { return layout.xs()[static_cast<int>(column)].toDouble(); };
    const auto width = [&](TrackColumn column) {
        return layout.widths()[static_cast<int>(column)].toDouble();
    };
    const std::vector<TrackColumn> optional{Artist, Album, Label, Year, Bpm};
    std::size_t before = 0;
    for (const double each : {1200.0, 700.0, 560.0, 480.0, 420.0}) {
        layout.set_width(each);
        EXPECT_GE(width(Title), title_floor_px) << each;
        EXPECT_EQ(width(Time), 46) << each;
        EXPECT_NEAR(x(Star) + width(Star), each, 0.01) << each;
        // What stays is a run from the left; what goes, from the right.
        std::size_t kept = 0;
        while (kept < optional.size() && x(optional[kept]) >= 0) ++kept;
        for (std::size_t i = kept; i < optional.size(); ++i) EXPECT_LT(x(optional[i]), 0) << each << " " << i;
        EXPECT_EQ(layout.cells().size(), static_cast<qsizetype>(4 + kept)) << each;
        if (each == 1200.0) {
            EXPECT_EQ(kept, optional.size());
        } else {
            EXPECT_LE(kept, before) << each;
        }
        before = kept;
    }
    EXPECT_LT(before, optional.size()) << "the narrowest table keeps every column";
}

}  // namespace
}  // namespace vantor::ui
