#pragma once

#include "ui/kit/table_columns.hpp"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <span>
#include <vector>

namespace vantor::ui {

/// In a window too narrow for every column, the share of the flexible ones (the title) would shrink
/// to nothing: the fixed columns wider than 60 px give up width first, evenly above those 60 px,
/// until the flexible ones have 160 px. `sizings` starts with the lead, which keeps its width.
void make_room_for_flexible(std::vector<ColumnSizing>& sizings, float width, float gap);

/// The narrowest the title is drawn before other columns give way to it.
inline constexpr float title_floor_px = 120;

/// Where even that leaves the title less than `title_floor_px`, the optional columns go, the
/// rightmost first, until it has them: the title is the last column to go, and the time, the star
/// and the row's buttons stay. Gives, for each slot of `grid`, whether it goes; `sizings` are the
/// slots' sizings after `make_room_for_flexible`.
std::vector<bool> columns_to_drop(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                                  float width, float gap);

/// Where each cell of a track table sits, header and rows alike: the slots of the kit's template,
/// the lead and then the visible columns, with 0.75 rem between them. Made once per change of the sizes or
/// the width, so a row only looks its cells up.
class TrackTableLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// As `TracksPageModel::sizes` gives them.
    Q_PROPERTY(QVariantList sizes READ sizes WRITE set_sizes NOTIFY sizes_changed)
    /// The first cell's width: the template's lead of a track row, the cover of an album row.
    Q_PROPERTY(double lead READ lead WRITE set_lead NOTIFY width_changed)
    /// The width of the cells, without the row's padding.
    Q_PROPERTY(double width READ width WRITE set_width NOTIFY width_changed)
    /// By column code: the cell's x, or -1 for a hidden column.
    Q_PROPERTY(QVariantList xs READ xs NOTIFY changed)
    Q_PROPERTY(QVariantList widths READ widths NOTIFY changed)
    /// The visible columns in order: `column`, `x`, `width`, `fixed`, and `asked`: the width its
    /// size asks for, which a narrow window may have cut.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    /// A table of tracks, whose title is the last column to go (`columns_to_drop`); the album
    /// table's columns are its own.
    Q_PROPERTY(bool keeps_title READ keeps_title WRITE set_keeps_title NOTIFY width_changed)

  public:
    using QObject::QObject;

    static constexpr double lead_width = track_table_lead_px;

    QVariantList sizes() const { return sizes_; }
    void set_sizes(const QVariantList& sizes);
    double lead() const { return lead_; }
    void set_lead(double lead);
    double width() const { return width_; }
    void set_width(double width);
    QVariantList xs() const { return xs_; }
    QVariantList widths() const { return widths_; }
    QVariantList cells() const { return cells_; }
    bool keeps_title() const { return keeps_title_; }
    void set_keeps_title(bool keeps);

  signals:
    void sizes_changed();
    void width_changed();
    void changed();

  private:
    void lay_out();

    QVariantList sizes_;
    double width_ = 0;
    double lead_ = lead_width;
    bool keeps_title_ = false;
    QVariantList xs_;
    QVariantList widths_;
    QVariantList cells_;
};

}  // namespace vantor::ui
