#pragma once

#include "app/vantor_view.hpp"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The rows of the drawer's queue or of its history, turned into texts only for the rows in view.
/// A change of the queue is told as what it is where that can be seen (rows moved, removed, added
/// at the end, or changed in place), so the list keeps its place. Main thread only.
class QueueRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the queue drawer")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

  public:
    enum Role { TrackId = Qt::UserRole + 1, Title, Artists, Time, CoverPath, Current };

    QueueRows(VantorView& view, bool history, QObject* parent = nullptr);

    /// The entries shown: the queue's, or the history's, newest first.
    const std::vector<QueueItem>& items() const;
    int count() const { return static_cast<int>(ids_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Brings the rows up to date with the queue.
    void follow();
    /// A cover arrived: the rows that show it draw it.
    void cover_ready(const QString& cover_id);

  signals:
    void count_changed();

  private:
    VantorView& view_;
    bool history_;
    std::vector<std::string> ids_;
    std::optional<std::size_t> current_;
};

}  // namespace vantor::ui
