/*
 * Serves the Up Next rows to QML as a flat Qt list model. set_rows compares the incoming rows with
 * the held ones and sends the smallest notice that fits: none, one dataChanged for each altered
 * row, or a full reset. Views then read the rows back through rowCount and data, under the names
 * from roleNames.
 */
#include "ui/listening/up_next_model.hpp"

#include "ui/kit/pending_rows.hpp"

#include <algorithm>

namespace vantor::ui {

void UpNextModel::set_rows(std::vector<UpNextRow> rows) {
    if (rows == rows_) return;
    // The queue index is part of the identity, so one track queued twice makes two entries, and a
    // shift of the indices leads to a reset.
    const auto same_entry = [](const UpNextRow& a, const UpNextRow& b) {
        return a.index == b.index && a.track_id == b.track_id;
    };
    if (!std::ranges::equal(rows, rows_, same_entry)) {
        // Called while rows_ still holds the old entries, before the reset tells views to drop
        // what they know of them.
        finish_pending_rows(*this);
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    // The same entries with newer details, such as a cover that arrived: the rows under the pointer
    // stay, and a click in progress lands.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Both lists have the same length here, as the comparison above found them equal entry by
        // entry.
        if (rows[i] == rows_[i]) continue;
        rows_[i] = std::move(rows[i]);
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
    }
}

int UpNextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant UpNextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const UpNextRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Index: return row.index;
        case TrackId: return row.track_id;
        case Title: return row.title;
        case Artists: return row.artists;
        case CoverPath: return row.cover_path;
        case Time: return row.time;
        default: return {};
    }
}

QHash<int, QByteArray> UpNextModel::roleNames() const {
    // QML already gives a delegate its row number as "index", so the queue position goes by
    // "queue_index".
    return {{Index, "queue_index"}, {TrackId, "track_id"},     {Title, "title"},
            {Artists, "artists"},   {CoverPath, "cover_path"}, {Time, "time"}};
}

}  // namespace vantor::ui
