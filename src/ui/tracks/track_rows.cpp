/*
 * Feeds a list of tracks to its views as a model whose rows are positions, either in the library
 * snapshot or in a list handed over by the host. set_release leads to set_entries and that to
 * set_rows, which turns the difference between old and new rows into insert, remove and change
 * signals. data() answers ratings, stars, the playing mark and the offline mark from live state,
 * and the formatted texts from a cache keyed by row number, so a change of rows has to clear that
 * cache. Clicks are forwarded to playback, edits or the host, while menu actions work on the copy
 * that open_menu stored.
 */
#include "ui/tracks/track_rows.hpp"

#include "app/queue_entry.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/pending_rows.hpp"
#include "ui/tracks/track_order.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include <fmt/format.h>

namespace vantor::ui {

namespace {

// The view's length is passed along, so the bytes need no terminating zero.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// Enough for a tall window's rows and the list's buffer either side.
constexpr qsizetype formatted_rows_kept = 400;

}  // namespace

// `view` is kept as a reference and must outlive the model. The connections have the model as
// their context, so they end with it.
TrackRows::TrackRows(VantorView& view, Host host, QObject* parent)
    : QAbstractListModel(parent),
      view_(view),
      host_(std::move(host)),
      show_catno_(view.preferences().prefs().show_catno) {
    connect(&view_.playback(), &Playback::queue_changed, this, &TrackRows::follow_current);
    connect(&view_.playback(), &Playback::now_playing_changed, this, &TrackRows::follow_current);
    connect(&view_.edits(), &Edits::edited, this, [this](const QString& id) {
        // Both roles are read from Edits whenever data() is asked, so the cached cells stay valid
        // and only the signal is needed.
        changed_rows_of(id.toStdString(), {Rating, Starred});
    });
    connect(&view_.preferences(), &Preferences::prefs_changed, this, [this] {
        const bool show_catno = view_.preferences().prefs().show_catno;
        // std::exchange stores the new setting and returns the old one, so other preference
        // changes stop here. With no rows there is nothing to report, but the setting has been
        // stored by then for the rows to come.
        if (std::exchange(show_catno_, show_catno) == show_catno || rows_.empty()) return;
        cells_.clear();
        emit dataChanged(index(0), index(count() - 1), {LabelText});
    });
    // A download or a release changes the marks, never the rows.
    connect(&view_.playback(), &Playback::kept_files_changed, this, [this] {
        if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1), {Offline});
    });
    // A track may be playing already when the list is made. There are no rows yet, so this only
    // sets the current id and the preview flag.
    follow_current();
}

