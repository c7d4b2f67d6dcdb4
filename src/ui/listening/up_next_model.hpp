#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantor::ui {

/// One row of the listening page's Up Next list.
struct UpNextRow {
    int index = 0;
    QString track_id;
    QString title;
    QStringList artists;
    QString cover_path;
    QString time;

    bool operator==(const UpNextRow&) const = default;
};

/// The rows the page shows, at most 24; replaced whole when the entries change, row by row when only
/// their details do.
class UpNextModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the listening page's model")

  public:
    enum Role { Index = Qt::UserRole + 1, TrackId, Title, Artists, CoverPath, Time };
    using QAbstractListModel::QAbstractListModel;

    void set_rows(std::vector<UpNextRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  private:
    std::vector<UpNextRow> rows_;
};

}  // namespace vantor::ui
