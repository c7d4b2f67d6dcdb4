#pragma once

#include "ui/kit/table_columns.hpp"

#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// One row of a table, header or body: its child items side by side as cells, centred vertically
/// with 0.75 rem between them. Each cell takes its width from the matching entry of `sizings`: a
/// number is a share of the free width, `{px: n}` a fixed width. Rows built from the same sizings
/// line up down the table. Cells without an entry keep their own width.
class TableRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList sizings READ sizings WRITE set_sizings NOTIFY sizingsChanged)

  public:
    explicit TableRow(QQuickItem* parent = nullptr);

    QVariantList sizings() const { return sizings_; }
    void set_sizings(const QVariantList& sizings);

  signals:
    void sizingsChanged();

  protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;
    void updatePolish() override;

  private:
    QVariantList sizings_;
};

/// A sizing of `TableRow` from its QML form; a broken entry is a share of 1.
ColumnSizing sizing_from_variant(const QVariant& value);

}  // namespace vantor::ui
