#include "ui/search/result_rows.hpp"

#include <algorithm>

namespace vantor::ui {

ResultRows::ResultRows(QList<QByteArray> names, QObject* parent)
    : QAbstractListModel(parent), names_(std::move(names)) {}

void ResultRows::set_rows(std::vector<Row> rows) {
    const std::size_t kept = std::min(rows.size(), rows_.size());
    std::size_t first = kept;
    std::size_t last = 0;
    for (std::size_t i = 0; i < kept; ++i) {
        if (rows[i] == rows_[i]) continue;
        rows_[i] = std::move(rows[i]);
        first = std::min(first, i);
        last = i;
    }
    if (first < kept) emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
    if (rows.size() > kept) {
        beginInsertRows({}, static_cast<int>(kept), static_cast<int>(rows.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(kept)),
                     std::make_move_iterator(rows.end()));
        endInsertRows();
    } else if (rows_.size() > kept) {
        beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(rows_.size()) - 1);
        rows_.resize(kept);
        endRemoveRows();
    } else {
        return;
    }
    emit count_changed();
}

int ResultRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ResultRows::data(const QModelIndex& index, int role) const {
    const int at = role - (Qt::UserRole + 1);
    if (!index.isValid() || index.row() >= count() || at < 0 || at >= names_.size()) return {};
    return rows_[static_cast<std::size_t>(index.row())][at];
}

QHash<int, QByteArray> ResultRows::roleNames() const {
    QHash<int, QByteArray> roles;
    for (int i = 0; i < names_.size(); ++i) roles.insert(Qt::UserRole + 1 + i, names_[i]);
    return roles;
}

}  // namespace vantor::ui
