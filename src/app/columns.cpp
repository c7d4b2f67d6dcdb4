/*
 * Offers the column layouts to Qt code that names tables and columns by plain integers. Edits
 * check the numbers, change `prefs_` in memory, mark it dirty and emit `changed`; `end_edit` then
 * writes the file if anything was marked. Toggling, moving, clearing and resetting save at once,
 * while setting a width leaves the save to a later `end_edit`. Any table number other than that of
 * Albums means the track tables.
 */
#include "app/columns.hpp"

#include "app/qt_text.hpp"

namespace vantor {

// Loads from the member, as the parameter has been moved from by then. This needs `path_` declared
// before `prefs_`, because members are initialized in declaration order.
Columns::Columns(Path path, QObject* parent)
    : QObject(parent), path_(std::move(path)), prefs_(load_columns(path_)) {}

// `change` is called with either table's set and id type, so callers pass a generic lambda.
template <class Edit>
void Columns::edit(int table, int column, Edit&& change) {
    // Every edit counts, even one that changes nothing, so that the file follows the screen.
    if (table == static_cast<int>(ColumnTable::Albums)) {
        // Checked before the cast, so that no number outside the enum reaches the layout code: for
        // albums, -1 and 10 skip the change.
        if (column >= 0 && column < static_cast<int>(album_column_count)) {
            change(prefs_.albums, static_cast<AlbumColumn>(column));
        }
    } else if (column >= 0 && column < static_cast<int>(track_column_count)) {
        change(prefs_.tracks, static_cast<TrackColumn>(column));
    }
    // Marked before the signal, so that a receiver that calls `end_edit` saves this edit too.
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
        // `edit` has checked only `moving`; the limit for `target` depends on the table, 12 for
        // tracks and 10 for albums.
        const auto limit =
            static_cast<int>(std::is_same_v<Id, TrackColumn> ? track_column_count : album_column_count);
        if (target >= 0 && target < limit) vantor::move_column(set, id, static_cast<Id>(target));
    });
    end_edit();
}

void Columns::clear_column_width(int table, int column) {
    // The qualified name is needed, since the member function of the same name hides the free one.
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
    // No save here: a drag can set many widths and have the file written once, when `end_edit` is
    // called.
    edit(table, column,
         [&](auto& set, auto id) { vantor::set_column_width(set, id, json::nearest_float<float>(width)); });
}

void Columns::end_edit() {
    // Takes the mark and clears it in one step, so a second call without a new edit writes
    // nothing.
    if (!std::exchange(dirty_, false)) return;
    save_columns(path_, prefs_);
}

namespace {

template <class Id>
QVariantList picker_entries(const ColumnSet<Id>& set) {
    QVariantList entries;
    // Entries follow the layout from left to right, hidden columns included; `column` is the
    // number that the edit methods take.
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

namespace {

/// One entry per column code of the table, and for the album table one more for its picker's cell.
template <class Entry, class List>
List per_column(int table, Entry (*track)(TrackColumn), Entry (*album)(AlbumColumn), Entry picker_cell) {
    // A position in the list is the column's number, not its place in the layout. Tracks give 12
    // entries; albums give 11, with the picker's cell at index 10.
    List list;
    if (table == static_cast<int>(ColumnTable::Albums)) {
        for (std::size_t code = 0; code < album_column_count; ++code)
            list.push_back(album(static_cast<AlbumColumn>(code)));
        list.push_back(picker_cell);
    } else {
        for (std::size_t code = 0; code < track_column_count; ++code)
            list.push_back(track(static_cast<TrackColumn>(code)));
    }
    return list;
}

// The label functions are overloaded and return other types, so these wrappers give `per_column`
// pointers of exactly the type it expects.
QString track_header(TrackColumn column) {
    return qt(header_label(column));
}
QString album_header(AlbumColumn column) {
    return qt(header_label(column));
}
QString track_name(TrackColumn column) {
    return qt(picker_label(column));
}
QString album_name(AlbumColumn column) {
    return qt(picker_label(column));
}
QVariant track_width(TrackColumn column) {
    return default_column_width(column);
}
QVariant album_width(AlbumColumn column) {
    return album_default_column_width(column);
}

}  // namespace

QStringList Columns::header_labels(int table) const {
    return per_column<QString, QStringList>(table, track_header, album_header, QString());
}

QStringList Columns::column_names(int table) const {
    return per_column<QString, QStringList>(table, track_name, album_name, QString());
}

QVariantList Columns::resize_start_widths(int table) const {
    return per_column<QVariant, QVariantList>(table, track_width, album_width, QVariant(0.0));
}

QVariantList Columns::track_picker() const {
    return picker_entries(prefs_.tracks);
}

QVariantList Columns::album_picker() const {
    return picker_entries(prefs_.albums);
}

}  // namespace vantor
