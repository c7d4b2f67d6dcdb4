/*
 * Checks the column arithmetic of the track table through plain function calls, with no window.
 * The tests follow the data: flags choose the grid columns, visible columns become slots, and
 * sizings become pixel widths. ids() drops the sizings where a test is only about order.
 */
#include "ui/kit/table_columns.hpp"

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

using enum TrackColumn;
using testing::ElementsAre;

std::vector<TrackColumn> ids(const std::vector<GridColumn>& columns) {
    std::vector<TrackColumn> out;
    for (const GridColumn& column : columns) out.push_back(column.column);
    return out;
}

TEST(TrackListColumns, AlwaysHaveTitleAndTheTrailingThree) {
    EXPECT_THAT(ids(track_list_grid_columns({})), ElementsAre(Title, Actions, Time, Star));
    EXPECT_THAT(
        track_list_grid_columns({.bpm = true}),
        ElementsAre(GridColumn{Title, ColumnSizing::fraction(3)}, GridColumn{Bpm, ColumnSizing::pixels(44)},
                    GridColumn{Actions, ColumnSizing::pixels(96)}, GridColumn{Time, ColumnSizing::pixels(46)},
                    GridColumn{Star, ColumnSizing::pixels(24)}));
    EXPECT_THAT(ids(track_list_grid_columns({true, true, true, true, true})),
                ElementsAre(Title, Artist, Album, Label, Year, Bpm, Actions, Time, Star));
}

TEST(TrackTableTemplate, LeadsWithAFixedSlotThatPositionsDoNotCount) {
    const auto none = track_table_grid_template({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].kind, GridSlot::Kind::Lead);
    EXPECT_EQ(none[0].sizing, ColumnSizing::pixels(36));

    const std::vector<GridColumn> visible = {{Actions, ColumnSizing::pixels(96)},
                                             {Title, ColumnSizing::fraction(3)}};
    const auto slots = track_table_grid_template(visible);
    ASSERT_EQ(slots.size(), 3u);
    // Actions is at index 1 of the slots but carries position 0, because the lead slot is not
    // counted. A position therefore indexes the visible list that was passed in.
    EXPECT_EQ(slots[1], (GridSlot{GridSlot::Kind::ActionsCell, ColumnSizing::pixels(96), 0, Actions}));
    EXPECT_EQ(slots[2], (GridSlot{GridSlot::Kind::Column, ColumnSizing::fraction(3), 1, Title}));
}

TEST(ColumnWidths, FixedCellsKeepTheirWidthAndTheRestShareByWeight) {
    const ColumnSizing cells[] = {ColumnSizing::fraction(3), ColumnSizing::fraction(1),
                                  ColumnSizing::pixels(40)};
    // Two gaps of 10 and the fixed 40 leave 260 - 20 - 40 = 200, shared 3:1 as 150 and 50.
    EXPECT_THAT(column_widths(cells, 260, 10), ElementsAre(150, 50, 40));
    // Here 30 - 20 - 40 is below zero, so the weighted cells stop at 0 while the fixed one keeps
    // its 40.
    EXPECT_THAT(column_widths(cells, 30, 10), ElementsAre(0, 0, 40));
}

}  // namespace
}  // namespace vantor::ui
