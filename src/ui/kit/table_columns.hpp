#pragma once

#include "app/column_prefs.hpp"

#include <cstdint>
#include <span>
#include <vector>

// The column sizes that every row of a track table, header and body alike, is laid out from, so
// that cells line up down the table.

namespace vantor::ui {

using vantor::TrackColumn;

/// A share of the free width, a width in px, or a width fitted to the content (in px, as measured).
struct ColumnSizing {
    enum class Kind : std::uint8_t { Fraction, Pixels, Content };
    Kind kind = Kind::Fraction;
    float value = 1;

    static constexpr ColumnSizing fraction(float weight) { return {Kind::Fraction, weight}; }
    static constexpr ColumnSizing pixels(float width) { return {Kind::Pixels, width}; }

    friend bool operator==(const ColumnSizing&, const ColumnSizing&) = default;
};

struct GridColumn {
    TrackColumn column = TrackColumn::Title;
    ColumnSizing sizing;
    friend bool operator==(const GridColumn&, const GridColumn&) = default;
};

/// Which optional columns a release track list shows.
struct TrackListColumns {
    bool artist = false;
    bool album = false;
    bool label = false;
    bool year = false;
    bool bpm = false;
};

/// Title, the optional columns, then Actions, Time and Star.
std::vector<GridColumn> track_list_grid_columns(TrackListColumns shown);

/// The width of a track table's lead slot: the row's number, or the playing mark.
inline constexpr float track_table_lead_px = 36;

/// One slot of a track table row. The first slot of a row is the fixed lead and has no column.
struct GridSlot {
    enum class Kind : std::uint8_t { Lead, Column, ActionsCell };
    Kind kind = Kind::Column;
    ColumnSizing sizing;
    /// Among the columns, from 0; the lead slot is not counted.
    std::uint32_t position = 0;
    TrackColumn column = TrackColumn::Title;
    friend bool operator==(const GridSlot&, const GridSlot&) = default;
};

/// The slots of a track table from its visible columns in display order: the lead, then one per column.
std::vector<GridSlot> track_table_grid_template(std::span<const GridColumn> visible);

/// Gap between cells, in rem.
inline constexpr float table_cell_gap_rem = 0.75F;

/// Widths in px of cells laid out side by side in `width` with `gap` between them: fixed cells keep
/// their width, the others share what is left by their weights (never below 0).
std::vector<float> column_widths(std::span<const ColumnSizing> cells, float width, float gap);

}  // namespace vantor::ui
