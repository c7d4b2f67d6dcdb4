/*
 * Decides which columns a track list has, lays them out as grid slots and shares out a width among
 * cells. Fixed cells take their pixels first, and fractional ones divide what remains by weight.
 */
#include "ui/kit/table_columns.hpp"

#include <algorithm>

namespace vantor::ui {

// The order of the pushes is the order on screen. Title, Actions, Time and Star are there whatever
// `shown` says.
std::vector<GridColumn> track_list_grid_columns(TrackListColumns shown) {
    using enum TrackColumn;
    std::vector<GridColumn> columns{{Title, ColumnSizing::fraction(3)}};
    if (shown.artist) columns.push_back({Artist, ColumnSizing::fraction(2)});
    if (shown.album) columns.push_back({Album, ColumnSizing::fraction(2)});
    if (shown.label) columns.push_back({Label, ColumnSizing::fraction(2)});
    if (shown.year) columns.push_back({Year, ColumnSizing::pixels(78)});
    if (shown.bpm) columns.push_back({Bpm, ColumnSizing::pixels(44)});
    columns.push_back({Actions, ColumnSizing::pixels(96)});
    columns.push_back({Time, ColumnSizing::pixels(46)});
    columns.push_back({Star, ColumnSizing::pixels(24)});
    return columns;
}

std::vector<GridSlot> track_table_grid_template(std::span<const GridColumn> visible) {
    std::vector<GridSlot> slots;
    slots.reserve(visible.size() + 1);
    // The lead slot belongs to no column: its position 0 and Title only fill the fields, so tell
    // it apart by its kind. The first visible column has position 0 as well.
    slots.push_back({GridSlot::Kind::Lead, ColumnSizing::pixels(track_table_lead_px), 0, TrackColumn::Title});
    std::uint32_t position = 0;
    for (const GridColumn& column : visible) {
        const auto kind =
            column.column == TrackColumn::Actions ? GridSlot::Kind::ActionsCell : GridSlot::Kind::Column;
        slots.push_back({kind, column.sizing, position++, column.column});
    }
    return slots;
}

// Width 598, gap 10 and cells of fraction 3, fraction 2 and 78 px: 98 is fixed, 500 is free, and
// the widths are 300, 200 and 78.
std::vector<float> column_widths(std::span<const ColumnSizing> cells, float width, float gap) {
    std::vector<float> widths(cells.size(), 0.0F);
    if (cells.empty()) return widths;
    // Gaps lie only between cells; the return above keeps the subtraction from wrapping round on
    // an empty list.
    float fixed = gap * static_cast<float>(cells.size() - 1);
    float weights = 0;
    for (const ColumnSizing& cell : cells) {
        if (cell.kind == ColumnSizing::Kind::Fraction) {
            weights += std::max(cell.value, 0.0F);
        } else {
            fixed += std::max(cell.value, 0.0F);
        }
    }
    // When too narrow, fractional cells shrink to 0 while fixed ones keep their size, so the sum
    // can exceed `width`.
    const float free = std::max(width - fixed, 0.0F);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const ColumnSizing& cell = cells[i];
        // Negative values count as 0 here as in the sums above, or the shares would not add up.
        const float value = std::max(cell.value, 0.0F);
        widths[i] = cell.kind != ColumnSizing::Kind::Fraction ? value
                    : weights > 0                             ? free * value / weights
                                                              : 0.0F;
    }
    return widths;
}

}  // namespace vantor::ui
