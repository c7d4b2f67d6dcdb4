/*
 * Works out where each column of a track table sits and how wide it is, and keeps the title
 * readable as the table narrows. The setters lead to lay_out, which builds the slots from the
 * sizes and publishes positions, widths and cells with one signal. In between, room is found in
 * steps: the action buttons shrink, fixed columns give up width, and columns are dropped from the
 * right. The vectors passed between these steps run parallel to the grid's slots, with the lead in
 * slot 0, so their indexes must stay aligned.
 */
#include "ui/tracks/track_table_layout.hpp"

#include "app/column_prefs.hpp"
#include "base/assign.hpp"
#include "ui/kit/table_columns.hpp"
#include "ui/theme/theme.hpp"

#include <algorithm>

namespace vantor::ui {

// Has a signal of its own, while the other setters share relay_out.
void TrackTableLayout::set_sizes(const QVariantList& sizes) {
    if (sizes == sizes_) return;
    sizes_ = sizes;
    emit sizes_changed();
    lay_out();
}

void TrackTableLayout::set_width(double width) {
    if (assign(width_, width)) relay_out();
}

void TrackTableLayout::set_keeps_title(bool keeps) {
    if (assign(keeps_title_, keeps)) relay_out();
}

void TrackTableLayout::set_yielding(const QList<int>& columns) {
    if (assign(yielding_, columns)) relay_out();
}

void TrackTableLayout::set_title_column(int column) {
    if (assign(title_column_, column)) relay_out();
}

void TrackTableLayout::set_staying(const QList<int>& columns) {
    if (assign(staying_, columns)) relay_out();
}

void TrackTableLayout::set_lead(double lead) {
    if (assign(lead_, lead)) relay_out();
}

// Each setter that comes through here announces itself with width_changed, not just the width. The
// signal goes out before the layout is redone, so its handlers still see the old positions;
// `changed` follows once the new ones are in place.
void TrackTableLayout::relay_out() {
    emit width_changed();
    lay_out();
}

// Shrinks fixed columns in place until the flexible ones together have 160 pixels. `sizings` must
// not be empty; its first entry, the lead, counts towards the space used but never gives. If the
// columns cannot give enough, the shortfall remains and the caller has to deal with it.
void make_room_for_flexible(std::vector<ColumnSizing>& sizings, float width, float gap,
                            const std::vector<bool>& yields, const std::vector<float>& holds) {
    constexpr float flexible_floor = 160;
    const auto gives = [&](std::size_t i) {
        return sizings[i].kind == ColumnSizing::Kind::Pixels && sizings[i].value > yielding_floor_px &&
               (yields.empty() || (i < yields.size() && yields[i]));
    };
    float fixed = 0;
    bool any_flexible = false;
    for (std::size_t i = 1; i < sizings.size(); ++i) {
        if (sizings[i].kind != ColumnSizing::Kind::Pixels) {
            any_flexible = true;
            continue;
        }
        fixed += sizings[i].value;
    }
    // At width 500 with a lead of 40, fixed columns of 200 and 120, one flexible column and gaps
    // of 10, the flexible one is left 500 - 40 - 320 - 30 = 110, so 50 are lacking.
    float lacking = flexible_floor -
                    (width - sizings.front().value - fixed - gap * static_cast<float>(sizings.size() - 1));
    if (!any_flexible || lacking <= 0) return;
    // The columns that `may` give, give evenly of what they have above `least`, until the title
    // lacks nothing.
    const auto give = [&](const auto& may, const auto& least) {
        float spare = 0;
        for (std::size_t i = 1; i < sizings.size(); ++i)
            if (may(i)) spare += std::max(0.0F, sizings[i].value - least(i));
        if (spare <= 0 || lacking <= 0) return;
        // The share is fixed before any column shrinks, so the order of columns does not matter.
        // With 50 lacking and 80 and 20 to spare, it is 0.5 and they give 40 and 10. Capped at 1,
        // it takes no column below its `least`.
        const float share = std::min(1.0F, lacking / spare);
        for (std::size_t i = 1; i < sizings.size(); ++i) {
            if (!may(i)) continue;
            const float given = std::max(0.0F, sizings[i].value - least(i)) * share;
            sizings[i].value -= given;
            lacking -= given;
        }
    };
    // First any column's room beyond what it holds, then the names' down to the floor.
    if (!holds.empty()) {
        // This round ignores `yields`: a fixed column wider than its content can give the excess,
        // but not below yielding_floor_px.
        give([&](std::size_t i) { return sizings[i].kind == ColumnSizing::Kind::Pixels && i < holds.size(); },
             [&](std::size_t i) { return std::max(yielding_floor_px, holds[i]); });
    }
    give(gives, [](std::size_t) { return yielding_floor_px; });
}

// Takes from the action buttons what the title lacks to title_comfort_px, but leaves them at least
// actions_least_px. A title 30 pixels short costs the buttons up to 30. Nothing changes without
// both slots, or if the buttons are flexible or already at their least.
void make_room_with_actions(std::span<const GridSlot> grid, std::vector<ColumnSizing>& sizings, float width,
                            float gap) {
    const auto actions = std::ranges::find(grid, GridSlot::Kind::ActionsCell, &GridSlot::kind);
    const auto title = std::ranges::find_if(grid, [](const GridSlot& slot) {
        return slot.kind == GridSlot::Kind::Column && slot.column == TrackColumn::Title;
    });
    if (actions == grid.end() || title == grid.end()) return;
    ColumnSizing& buttons = sizings[static_cast<std::size_t>(actions - grid.begin())];
    if (buttons.kind != ColumnSizing::Kind::Pixels || buttons.value <= actions_least_px) return;
    const float room = column_widths(sizings, width, gap)[static_cast<std::size_t>(title - grid.begin())];
    if (room >= title_comfort_px) return;
    buttons.value = std::max(actions_least_px, buttons.value - (title_comfort_px - room));
}

namespace {

/// Of the columns, those that a narrow table lets go: all but the title and the `staying` ones.
bool optional_column(const GridSlot& slot, int title, const QList<int>& staying) {
    if (slot.kind != GridSlot::Kind::Column) return false;
    const auto column = static_cast<int>(slot.column);
    if (column == title) return false;
    // A list of staying columns replaces the default one below rather than adding to it, so Time,
    // Star and Actions can go unless it names them.
    if (!staying.isEmpty()) return !staying.contains(column);
    using enum TrackColumn;
    return slot.column != Time && slot.column != Star && slot.column != Actions;
}

/// The slots that stay, with their sizings after the names gave the title what they can, and
/// where the title is among them.
struct Kept {
    std::vector<ColumnSizing> sizings;
    std::optional<std::size_t> title;
};

// Copies the slots that are left and lets them make room. `yields` and `holds` are filtered along
// with the sizings, since their indexes would otherwise point at other columns once a slot is
// gone.
Kept kept_slots(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                const std::vector<bool>& dropped, const Giving& giving, float width, float gap, int title) {
    Kept kept;
    std::vector<bool> kept_yields;
    std::vector<float> kept_holds;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (dropped[i]) continue;
        if (grid[i].kind == GridSlot::Kind::Column && static_cast<int>(grid[i].column) == title)
            kept.title = kept.sizings.size();
        kept.sizings.push_back(sizings[i]);
        if (!giving.yields.empty()) kept_yields.push_back(giving.yields[i]);
        if (!giving.holds.empty()) kept_holds.push_back(giving.holds[i]);
    }
    make_room_for_flexible(kept.sizings, width, gap, kept_yields, kept_holds);
    return kept;
}

/// Whether the title has its floor among the slots not `dropped`.
bool title_has_floor(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                     const std::vector<bool>& dropped, const Giving& giving, float width, float gap,
                     int title) {
    const Kept kept = kept_slots(grid, sizings, dropped, giving, width, gap, title);
    // Each trial starts again from the full sizings, so a column narrowed in one trial can be wide
    // again once another is dropped. Without a title among the slots the answer is yes, which ends
    // the dropping.
    return !kept.title || column_widths(kept.sizings, width, gap)[*kept.title] >= title_floor_px;
}

/// The rightmost slot not `dropped` that `may` go, or `grid.size()` when none may.
template <typename May>
std::size_t rightmost(std::span<const GridSlot> grid, const std::vector<bool>& dropped, const May& may) {
    // The index is unsigned, so it is tested before it is lowered: three slots are visited as 2,
    // 1, 0, and an empty grid not at all.
    for (std::size_t i = grid.size(); i-- > 0;) {
        if (!dropped[i] && may(i)) return i;
    }
    return grid.size();
}

}  // namespace

