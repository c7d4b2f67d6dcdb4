#include "app/columns.hpp"

namespace vantor {

Columns::Columns(Path path, QObject* parent)
    : QObject(parent), path_(std::move(path)), prefs_(load_columns(path_)) {}

template <class Edit>
void Columns::edit(int table, int column, Edit&& change) {
    // Every edit counts, even one that changes nothing, so that the file follows the screen.
    if (table == static_cast<int>(ColumnTable::Albums)) {
        if (column >= 0 && column < static_cast<int>(album_column_count)) {
            change(prefs_.albums, static_cast<AlbumColumn>(column));
        }
    } else if (column >= 0 && column < static_cast<int>(track_column_count)) {
        change(prefs_.tracks, static_cast<TrackColumn>(column));
    }
    dirty_ = true;
    emit changed();
}

void Columns::toggle_column(int table, int column) {
    edit(table, column, [](auto& set, auto id) { toggle_column_visible(set, id); });
    end_edit();
}

void Columns::move_column(int table, int moving, int target) {
    edit(table, moving, [&](auto& set, auto id) {
        using Id = decltype(id);
        const auto limit =
            static_cast<int>(std::is_same_v<Id, TrackColumn> ? track_column_count : album_column_count);
        if (target >= 0 && target < limit) vantor::move_column(set, id, static_cast<Id>(target));
    });
    end_edit();
}

void Columns::clear_column_width(int table, int column) {
    edit(table, column, [](auto& set, auto id) { vantor::clear_column_width(set, id); });
    end_edit();
}

void Columns::reset_columns(int table) {
    const ColumnPrefs built_in = ColumnPrefs::defaults();
    if (table == static_cast<int>(ColumnTable::Albums)) {
        prefs_.albums = built_in.albums;
    } else {
        prefs_.tracks = built_in.tracks;
    }
    dirty_ = true;
    emit changed();
    end_edit();
}

void Columns::set_column_width(int table, int column, double width) {
    edit(table, column,
         [&](auto& set, auto id) { vantor::set_column_width(set, id, json::nearest_float<float>(width)); });
}

void Columns::end_edit() {
    if (!std::exchange(dirty_, false)) return;
    save_columns(path_, prefs_);
}

namespace {

template <class Id>
QVariantList picker_entries(const ColumnSet<Id>& set) {
    QVariantList entries;
    for (const ColState<Id>& col : set.cols) {
        const std::string_view label = picker_label(col.id);
        entries.push_back(QVariantMap{
            {QStringLiteral("column"), static_cast<int>(col.id)},
            {QStringLiteral("label"), QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))},
            {QStringLiteral("visible"), col.visible}});
    }
    return entries;
}

}  // namespace

QVariantList Columns::track_picker() const {
    return picker_entries(prefs_.tracks);
}

QVariantList Columns::album_picker() const {
    return picker_entries(prefs_.albums);
}

}  // namespace vantor
