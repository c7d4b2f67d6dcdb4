#pragma once

#include "app/library_store.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vantor::ui {

/// The release types of the shown library with their album counts, for the release-type list.
/// A new library brings a new list. Main thread only.
class ReleaseTypeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::LibraryStore* library READ library WRITE set_library NOTIFY library_changed)

  public:
    enum Role { Name = Qt::UserRole + 1, Key, Count };

    explicit ReleaseTypeModel(QObject* parent = nullptr);

    LibraryStore* library() const { return library_; }
    void set_library(LibraryStore* library);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void library_changed();

  private:
    void take_shelves();

    QPointer<LibraryStore> library_;
    std::shared_ptr<const ShelfSet> shelves_;
};

}  // namespace vantor::ui