// Drops columns one at a time until the title has its floor or none may go. Blank columns go
// first, before any name is cut; only then do the names give and other optional columns follow.
// Each turn drops a slot or stops, so both loops end.
std::vector<bool> columns_to_drop(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                                  float width, float gap, const Giving& giving, int title,
                                  const QList<int>& staying) {
    std::vector<bool> dropped(grid.size(), false);
    const auto optional = [&](std::size_t i) { return optional_column(grid[i], title, staying); };
    if (!giving.empty.empty()) {
        // Whether the title has its floor with no name cut: only what columns hold beyond their
        // content gives.
        Giving uncut = giving;
        // Filled with false rather than left empty, because an empty `yields` lets every fixed
        // column give.
        uncut.yields.assign(grid.size(), false);
        const auto blank = [&](std::size_t i) {
            return i < giving.empty.size() && giving.empty[i] && optional(i);
        };
        while (!title_has_floor(grid, sizings, dropped, uncut, width, gap, title)) {
            const std::size_t last = rightmost(grid, dropped, blank);
            if (last == grid.size()) break;
            dropped[last] = true;
        }
    }
    while (!title_has_floor(grid, sizings, dropped, giving, width, gap, title)) {
        const std::size_t last = rightmost(grid, dropped, optional);
        if (last == grid.size()) break;
        dropped[last] = true;
    }
    return dropped;
}

