#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <vector>

namespace vantor::ui {

/// One group of a page's results as rows of named values. A new list of rows changes the rows in
/// place: those that differ are told as changed, and only the rows past the shorter list come or
/// go, so that a view over it keeps the items it made for the others. It may also keep a number of
/// rows whatever is found, so that their items are made before the first results and kept when
/// fewer are found: those past `count` begin blank, keep what they last held, and their items
/// hide. Main thread only.
class ResultRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The pages make their own.")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

  public:
    /// One value per name, in this order.
    using Row = QVariantList;

    explicit ResultRows(QList<QByteArray> names, QObject* parent = nullptr);
    /// With `kept` rows at least, each `blank` until it is found.
    ResultRows(QList<QByteArray> names, Row blank, std::size_t kept, QObject* parent = nullptr);

    int count() const { return static_cast<int>(count_); }
    std::span<const Row> rows() const { return std::span(rows_).first(count_); }
    void set_rows(std::vector<Row> rows);
    /// Changes one value of a row found, and tells only that.
    void set_value(std::size_t row, int name, QVariant value);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void count_changed();

  private:
    QList<QByteArray> names_;
    std::size_t kept_ = 0;
    /// One for each item, those found first.
    std::vector<Row> rows_;
    std::size_t count_ = 0;
};

}  // namespace vantor::ui
