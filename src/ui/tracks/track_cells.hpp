#pragma once

#include "library/nav_target.hpp"
#include "library/queue_item.hpp"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What each cell of a track row shows, made once per row in view. Missing data empties a cell or
// drops a link; it never fails the row.

namespace vantor::ui {

struct RowCells {
    QString title;
    /// "rmx · Name", unless the title names the remixer already.
    QString remixer;
    QStringList artists;
    QString album;
    bool album_link = false;
    /// The label, with " · " and the catalogue number while those are shown; else the number alone.
    QString label;
    bool label_link = false;
    QString year;
    bool year_link = false;
    QString bpm;
    /// Only for lists that carry play history.
    QString plays;
    QString last_played;
    /// "75:03": minutes are not folded into hours.
    QString time;
};

/// What the label cell says: the first label, with " · " and the catalogue number when one is
/// given; the number alone without a label. The columns are fitted to this text.
std::string label_cell_text(std::span<const std::string> labels, const std::optional<std::string>& catno);

struct CellOptions {
    bool show_catno = true;
    /// The list carries play counts, play times and ratings (the Tracks and playlist pages).
    bool history = false;
    std::int64_t now_secs = 0;
};

/// The cells of a track, with `item` its queue entry and `album` its album when the library has it.
RowCells row_cells(const QueueItem& item, const Track& track, const Album* album,
                   std::span<const std::string> artist_names, const CellOptions& options);

/// The page of the label: its albums by catalogue number, as a table.
NavTarget label_target(std::string_view label);
/// The page of the decade a year lies in, as a grid.
NavTarget decade_target(std::uint16_t year);

/// "Artist — Title (Album)", always with the brackets.
std::string track_info_text(const QueueItem& item);

}  // namespace vantor::ui