// Recomputes everything from the stored properties, so it can run after any setter and in any
// order of calls.
void TrackTableLayout::lay_out() {
    std::vector<GridColumn> visible;
    visible.reserve(static_cast<std::size_t>(sizes_.size()));
    // By slot, the lead first: what a column holds, where the sizes say; else all it has.
    std::vector<float> holds{static_cast<float>(lead_)};
    std::vector<bool> empty{false};
    for (const QVariant& entry : sizes_) {
        const QVariantMap size = entry.toMap();
        const auto value = static_cast<float>(size.value(QStringLiteral("value")).toDouble());
        // Without an entry for what it holds, a column counts as full, and the first round of
        // giving takes nothing from it.
        holds.push_back(static_cast<float>(size.value(QStringLiteral("holds"), value).toDouble()));
        empty.push_back(size.value(QStringLiteral("empty")).toBool());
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
    if (keeps_title_) make_room_with_actions(grid, sizings, static_cast<float>(width_), gap);
    // Where the names may give, and every fixed column gives where none is named.
    Giving giving;
    giving.holds.reserve(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // With no yielding columns named, `yields` stays empty, which means that all fixed columns
        // may give.
        if (!yielding_.isEmpty())
            giving.yields.push_back(grid[i].kind == GridSlot::Kind::Column &&
                                    yielding_.contains(static_cast<int>(grid[i].column)));
        giving.holds.push_back(i < holds.size() ? holds[i] : sizings[i].value);
    }
    // Left empty when no column is blank, which skips the first round of dropping.
    if (std::ranges::find(empty, true) != empty.end()) giving.empty = empty;
    const auto room = static_cast<float>(width_);
    // Without keeps_title_ no column is dropped, though kept_slots still lets the fixed ones
    // shrink.
    const std::vector<bool> dropped =
        keeps_title_ ? columns_to_drop(grid, sizings, room, gap, giving, title_column_, staying_)
                     : std::vector<bool>(grid.size(), false);
    const Kept kept = kept_slots(grid, sizings, dropped, giving, room, gap, title_column_);
    const std::vector<float> kept_widths = column_widths(kept.sizings, room, gap);
    std::vector<float> widths(grid.size(), 0.0F);
    // `k` counts kept slots while `i` counts all of them; a dropped slot keeps the width 0.
    for (std::size_t i = 0, k = 0; i < grid.size(); ++i) {
        if (!dropped[i]) widths[i] = kept_widths[k++];
    }

    // Indexed by the column's number: a column that is not shown keeps x -1 and width 0.
    QVariantList xs(track_column_count, -1.0);
    QVariantList cell_widths(track_column_count, 0.0);
    QVariantList cells;
    // With a lead of 40, a gap of 10 and a first column of 200, the columns start at 50 and 260. A
    // dropped slot takes neither width nor gap.
    double x = widths.front() + gap;
    for (std::size_t i = 1; i < grid.size(); ++i) {
        if (dropped[i]) continue;
        const int column = static_cast<int>(grid[i].column);
        const double width = widths[i];
        if (column >= 0 && column < static_cast<int>(track_column_count)) {
            xs[column] = x;
            cell_widths[column] = width;
        }
        // `asked` is in pixels for a fixed column and a fraction for the others, so it is to be
        // read together with `fixed`.
        cells.push_back(QVariantMap{{QStringLiteral("column"), column},
                                    {QStringLiteral("x"), x},
                                    {QStringLiteral("width"), width},
                                    {QStringLiteral("fixed"), sizings[i].kind == ColumnSizing::Kind::Pixels},
                                    {QStringLiteral("asked"), asked[i].value}});
        x += width + gap;
    }
    // All three are replaced before the signal, so that a handler never sees new positions with
    // old widths.
    xs_ = std::move(xs);
    widths_ = std::move(cell_widths);
    cells_ = std::move(cells);
    emit changed();
}

}  // namespace vantor::ui
