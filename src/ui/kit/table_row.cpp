/*
 * Lays a row's child items out from left to right, each as wide as its sizing entry says. A change
 * of sizings, children or row size only calls polish(), so several changes before the next frame
 * end in one updatePolish(). That pass sets the cells' places and widths and reports the tallest
 * cell as the row's implicit height.
 */
#include "ui/kit/table_row.hpp"

#include "ui/theme/theme.hpp"

#include <cmath>

namespace vantor::ui {

// A numeric `px` wins; a map without one fails the number conversion too and ends as a share of 1.
// So {px: 48} is fixed at 48, 2 is a share of 2 and "abc" a share of 1.
ColumnSizing sizing_from_variant(const QVariant& value) {
    const QVariantMap map = value.toMap();
    bool is_number = false;
    if (map.contains(QStringLiteral("px"))) {
        const double px = map.value(QStringLiteral("px")).toDouble(&is_number);
        if (is_number && std::isfinite(px)) return ColumnSizing::pixels(static_cast<float>(px));
    }
    const double weight = value.toDouble(&is_number);
    if (is_number && std::isfinite(weight)) return ColumnSizing::fraction(static_cast<float>(weight));
    return ColumnSizing::fraction(1);
}

TableRow::TableRow(QQuickItem* parent) : QQuickItem(parent) {}

void TableRow::set_sizings(const QVariantList& sizings) {
    if (sizings_ == sizings) return;
    sizings_ = sizings;
    emit sizingsChanged();
    polish();
}

void TableRow::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange) polish();
    QQuickItem::itemChange(change, data);
}

void TableRow::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
    QQuickItem::geometryChange(new_geometry, old_geometry);
    // A move alone leaves the layout valid.
    if (new_geometry.size() != old_geometry.size()) polish();
}

void TableRow::updatePolish() {
    const QList<QQuickItem*> cells = childItems();
    std::vector<ColumnSizing> sizes;
    sizes.reserve(static_cast<std::size_t>(cells.size()));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Entries pair with children by index, and surplus entries are ignored.
        sizes.push_back(i < sizings_.size()
                            ? sizing_from_variant(sizings_[i])
                            : ColumnSizing::pixels(static_cast<float>(cells[i]->implicitWidth())));
    }
    const auto gap = static_cast<float>(table_cell_gap_rem * Theme::rem_size_px);
    const std::vector<float> widths = column_widths(sizes, static_cast<float>(width()), gap);
    qreal x = 0;
    qreal tallest = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QQuickItem* cell = cells[i];
        cell->setX(x);
        cell->setWidth(widths[static_cast<std::size_t>(i)]);
        cell->setY(std::round((height() - cell->height()) / 2));
        // With a gap of 12, cells 36 and 100 wide start at 0 and 48, and a third at 160.
        x += cell->width() + gap;
        tallest = std::max(tallest, cell->implicitHeight());
    }
    // This resizes a row that has no explicit height, which polishes again to centre the cells.
    setImplicitHeight(tallest);
}

}  // namespace vantor::ui
