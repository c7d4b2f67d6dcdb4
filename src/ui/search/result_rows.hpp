#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantor::ui {

/// One group of a page's results as rows of named values. A new list of rows changes the rows in
/// place: those that differ are told as changed, and only the rows past the shorter list come or
/// go, so that a view over it keeps the items it made for the others. Main thread only.
class ResultRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The pages make their own.")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

  public:
    /// One value per name, in this order.
    using Row = QVariantList;

    explicit ResultRows(QList<QByteArray> names, QObject* parent = nullptr);

    int count() const { return static_cast<int>(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }
    void set_rows(std::vector<Row> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void count_changed();

  private:
    QList<QByteArray> names_;
    std::vector<Row> rows_;
};

}  // namespace vantor::ui
