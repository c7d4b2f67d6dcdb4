#pragma once

#include "ui/kit/table_columns.hpp"

#include <QList>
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
/// `yields`, when given, names the slots that may give: the texts that an ellipsis can cut, not the
/// dates and numbers, which read wrongly cut. `holds`, when given, is what each slot's content
/// needs: the room beyond it goes first, as an empty column's.
void make_room_for_flexible(std::vector<ColumnSizing>& sizings, float width, float gap,
                            const std::vector<bool>& yields = {}, const std::vector<float>& holds = {});

/// By slot, which columns may give way to the title (all when empty), what each holds, and which
/// show nothing in any row (none when empty).
struct Giving {
    std::vector<bool> yields;
    std::vector<float> holds;
    std::vector<bool> empty;
};

/// The least a text column keeps when it gives way to the title.
inline constexpr float yielding_floor_px = 60;

/// The title's room below which the row's buttons give back their slot, down to the column
/// picker's: they then show over the cells before them, on the hovered row only.
inline constexpr float title_comfort_px = 300;
inline constexpr float actions_least_px = 28;

/// Where the title of a track table has less than `title_comfort_px`, the buttons' slot gives it
/// what it lacks, down to `actions_least_px`. `sizings` are those of the slots of `grid`.
void make_room_with_actions(std::span<const GridSlot> grid, std::vector<ColumnSizing>& sizings, float width,
                            float gap);

/// The narrowest the title is drawn before other columns give way to it.
inline constexpr float title_floor_px = 160;

/// Where the title would have less than `title_floor_px` unless the names are cut, the optional
/// columns that show nothing in any row (`giving.empty`) go first, the rightmost first: a blank
/// column is worth less than a name read whole. Where the names giving way (`make_room_for_flexible`
/// with `yields`) still leave the title less than `title_floor_px`, the optional columns go, the
/// rightmost first, until it has them: the title (the column of code `title`) is the last column to
/// go, and the `staying` ones stay (when none are named, the time, the star and the row's buttons);
/// the columns that stay take back what they gave. Gives, for each slot of `grid`, whether it goes.
std::vector<bool> columns_to_drop(std::span<const GridSlot> grid, std::span<const ColumnSizing> sizings,
                                  float width, float gap, const Giving& giving = {},
                                  int title = static_cast<int>(TrackColumn::Title),
                                  const QList<int>& staying = {});

/// Where each cell of a track table sits, header and rows alike: the slots of the kit's template,
/// the lead and then the visible columns, with 0.75 rem between them. Made once per change of the sizes or
/// the width, so a row only looks its cells up.
class TrackTableLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// As `TracksPageModel::sizes` gives them; an entry may say what its column `holds`, in px, and
    /// that it is `empty`: no row shown has anything in it.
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
    /// A table whose title is the last column to go (`columns_to_drop`).
    Q_PROPERTY(bool keeps_title READ keeps_title WRITE set_keeps_title NOTIFY width_changed)
    /// The code of the title among the table's columns: a track table's by default.
    Q_PROPERTY(int title_column READ title_column WRITE set_title_column NOTIFY width_changed)
    /// The codes of the columns that never go; a track table's time, star and buttons by default.
    Q_PROPERTY(QList<int> staying READ staying WRITE set_staying NOTIFY width_changed)
    /// The column codes whose width may give way to the title; every fixed column when empty.
    Q_PROPERTY(QList<int> yielding READ yielding WRITE set_yielding NOTIFY width_changed)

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
    QList<int> yielding() const { return yielding_; }
    void set_yielding(const QList<int>& columns);
    int title_column() const { return title_column_; }
    void set_title_column(int column);
    QList<int> staying() const { return staying_; }
    void set_staying(const QList<int>& columns);

  signals:
    void sizes_changed();
    void width_changed();
    void changed();

  private:
    void lay_out();
    /// After an input of the layout changed: says so, and lays the columns out again.
    void relay_out();

    QVariantList sizes_;
    double width_ = 0;
    double lead_ = lead_width;
    bool keeps_title_ = false;
    QList<int> yielding_;
    int title_column_ = static_cast<int>(TrackColumn::Title);
    QList<int> staying_;
    QVariantList xs_;
    QVariantList widths_;
    QVariantList cells_;
};

}  // namespace vantor::ui