// The rows become 0, 1, 2 and so on, so a row number and its index in `entries` are the same. The
// disc headings of a release are looked up by row and depend on this.
void TrackRows::set_entries(std::shared_ptr<const LoadedLibrary> library,
                            std::shared_ptr<const std::vector<Track>> entries) {
    std::vector<TrackPos> rows(entries->size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<TrackPos>(i);
    // Another list under the same positions: every row is told.
    entries_ = std::move(entries);
    // With library_ null, set_rows sees a different library whenever `library` is set, even if it
    // is the same snapshot as before. Without this, a new list of the same length would have equal
    // positions and set_rows would return without a signal.
    library_.reset();
    set_rows(std::move(library), std::move(rows));
}

// A track without a disc number counts as disc 1. Headings are made for each track as soon as two
// neighbours differ: discs 1, 1, 2 give three headings, while 1, 1, 1 give none and leave `discs`
// empty.
void TrackRows::set_release(std::shared_ptr<const LoadedLibrary> library, const Album& album,
                            std::vector<Track> tracks) {
    const auto disc_of = [](const Track& track) { return track.discNumber.value_or(1); };
    const bool several_discs =
        std::ranges::adjacent_find(tracks, std::ranges::not_equal_to{}, disc_of) != tracks.end();
    std::vector<QString> discs;
    if (several_discs)
        for (const Track& track : tracks) discs.push_back(text(album.disc_heading(disc_of(track))));
    // Set before set_entries, because the signals sent from there make views call data(), which
    // reads the headings and track numbers from release_.
    release_ = Release{album, std::move(discs)};
    set_entries(std::move(library), std::make_shared<const std::vector<Track>>(std::move(tracks)));
}

// Three outcomes: the same library with the same rows does nothing, one row more or less in the
// same library is reported at its place, and anything else is reported as a change of the shared
// top rows plus a longer or shorter end.
void TrackRows::set_rows(std::shared_ptr<const LoadedLibrary> library, std::vector<TrackPos> rows) {
    const bool same_library = library == library_;
    if (same_library && rows == rows_) return;
    if (rows.size() < rows_.size()) finish_pending_rows(*this);
    // The cache is keyed by row number, so after a shift its texts would show up on other tracks.
    cells_.clear();
    // An open menu acts on its copy of the row: a new library or list leaves it working.
    const auto old_count = rows_.size();
    // One row gone or come, as a star on the favourites page does: the others stay where they are.
    const auto differs_at = [&](const std::vector<TrackPos>& longer, const std::vector<TrackPos>& shorter) {
        // The first mismatch is the candidate, and the rest must match once that row is skipped.
        // Going from 4, 7, 9 to 4, 9 differs at 1, and the tails 9 and 9 agree, so row 1 goes. If
        // the shorter list runs out first, the extra row is the last one.
        const auto at = std::ranges::mismatch(shorter, longer).in2 - longer.begin();
        const bool only_one = std::equal(shorter.begin() + at, shorter.end(), longer.begin() + at + 1);
        return only_one ? std::optional<int>(static_cast<int>(at)) : std::nullopt;
    };
    if (same_library && rows.size() + 1 == old_count) {
        if (const auto at = differs_at(rows_, rows)) {
            // The model must still hold the old rows when beginRemoveRows is called and the new
            // ones by endRemoveRows, so the assignment sits between the two. The other branches
            // keep the same order.
            beginRemoveRows({}, *at, *at);
            rows_ = std::move(rows);
            endRemoveRows();
            emit count_changed();
            return;
        }
    }
    if (same_library && rows.size() == old_count + 1) {
        if (const auto at = differs_at(rows, rows_)) {
            beginInsertRows({}, *at, *at);
            rows_ = std::move(rows);
            endInsertRows();
            emit count_changed();
            return;
        }
    }
    // Otherwise the rows at the top are told that they changed and the end grows or shrinks: the
    // list keeps its place and its delegates, which a reset would throw away.
    library_ = std::move(library);
    const auto new_count = static_cast<int>(rows.size());
    const auto before = static_cast<int>(old_count);
    // Going from 5 rows to 3 removes rows 3 and 4 and then reports 0 to 2 as changed; going from 3
    // to 5 inserts 3 and 4 and reports the same three.
    if (new_count < before) {
        beginRemoveRows({}, new_count, before - 1);
        rows_ = std::move(rows);
        endRemoveRows();
    } else if (new_count > before) {
        beginInsertRows({}, before, new_count - 1);
        rows_ = std::move(rows);
        endInsertRows();
    } else {
        rows_ = std::move(rows);
    }
    const int kept = std::min(before, new_count);
    // No roles are named, which tells views that all of them may have changed. It comes after the
    // insert or remove has ended, when indexes and rows agree again.
    if (kept > 0) emit dataChanged(index(0), index(kept - 1));
    if (new_count != before) emit count_changed();
}

// `rows` holds track positions as rows() gives them, not row numbers. Positions outside the list
// shown are not checked.
std::vector<QueueItem> TrackRows::items(std::span<const TrackPos> rows) const {
    std::vector<QueueItem> items;
    items.reserve(rows.size());
    for (const TrackPos row : rows) {
        const Track& track = track_of(row);
        items.push_back(release_ ? QueueItem::from_album_track(release_->album, track)
                                 : queue_item_from_entry(library_->library, track));
    }
    return items;
}

int TrackRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

// The range check for the row numbers that come in from outside: the invokable methods call this
// first and do nothing on null.
const Track* TrackRows::track_at(int row) const {
    if (row < 0 || row >= count()) return nullptr;
    return &track_of(rows_[static_cast<std::size_t>(row)]);
}

// The row must be valid, since the result of track_at is dereferenced unchecked. A release's
// tracks take their album from release_, the others theirs through the library.
QueueItem TrackRows::item_at(int row) const {
    return release_ ? QueueItem::from_album_track(release_->album, *track_at(row))
                    : queue_item_from_entry(library_->library, *track_at(row));
}

// Formats a row on first use and keeps the result. The reference is good only until the next call,
// which may clear the hash or make it grow.
const RowCells& TrackRows::cells_at(int row) const {
    if (const auto found = cells_.constFind(row); found != cells_.cend()) return *found;
    // At the limit the whole cache goes rather than single rows; the rows in view are formatted
    // again as they are asked for.
    if (cells_.size() >= formatted_rows_kept) cells_.clear();
    const Track& track = *track_at(row);
    const QueueItem item = item_at(row);
    const Library& library = library_->library;
    // A release brings its own album, since the library may not hold it. Otherwise a track without
    // an album id has none.
    const Album* album = release_                ? &release_->album
                         : item.album_id.empty() ? nullptr
                                                 : library.album_by_id(item.album_id);
    std::vector<std::string> names;
    for (ArtistLink& link : track_artist_links(library, item)) names.push_back(std::move(link.name));
    const CellOptions options{
        .show_catno = show_catno_,
        .history = host_.history,
        .now_secs = std::max<std::int64_t>(view_.clock().unix_secs(), 0),
    };
    return *cells_.insert(row, row_cells(item, track, album, names, options));
}

// Roles that need no formatting are answered first, so a change of star, rating or playing mark
// does not format a row. The rest share one lookup of the cells.
QVariant TrackRows::data(const QModelIndex& index, int role) const {
    const Track* track = track_at(index.row());
    if (!track) return {};
    switch (role) {
        case TrackId: return text(track->id);
        case Number:
            // A release shows the track's own number, padded to two digits (7 gives "07"), or
            // nothing if it has none, whatever `numbered` says.
            if (release_) return track->track ? text(fmt::format("{:02}", *track->track)) : QString();
            if (!host_.numbered) return QString();
            return text(row_number_text(static_cast<std::size_t>(index.row())));
        case Disc:
            return release_ && !release_->discs.empty()
                       ? release_->discs[static_cast<std::size_t>(index.row())]
                       : QString();
        case Rating: return host_.history ? view_.edits().track_rating(track->id) : 0;
        case Starred: return view_.edits().track_starred(track->id);
        // An empty current id means that nothing plays, and must not match a track whose id is
        // empty.
        case Current: return !current_id_.empty() && track->id == current_id_;
        case Offline: return view_.playback().kept_files().contains(std::string(track->id));
        default: break;
    }
    const RowCells& cells = cells_at(index.row());
    switch (role) {
        case Title: return cells.title;
        case Remixer: return cells.remixer;
        case Artists: return cells.artists;
        case AlbumName: return cells.album;
        case AlbumLink: return cells.album_link;
        case LabelText: return cells.label;
        case LabelLink: return cells.label_link;
        case Year: return cells.year;
        case YearLink: return cells.year_link;
        case Bpm: return cells.bpm;
        case Plays: return cells.plays;
        case LastPlayed: return cells.last_played;
        case Time: return cells.time;
        default: return {};
    }
}

// Delegates bind to these names as strings, so a name changed here has to change in the QML as
// well.
QHash<int, QByteArray> TrackRows::roleNames() const {
    return {
        {TrackId, "track_id"},
        {Number, "number"},
        {Title, "title"},
        {Remixer, "remixer"},
        {Artists, "artists"},
        {AlbumName, "album"},
        {AlbumLink, "album_link"},
        {LabelText, "label"},
        {LabelLink, "label_link"},
        {Year, "year"},
        {YearLink, "year_link"},
        {Bpm, "bpm"},
        {Plays, "plays"},
        {LastPlayed, "last_played"},
        {Time, "time"},
        {Rating, "rating"},
        {Starred, "starred"},
        {Current, "current"},
        {Offline, "offline"},
        {Disc, "disc"},
    };
}

// A release is played by its album id with the row as the starting index. Other lists leave it to
// the host, and without a callback the click does nothing.
void TrackRows::activate(int row) {
    if (!track_at(row)) return;
    if (release_) {
        view_.playback().play_album(release_->album.id, static_cast<std::size_t>(row), false);
    } else if (host_.activate) {
        host_.activate(static_cast<std::size_t>(row));
    }
}

void TrackRows::preview(int row) {
    if (track_at(row)) view_.playback().start_preview(item_at(row));
}

void TrackRows::toggle_star(int row) {
    if (const Track* track = track_at(row)) view_.edits().toggle_track_favourite(text(track->id));
}

// With 4 stars shown, rating 4 sends 0 and rating 2 sends 2. A value outside 1 to 5 is ignored, so
// 0 cannot be passed directly here, unlike in the menu's "rate".
void TrackRows::rate(int row, int stars) {
    const Track* track = track_at(row);
    if (!track || stars < 1 || stars > 5) return;
    const int shown = view_.edits().track_rating(track->id);
    view_.edits().set_track_rating(text(track->id), stars == shown ? 0 : stars);
}

void TrackRows::play_next(int row) {
    if (track_at(row)) view_.playback().queue_next(item_at(row));
}

void TrackRows::add_to_queue(int row) {
    if (track_at(row)) view_.playback().queue_track(item_at(row));
}

void TrackRows::open_album(int row) {
    if (!track_at(row)) return;
    const QueueItem item = item_at(row);
    if (!item.album_id.empty()) emit navigate_requested(AlbumPage{item.album_id});
}

// With several labels, the first one is opened.
void TrackRows::open_label(int row) {
    if (!track_at(row)) return;
    const QueueItem item = item_at(row);
    if (!item.labels.empty()) emit navigate_requested(label_target(item.labels.front()));
}

// Leads to the decade of the album's shown year. A track without an album, or an album without a
// year, leads nowhere.
void TrackRows::open_year(int row) {
    if (!track_at(row)) return;
    const QueueItem item = item_at(row);
    const Album* album = item.album_id.empty() ? nullptr : library_->library.album_by_id(item.album_id);
    if (const auto year = album ? shown_year(*album) : std::nullopt)
        emit navigate_requested(decade_target(*year));
}

// `index` counts in the order of track_artist_links, the same list that cells_at takes the names
// from.
void TrackRows::open_artist(int row, int index) {
    if (!track_at(row)) return;
    auto links = track_artist_links(library_->library, item_at(row));
    if (index >= 0 && index < static_cast<int>(links.size())) {
        emit navigate_requested(links[static_cast<std::size_t>(index)].target);
    }
}

// An invalid row returns an empty map and leaves an earlier copy in place.
QVariantMap TrackRows::open_menu(int row) {
    if (!track_at(row)) return {};
    MenuCopy copy{.item = item_at(row),
                  .favourite = view_.edits().track_starred(track_at(row)->id),
                  .row = static_cast<std::size_t>(row)};
    QStringList artists;
    // Captions and targets are added in step, so the index of a caption in `artists` is the index
    // of its target in menu_action. The name is used before the target is moved out.
    for (ArtistLink& link : track_artist_links(library_->library, copy.item)) {
        artists.push_back(text(fmt::format("Go to {}", link.name)));
        copy.artist_targets.push_back(std::move(link.target));
    }
    if (!copy.item.labels.empty()) copy.label = copy.item.labels.front();
    const QStringList playlists = view_.playlists().submenu_labels();
    QVariantMap shown{
        {QStringLiteral("favourite"), copy.favourite},
        {QStringLiteral("album"), !copy.item.album_id.empty()},
        {QStringLiteral("artists"), artists},
        {QStringLiteral("label"), copy.label ? text(fmt::format("Go to {}", *copy.label)) : QString()},
        {QStringLiteral("playlists"), playlists},
        {QStringLiteral("playlist_row"), playlist()},
        // The first entry is at the top already.
        {QStringLiteral("move_to_top"), playlist() && row != 0},
        {QStringLiteral("preview"),
         text(fmt::format("Preview at {}%", view_.preferences().prefs().preview_start_pct))},
    };
    // The copy is moved only after `shown` has been filled from it.
    menu_ = std::move(copy);
    return shown;
}

// Does nothing before the first open_menu or for an unknown action. The copy is not cleared
// afterwards, so one opened menu can serve several actions.
void TrackRows::menu_action(const QString& action, int value) {
    if (!menu_) return;
    const MenuCopy& menu = *menu_;
    const QueueItem& item = menu.item;
    if (action == QLatin1String("play")) {
        view_.playback().play_items({item}, 0, false);
    } else if (action == QLatin1String("preview")) {
        view_.playback().start_preview(item);
    } else if (action == QLatin1String("similar")) {
        view_.playback().play_similar(item.track_id, item.album_id);
    } else if (action == QLatin1String("edit")) {
        view_.open_metadata_editor_for_track(text(item.track_id), text(item.title), text(item.album_id));
    } else if (action == QLatin1String("play_next")) {
        view_.playback().queue_next(item);
    } else if (action == QLatin1String("queue")) {
        view_.playback().queue_track(item);
    } else if (action == QLatin1String("favourite")) {
        view_.edits().toggle_track_favourite(text(item.track_id));
    } else if (action == QLatin1String("rate")) {
        // Takes the rating as it is, with 0 to clear it; unlike rate(), it does not compare with
        // the rating shown.
        if (value >= 0 && value <= 5) view_.edits().set_track_rating(text(item.track_id), value);
    } else if (action == QLatin1String("album")) {
        if (!item.album_id.empty()) emit navigate_requested(AlbumPage{item.album_id});
    } else if (action == QLatin1String("artist")) {
        if (value >= 0 && value < static_cast<int>(menu.artist_targets.size())) {
            emit navigate_requested(menu.artist_targets[static_cast<std::size_t>(value)]);
        }
    } else if (action == QLatin1String("label")) {
        if (menu.label) emit navigate_requested(label_target(*menu.label));
    } else if (action == QLatin1String("playlist")) {
        view_.playlists().add_from_submenu(value, {item.track_id}, item.title);
    } else if (action == QLatin1String("remove_from_playlist")) {
        // Whether the playlist may be edited is asked again, as it can change while the menu is
        // open. The row is the one from when the menu opened, and the track id goes with it.
        if (playlist()) host_.remove_entry(menu.row, item.track_id);
    } else if (action == QLatin1String("move_to_top")) {
        if (playlist() && host_.move_to_top && menu.row != 0) host_.move_to_top(menu.row, item.track_id);
    } else if (action == QLatin1String("copy")) {
        QGuiApplication::clipboard()->setText(text(track_info_text(item)));
        view_.notices().show_toast("Copied track info");
    }
}

// playlist() depends on this flag together with the host's remove_entry, hence the signal.
void TrackRows::set_editable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    emit playlist_changed();
}

