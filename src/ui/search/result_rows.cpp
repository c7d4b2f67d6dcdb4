/*
 * Holds one group of results as a Qt list model and turns each new list into a few model signals:
 * first the changed rows, then rows added or removed at the end. `rows_` may be longer than the
 * list found, so `count_` marks how many leading rows are real; `rowCount` tells the view the full
 * length, while `set_value` and `rows()` stop at `count_`. Roles are the positions of the names,
 * counted from `Qt::UserRole + 1`.
 */
#include "ui/search/result_rows.hpp"

#include <algorithm>

namespace vantor::ui {

ResultRows::ResultRows(QList<QByteArray> names, QObject* parent)
    : QAbstractListModel(parent), names_(std::move(names)) {}

ResultRows::ResultRows(QList<QByteArray> names, Row blank, std::size_t kept, QObject* parent)
    : QAbstractListModel(parent), names_(std::move(names)), kept_(kept), rows_(kept, blank) {}

void ResultRows::set_rows(std::vector<Row> rows) {
    const std::size_t found_before = count_;
    count_ = rows.size();
    // The kept rows past those found stay as they are: their items only hide.
    const std::size_t stay = std::min(rows.size(), rows_.size());
    // `first` at `stay` means that nothing has differed yet. One span runs from the first
    // difference to the last, so changes in rows 1 and 4 also tell 2 and 3.
    std::size_t first = stay;
    std::size_t last = 0;
    for (std::size_t i = 0; i < stay; ++i) {
        if (rows[i] == rows_[i]) continue;
        rows_[i] = std::move(rows[i]);
        first = std::min(first, i);
        last = i;
    }
    if (first < stay) emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
    // With 10 kept, 12 held and 3 found, `items` is 10: rows 10 and 11 go, rows 3 to 9 remain as
    // leftovers and `count_` is 3.
    const std::size_t items = std::max(rows.size(), kept_);
    if (items > rows_.size()) {
        beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(items) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(stay)),
                     std::make_move_iterator(rows.end()));
        endInsertRows();
    } else if (items < rows_.size()) {
        beginRemoveRows({}, static_cast<int>(items), static_cast<int>(rows_.size()) - 1);
        rows_.resize(items);
        endRemoveRows();
    }
    if (count_ != found_before) emit count_changed();
}

void ResultRows::set_value(std::size_t row, int name, QVariant value) {
    if (row >= count_ || name < 0 || name >= names_.size()) return;
    QVariant& held = rows_[row][name];
    if (held == value) return;
    held = std::move(value);
    const QModelIndex changed = index(static_cast<int>(row));
    emit dataChanged(changed, changed, {Qt::UserRole + 1 + name});
}

int ResultRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ResultRows::data(const QModelIndex& index, int role) const {
    const int at = role - (Qt::UserRole + 1);
    if (!index.isValid() || index.row() >= rowCount() || at < 0 || at >= names_.size()) return {};
    return rows_[static_cast<std::size_t>(index.row())][at];
}

QHash<int, QByteArray> ResultRows::roleNames() const {
    QHash<int, QByteArray> roles;
    for (int i = 0; i < names_.size(); ++i) roles.insert(Qt::UserRole + 1 + i, names_[i]);
    return roles;
}

}  // namespace vantor::ui
