#pragma once

#include "app/column_prefs.hpp"

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace vantor {

/// The tables whose layouts `Columns` keeps, as QML names them.
enum class ColumnTable : std::uint8_t { Tracks, Albums };

/// The layouts of the run: read once at start, changed only by the column header and its picker,
/// and written when an edit ends, never in the middle of a drag. Main thread only.
class Columns : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList track_picker READ track_picker NOTIFY changed)
    Q_PROPERTY(QVariantList album_picker READ album_picker NOTIFY changed)

  public:
    explicit Columns(Path path, QObject* parent = nullptr);

    const ColumnPrefs& prefs() const { return prefs_; }

    /// The edits of the header and the picker; `table` is a `ColumnTable`. All but the width,
    /// which a drag sets many times, end the edit and write the file.
    Q_INVOKABLE void toggle_column(int table, int column);
    Q_INVOKABLE void move_column(int table, int moving, int target);
    Q_INVOKABLE void clear_column_width(int table, int column);
    Q_INVOKABLE void reset_columns(int table);
    /// Stays in memory until `end_edit`.
    Q_INVOKABLE void set_column_width(int table, int column, double width);
    /// Writes the layouts when anything changed since the last write.
    Q_INVOKABLE void end_edit();

    /// By column code of `table`: the header cell's label, the column's name in the picker and
    /// on a dragged header, and the width a resize starts from when the column has none of its
    /// own. The album table's lists end with an empty entry for the cell of its picker.
    Q_INVOKABLE QStringList header_labels(int table) const;
    Q_INVOKABLE QStringList column_names(int table) const;
    Q_INVOKABLE QVariantList resize_start_widths(int table) const;

  signals:
    void changed();

  private:
    /// Each entry: `column`, `label` and `visible`, in layout order.
    QVariantList track_picker() const;
    QVariantList album_picker() const;
    template <class Edit>
    void edit(int table, int column, Edit&& change);

    Path path_;
    ColumnPrefs prefs_;
    bool dirty_ = false;
};

}  // namespace vantor