// Ignored unless the playlist is editable, the host can move rows, both rows exist and they
// differ.
void TrackRows::drop_row(int row, int onto) {
    const Track* moved = track_at(row);
    const Track* target = track_at(onto);
    if (!playlist() || !host_.move_onto || moved == nullptr || target == nullptr || row == onto) return;
    // Copies: the move replaces the list the rows show.
    const std::string moved_id(moved->id);
    const std::string target_id(target->id);
    host_.move_onto(static_cast<std::size_t>(row), moved_id, static_cast<std::size_t>(onto), target_id);
}

// The search goes on after a match, since a playlist can hold the same track more than once.
void TrackRows::changed_rows_of(std::string_view track_id, const QList<int>& roles) {
    if (track_id.empty()) return;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (track_of(rows_[i]).id == track_id) {
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), roles);
        }
    }
}

void TrackRows::follow_current() {
    // While a preview plays, its track is the current one and the queue's entry is not marked.
    const std::optional<QueueItem> playing = view_.playback().playing_item();
    std::string now = playing ? playing->track_id : std::string();
    // Reported apart from the track: previewing the very track that the queue plays changes this
    // flag but not the id, and no row is touched.
    if (const bool previewing = view_.playback().previewing(); previewing != previewing_) {
        previewing_ = previewing;
        emit previewing_changed();
    }
    if (now == current_id_) return;
    // The new id is in place before either signal, because data() compares against it: the old row
    // then reads as not current and the new one as current.
    const std::string before = std::exchange(current_id_, std::move(now));
    changed_rows_of(before, {Current});
    changed_rows_of(current_id_, {Current});
}

}  // namespace vantor::ui
