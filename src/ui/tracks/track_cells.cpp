/*
 * Turns a queue entry, its track and its album into the texts and link flags of one table row, and
 * builds the browse pages for a label and a decade. Most texts come from the entry, while play
 * history comes from the track and the year from the album.
 */
#include "ui/tracks/track_cells.hpp"

#include "base/date.hpp"
#include "library/album.hpp"
#include "library/fold_key.hpp"
#include "ui/kit/format.hpp"

#include <fmt/format.h>

namespace vantor::ui {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

std::string label_cell_text(std::span<const std::string> labels, const std::optional<std::string>& catno) {
    if (labels.empty()) return catno.value_or("");
    return catno ? fmt::format("{} · {}", labels.front(), *catno) : labels.front();
}

RowCells row_cells(const QueueItem& item, const Track& track, const Album* album,
                   std::span<const std::string> artist_names, const CellOptions& options) {
    RowCells cells;
    cells.title = text(item.title);
    // The title is searched with exact case: "Blue (Nova Remix)" hides the remixer "Nova", but
    // "Blue (nova remix)" does not.
    if (item.remixer && !item.remixer->empty() && item.title.find(*item.remixer) == std::string::npos) {
        cells.remixer = text(fmt::format("rmx · {}", *item.remixer));
    }
    for (const std::string& name : artist_names) cells.artists.push_back(text(name));
    cells.album = text(item.album_name);
    cells.album_link = !item.album_id.empty();

    // The conditional makes a temporary optional, which this const reference keeps alive until the
    // function ends.
    const std::optional<std::string>& catno = options.show_catno ? item.catalog_num : std::nullopt;
    cells.label = text(label_cell_text(item.labels, catno));
    // The link follows the label, not the cell's text, so a catalogue number standing alone is
    // shown without a link.
    cells.label_link = !item.labels.empty();

    if (album) {
        if (const auto date = album->display_date()) {
            cells.year = text(*date);
            // Text and link are decided apart: a date is still shown when `shown_year` gives no
            // year to link to.
            cells.year_link = shown_year(*album).has_value();
        }
    }
    if (item.bpm && *item.bpm != 0) cells.bpm = QString::number(*item.bpm);
    if (options.history) {
        if (track.playCount != 0) cells.plays = QString::number(track.playCount);
        if (track.lastPlayed > 0)
            cells.last_played = text(relative_day_text(track.lastPlayed, options.now_secs));
    }
    cells.time = text(format_track_length(item.duration_secs));
    return cells;
}

NavTarget label_target(std::string_view label) {
    return BrowseState{.sort = {BrowseSortKey::Kind::CatNo},
                       .descending = false,
                       .filters = {},
                       .scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(label)),
                       .group = BrowseGroup::None,
                       .view_mode = ViewMode::Table};
}

NavTarget decade_target(std::uint16_t year) {
    return BrowseState{.sort = {BrowseSortKey::Kind::Year},
                       .descending = false,
                       .filters = {},
                       .scope = BrowseScope::decade_of(static_cast<std::uint16_t>(year / 10 * 10)),
                       .group = BrowseGroup::None,
                       .view_mode = ViewMode::Grid};
}

std::string track_info_text(const QueueItem& item) {
    return fmt::format("{} — {} ({})", item.artist, item.title, item.album_name);
}

}  // namespace vantor::ui
