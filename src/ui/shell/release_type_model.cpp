/*
 * Lists the library's release type groups as flat rows for QML. The rows are read straight from
 * the shelves the model holds, and take_shelves replaces these as a whole, when the library is set
 * and again whenever it reports a change.
 */
#include "ui/shell/release_type_model.hpp"

#include "ui/kit/format.hpp"
#include "ui/kit/pending_rows.hpp"

namespace vantor::ui {

ReleaseTypeModel::ReleaseTypeModel(QObject* parent) : QAbstractListModel(parent) {}

void ReleaseTypeModel::set_library(LibraryStore* library) {
    if (library_ == library) return;
    if (library_ != nullptr) disconnect(library_, nullptr, this, nullptr);
    library_ = library;
    if (library_ != nullptr)
        connect(library_, &LibraryStore::library_changed, this, &ReleaseTypeModel::take_shelves);
    // Called directly too, since a new library may already hold shelves and a null one must empty
    // the list.
    take_shelves();
    emit library_changed();
}

void ReleaseTypeModel::take_shelves() {
    auto shelves = library_ != nullptr ? library_->library()->shelves : nullptr;
    // The pointers are compared, not the contents: a library change that kept the same shelves
    // causes no reset.
    if (shelves == shelves_) return;
    finish_pending_rows(*this);
    beginResetModel();
    shelves_ = std::move(shelves);
    endResetModel();
}

int ReleaseTypeModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    if (parent.isValid() || !shelves_) return 0;
    return static_cast<int>(shelves_->release_type_groups.size());
}

QVariant ReleaseTypeModel::data(const QModelIndex& index, int role) const {
    if (!shelves_ || !index.isValid() || index.row() >= rowCount()) return {};
    const ShelfGroup& group = shelves_->release_type_groups[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Name: return QString::fromStdString(release_type_name(group.name));
        case Key: return QString::fromStdString(group.key);
        // Digits only, without grouping.
        case Count: return QString::number(group.count);
        default: return {};
    }
}

QHash<int, QByteArray> ReleaseTypeModel::roleNames() const {
    return {{Name, "name"}, {Key, "key"}, {Count, "count"}};
}

}  // namespace vantor::ui
