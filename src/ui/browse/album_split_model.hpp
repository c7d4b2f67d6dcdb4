#pragma once

#include "ui/browse/browse_model.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The index of the Split layout: every album of the page's result, section after section, with
/// one of them selected for the inspector beside it. The selection is the page's album opened in
/// place; when that is none or not listed, the first album is shown. Main thread only.
class AlbumSplitModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::ui::BrowseModel* browse READ browse WRITE set_browse NOTIFY browse_changed)
    Q_PROPERTY(QString selected_id READ selected_id NOTIFY selection_changed)
    /// 52 px at the spacious density, else 46.
    Q_PROPERTY(int row_height READ row_height NOTIFY browse_changed)

  public:
    enum Role { AlbumId = Qt::UserRole + 1, Name, Artists, Meta, Cover, Selected, Current };

    explicit AlbumSplitModel(QObject* parent = nullptr);

    BrowseModel* browse() const { return browse_; }
    void set_browse(BrowseModel* browse);
    QString selected_id() const;
    int row_height() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// A click selects the row's album; a second click of a double click opens its page.
    Q_INVOKABLE void click(int row, int count);
    Q_INVOKABLE void open_artist(int row, int index);

  signals:
    void browse_changed();
    void selection_changed();

  private:
    void attach_view();
    void rebuild();
    void refresh_rows(const QList<int>& roles);
    /// The row of this album, once its cover came.
    void refresh_cover(const QString& cover_id);

    QPointer<BrowseModel> browse_;
    QPointer<VantorView> view_;
    std::vector<QMetaObject::Connection> connections_;
    std::shared_ptr<const LoadedLibrary> library_;
    std::vector<AlbumIndex> albums_;
    std::size_t selected_ = 0;
};

}  // namespace vantor::ui
