/*
 * Presents playback's queue or history as list rows without holding the entries: `data` reads them
 * live, and `ids_` only remembers which tracks the views were last told of. `follow` compares
 * those ids with the present list and reports a change in place, a single removal, an append or,
 * failing these, a reset. It has to run after the list changes, or the views go on with the old
 * rows.
 */
#include "ui/queue/queue_rows.hpp"

#include "app/qt_text.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/format.hpp"
#include "ui/kit/pending_rows.hpp"

#include <QStringList>

namespace vantor::ui {

namespace {

constexpr int cover_size_px = 300;

std::vector<std::string> ids_of(const std::vector<QueueItem>& items) {
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const QueueItem& item : items) ids.push_back(item.track_id);
    return ids;
}

/// Where `after` is `before` with one entry taken out: its index.
std::optional<std::size_t> single_removal(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
    if (before.size() != after.size() + 1) return std::nullopt;
    // Stops at the first difference. From A B C D to A C D that is 1, and the rest, C D, must then
    // equal `before` from index 2 on. If the last entry went, nothing is left to compare and its
    // index is returned. Among equal neighbours the last one is named, which gives the same ids.
    std::size_t i = 0;
    while (i < after.size() && before[i] == after[i]) ++i;
    if (!std::equal(after.begin() + static_cast<std::ptrdiff_t>(i), after.end(),
                    before.begin() + static_cast<std::ptrdiff_t>(i) + 1)) {
        return std::nullopt;
    }
    return i;
}

}  // namespace

// `items()` reads `view_` and `history_`, so both must be declared before `ids_` in the class.
QueueRows::QueueRows(VantorView& view, bool history, QObject* parent)
    : QAbstractListModel(parent), view_(view), history_(history), ids_(ids_of(items())) {
    current_ = history_ ? std::nullopt : view_.playback().queue().current;
}

const std::vector<QueueItem>& QueueRows::items() const {
    const PlayQueue& queue = view_.playback().queue();
    return history_ ? queue.history : queue.items;
}

// Tries the narrowest change first, since a reset makes the views drop all their rows.
void QueueRows::follow() {
    std::vector<std::string> now = ids_of(items());
    // Before any signal: the rows read it as they redraw.
    const auto previous = std::exchange(current_, history_ ? std::nullopt : view_.playback().queue().current);
    const int before = count();
    if (now.size() == ids_.size()) {
        // Changed or moved in place: the rows take their new entries where they stand.
        ids_ = std::move(now);
        // Sent even if no id changed, because lengths, artist names or the current row may have.
        if (!ids_.empty()) emit dataChanged(index(0), index(count() - 1));
    } else if (const auto removed = single_removal(ids_, now)) {
        const int row = static_cast<int>(*removed);
        finish_pending_rows(*this);
        beginRemoveRows({}, row, row);
        ids_ = std::move(now);
        endRemoveRows();
        // The rows below the gap have moved up and the current mark may have moved with them, so
        // all are read again.
        if (!ids_.empty()) emit dataChanged(index(0), index(count() - 1));
    } else if (now.size() > ids_.size() && std::equal(ids_.begin(), ids_.end(), now.begin())) {
        // Both bounds are inclusive: growing from 3 to 5 entries inserts rows 3 to 4.
        beginInsertRows({}, count(), static_cast<int>(now.size()) - 1);
        ids_ = std::move(now);
        endInsertRows();
        // Only the old rows need telling; the new ones read `current_` when they are first drawn.
        if (current_ != previous && before > 0) emit dataChanged(index(0), index(before - 1), {Current});
    } else {
        finish_pending_rows(*this);
        beginResetModel();
        ids_ = std::move(now);
        endResetModel();
    }
    if (count() != before) emit count_changed();
}

void QueueRows::cover_ready(const QString& cover_id) {
    const std::string id = cover_id.toStdString();
    const auto& list = items();
    // Bounded by both lists, as they can differ in length until `follow` has run. The loop goes on
    // after a match, since several rows may share an album.
    for (std::size_t i = 0; i < list.size() && i < ids_.size(); ++i) {
        if (list[i].album_id == id)
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {CoverPath});
    }
}

int QueueRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant QueueRows::data(const QModelIndex& index, int role) const {
    const auto& list = items();
    // Checked against the live list and not `ids_`, so a view that reads before `follow` has run
    // gets an empty value for a row that is gone.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list.size()) return {};
    const QueueItem& item = list[static_cast<std::size_t>(index.row())];
    switch (role) {
        case TrackId: return qt(item.track_id);
        case Title: return qt(item.title);
        case Artists: {
            QStringList names;
            for (const ArtistLink& link : track_artist_links(view_.library().library()->library, item)) {
                names.push_back(qt(link.name));
            }
            return names;
        }
        case Time: return qt(format_track_length(item.duration_secs));
        case CoverPath:
            if (item.album_id.empty()) return QString();
            return view_.covers().cover_path(qt(item.album_id), cover_size_px);
        // An empty `current_` equals no row, so nothing is marked when no entry is current.
        case Current: return !history_ && current_ == static_cast<std::size_t>(index.row());
        default: return {};
    }
}

QHash<int, QByteArray> QueueRows::roleNames() const {
    return {{TrackId, "track_id"}, {Title, "title"},          {Artists, "artists"},
            {Time, "time"},        {CoverPath, "cover_path"}, {Current, "current"}};
}

}  // namespace vantor::ui
