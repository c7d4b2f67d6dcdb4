#include "ui/tracks/track_table_layout.hpp"

#include "app/column_prefs.hpp"
#include "ui/kit/table_columns.hpp"
#include "ui/theme/theme.hpp"

namespace vantor::ui {

void TrackTableLayout::set_sizes(const QVariantList& sizes) {
    if (sizes == sizes_) return;
    sizes_ = sizes;
    emit sizes_changed();
    lay_out();
}

void TrackTableLayout::set_width(double width) {
    if (width == width_) return;
    width_ = width;
    emit width_changed();
    lay_out();
}

void TrackTableLayout::set_keeps_title(bool keeps) {
    if (keeps == keeps_title_) return;
    keeps_title_ = keeps;
    emit width_changed();
    lay_out();
}

void TrackTableLayout::set_lead(double lead) {
    if (lead == lead_) return;
    lead_ = lead;
    emit width_changed();
    lay_out();
}

void make_room_for_flexible(std::vector<ColumnSizing>& sizings, float width, float gap) {
    constexpr float flexible_floor = 160;
    constexpr float fixed_floor = 60;
    float fixed = 0;
    float spare = 0;
    bool any_flexible = false;
    for (std::size_t i = 1; i < sizings.size(); ++i) {
        if (sizings[i].kind != ColumnSizing::Kind::Pixels) {
            any_flexible = true;
            continue;
        }
        fixed += sizings[i].value;
        spare += std::max(0.0F, sizings[i].value - fixed_floor);
    }
    const float flexible =
        width - sizings.front().value - fixed - gap * static_cast<float>(sizings.size() - 1);
    if (!any_flexible || flexible >= flexible_floor || spare <= 0) return;
    const float share = std::min(1.0F, (flexible_floor - flexible) / spare);
    for (std::size_t i = 1; i < sizings.size(); ++i) {
        ColumnSizing& sizing = sizings[i];
        if (sizing.kind == ColumnSizing::Kind::Pixels && sizing.value > fixed_floor)
            sizing.value -= (sizing.value - fixed_floor) * share;
    }
}

namespace {

bool optional_column(const GridSlot& slot) {
    using enum TrackColumn;
    if (slot.kind != GridSlot::Kind::Column) return false;
    return slot.column != Title && slot.column != Time && slot.column != Star && slot.column != Actions;
}

/// The slots that stay, with their sizings, and where the title is among them.
struct Kept {
    std::vector<ColumnSizing> sizings;
    std::optional<std::size_t> title;
};

Kept kept_slots(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                const std::vector<bool>& dropped) {
    Kept kept;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (dropped[i]) continue;
        if (grid[i].kind == GridSlot::Kind::Column && grid[i].column == TrackColumn::Title)
            kept.title = kept.sizings.size();
        kept.sizings.push_back(sizings[i]);
    }
    return kept;
}

}  // namespace

std::vector<bool> columns_to_drop(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                                  float width, float gap) {
    std::vector<bool> dropped(grid.size(), false);
    for (;;) {
        const Kept kept = kept_slots(grid, sizings, dropped);
        if (!kept.title || column_widths(kept.sizings, width, gap)[*kept.title] >= title_floor_px) break;
        std::size_t last = grid.size();
        for (std::size_t i = grid.size(); i-- > 0;) {
            if (!dropped[i] && optional_column(grid[i])) {
                last = i;
                break;
            }
        }
        if (last == grid.size()) break;
        dropped[last] = true;
    }
    return dropped;
}

void TrackTableLayout::lay_out() {
    std::vector<GridColumn> visible;
    visible.reserve(static_cast<std::size_t>(sizes_.size()));
    for (const QVariant& entry : sizes_) {
        const QVariantMap size = entry.toMap();
        const auto value = static_cast<float>(size.value(QStringLiteral("value")).toDouble());
        visible.push_back({static_cast<TrackColumn>(size.value(QStringLiteral("column")).toInt()),
                           size.value(QStringLiteral("fixed")).toBool() ? ColumnSizing::pixels(value)
                                                                        : ColumnSizing::fraction(value)});
    }
    // The track tables' template; the album table's lines lead with their cover instead.
    const std::vector<GridSlot> grid = track_table_grid_template(visible);
    std::vector<ColumnSizing> sizings;
    sizings.reserve(grid.size());
    for (const GridSlot& slot : grid) sizings.push_back(slot.sizing);
    sizings.front() = ColumnSizing::pixels(static_cast<float>(lead_));
    // What each column asks for, before a narrow window takes some of it back.
    const std::vector<ColumnSizing> asked = sizings;
    const auto gap = static_cast<float>(table_cell_gap_rem * Theme::rem_size_px);
    make_room_for_flexible(sizings, static_cast<float>(width_), gap);
    const std::vector<bool> dropped = keeps_title_
                                          ? columns_to_drop(grid, sizings, static_cast<float>(width_), gap)
                                          : std::vector<bool>(grid.size(), false);
    const std::vector<float> kept_widths =
        column_widths(kept_slots(grid, sizings, dropped).sizings, static_cast<float>(width_), gap);
    std::vector<float> widths(grid.size(), 0.0F);
    for (std::size_t i = 0, k = 0; i < grid.size(); ++i) {
        if (!dropped[i]) widths[i] = kept_widths[k++];
    }

    QVariantList xs(track_column_count, -1.0);
    QVariantList cell_widths(track_column_count, 0.0);
    QVariantList cells;
    double x = widths.front() + gap;
    for (std::size_t i = 1; i < grid.size(); ++i) {
        if (dropped[i]) continue;
        const int column = static_cast<int>(grid[i].column);
        const double width = widths[i];
        if (column >= 0 && column < static_cast<int>(track_column_count)) {
            xs[column] = x;
            cell_widths[column] = width;
        }
        cells.push_back(QVariantMap{{QStringLiteral("column"), column},
                                    {QStringLiteral("x"), x},
                                    {QStringLiteral("width"), width},
                                    {QStringLiteral("fixed"), sizings[i].kind == ColumnSizing::Kind::Pixels},
                                    {QStringLiteral("asked"), asked[i].value}});
        x += width + gap;
    }
    xs_ = std::move(xs);
    widths_ = std::move(cell_widths);
    cells_ = std::move(cells);
    emit changed();
}

}  // namespace vantor::ui
