/*
 * Stands between the queue drawer and playback: signals from the view refresh two row models, one
 * for the queue and one for the history, and the drawer's actions go out to playback, the
 * playlists, the dialogs or the navigator. Playback owns the lists, and this model keeps no entry
 * of its own but the one copied for an open menu. An action therefore does not touch the rows
 * itself; they change when playback's signal comes back. `open_menu` has to run before
 * `menu_action`, which does nothing without a copy.
 */
#include "ui/queue/queue_drawer_model.hpp"

#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "offline/offline_lookups.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/format.hpp"

#include <fmt/format.h>

namespace vantor::ui {

// Entries of unknown length count as 0: lengths of 200, unknown and 45 add up to 245 seconds,
// shown as "4:05". A sum of 0 gives an empty text, not a time of zero.
std::string queue_total_text(const std::vector<QueueItem>& items) {
    std::uint64_t seconds = 0;
    for (const QueueItem& item : items) seconds += item.duration_secs.value_or(0);
    if (seconds == 0) return {};
    // The sum is kept in 64 bits and capped before the cast, so 5,000,000,000 seconds become
    // 4,294,967,295 and do not wrap to a small number.
    return format_duration(static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, UINT32_MAX)));
}

QueueDrawerModel::QueueDrawerModel(QObject* parent) : QObject(parent) {}

QueueDrawerModel::~QueueDrawerModel() = default;

void QueueDrawerModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_ != nullptr) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    // Each `QueueRows` is bound to the view it was made with, so both are made anew for another
    // view and stay null without one.
    queue_rows_.reset();
    history_rows_.reset();
    if (view_ != nullptr) {
        queue_rows_ = std::make_unique<QueueRows>(*view_, false);
        history_rows_ = std::make_unique<QueueRows>(*view_, true);
        // The row models catch up first, so whoever hears the two signals finds rows that already
        // match the queue.
        const auto follow = [this] {
            queue_rows_->follow();
            history_rows_->follow();
            emit queue_changed();
            emit playing_changed();
        };
        connect(&view_->playback(), &Playback::queue_changed, this, follow);
        // The current row can change while the entries stay the same, so this signal needs a
        // redraw too.
        connect(&view_->playback(), &Playback::now_playing_changed, this, follow);
        // Rows look up their artist names in the library when read, so a library change can alter
        // them with the queue untouched.
        connect(&view_->library(), &LibraryStore::library_changed, this, follow);
        connect(&view_->preferences(), &Preferences::prefs_changed, this,
                &QueueDrawerModel::row_height_changed);
        connect(&view_->covers(), &Covers::cover_ready, this, [this](const QString& cover_id) {
            queue_rows_->cover_ready(cover_id);
            history_rows_->cover_ready(cover_id);
        });
    }
    emit view_changed();
    emit queue_changed();
}

// Any value but 1 selects the queue, so 7 is stored as 0 and sends no signal if the queue is
// already shown.
void QueueDrawerModel::set_tab(int tab) {
    const int chosen = tab == 1 ? 1 : 0;
    if (chosen == tab_) return;
    tab_ = chosen;
    emit tab_changed();
}

QString QueueDrawerModel::total_text() const {
    return view_ != nullptr ? qt(queue_total_text(view_->playback().queue().items)) : QString();
}

bool QueueDrawerModel::playing() const {
    return view_ != nullptr && view_->playback().status().state == PlaybackState::Playing;
}

int QueueDrawerModel::row_height() const {
    return view_ != nullptr && view_->preferences().prefs().density == Density::Spacious ? 50 : 44;
}

// The pointer leads into playback's own list and holds only until that list changes, so callers
// copy the entry before starting anything that may change it. A negative row is refused before the
// cast, which would turn it into a huge index.
const QueueItem* QueueDrawerModel::item_at(bool history, int row) const {
    if (view_ == nullptr || row < 0) return nullptr;
    const PlayQueue& queue = view_->playback().queue();
    const auto& list = history ? queue.history : queue.items;
    return static_cast<std::size_t>(row) < list.size() ? &list[static_cast<std::size_t>(row)] : nullptr;
}

// The row is not checked here: it goes to playback along with the track id.
void QueueDrawerModel::play(int row, const QString& track_id) {
    if (view_ != nullptr) view_->playback().play_queue_item(row, track_id);
}

void QueueDrawerModel::remove(int row, const QString& track_id) {
    if (view_ != nullptr) view_->playback().remove_queue_item(row, track_id);
}

void QueueDrawerModel::drop_row(int from_row, const QString& from_id, int onto_row, const QString& onto_id) {
    if (view_ != nullptr) view_->playback().move_queue_item(from_row, from_id, onto_row, onto_id);
}

void QueueDrawerModel::play_history(int row, bool preview) {
    const QueueItem* item = item_at(true, row);
    if (item == nullptr) return;
    // Copied first, since starting playback may change the history that `item` points into.
    QueueItem copy = *item;
    if (preview) return view_->playback().start_preview(std::move(copy));
    view_->playback().play_items({std::move(copy)}, 0, false);
}

void QueueDrawerModel::clear_queue() {
    if (view_ != nullptr) view_->playback().clear_queue();
}

void QueueDrawerModel::save_queue() {
    if (view_ != nullptr)
        view_->playlist_dialog().open_new(queue_track_ids(view_->playback().queue().items), "Queue");
}

void QueueDrawerModel::clear_history() {
    if (view_ != nullptr) view_->playback().clear_history();
}

// The album wins when both ids are given. An unknown track id queues nothing.
void QueueDrawerModel::drop_library_item(const QString& album_id, const QString& track_id) {
    if (view_ == nullptr) return;
    if (!album_id.isEmpty()) return view_->playback().queue_album(album_id.toStdString());
    // A track of a release loaded on demand may be missing from the track index.
    if (const Track* track = view_->library().known_track(track_id.toStdString())) {
        view_->playback().queue_track(
            queue_item_from_entry(view_->library().full_library()->library, *track));
    }
}

void QueueDrawerModel::open_artist(bool history, int row, int link) {
    const QueueItem* item = item_at(history, row);
    if (item == nullptr || link < 0) return;
    // The same lookup gives `QueueRows` its artist names, so `link` is the position of the name in
    // the row. The library may have changed since the row was drawn, hence the bounds check below.
    const auto links = track_artist_links(view_->library().library()->library, *item);
    if (static_cast<std::size_t>(link) < links.size())
        view_->navigator().navigate(links[static_cast<std::size_t>(link)].target);
}

QVariantMap QueueDrawerModel::open_menu(bool history, int row) {
    const QueueItem* item = item_at(history, row);
    // Without an entry the former copy goes too, so a later `menu_action` cannot act on the menu
    // before.
    if (item == nullptr) {
        menu_.reset();
        return {};
    }
    MenuCopy copy{history, row, *item, {}};
    QStringList artists;
    // Captions and targets are added in step: the caption at index 1 belongs to
    // `artist_targets[1]`, which is what "artist" with the value 1 opens.
    for (const ArtistLink& link : track_artist_links(view_->library().library()->library, *item)) {
        artists.push_back(qt(fmt::format("Go to {}", link.name)));
        copy.artist_targets.push_back(link.target);
    }
    menu_ = std::move(copy);
    return {{"title", qt(item->title)},
            {"album", !item->album_id.empty()},
            {"artists", artists},
            {"playlists", view_->playlists().submenu_labels()}};
}

void QueueDrawerModel::menu_action(const QString& action, int value) {
    if (view_ == nullptr || !menu_) return;
    // A local copy stays whole even if one of the calls below leads to `menu_` being replaced.
    const MenuCopy copy = *menu_;
    const QString id = qt(copy.item.track_id);
    Playback& playback = view_->playback();
    if (action == QLatin1String("play")) {
        // A history entry has no place in the queue, so it is played as a list of its own; a queue
        // entry is played where it stands.
        if (copy.history) return playback.play_items({copy.item}, 0, false);
        return playback.play_queue_item(copy.row, id);
    }
    if (action == QLatin1String("top")) return playback.move_queue_item_to_top(copy.row, id);
    if (action == QLatin1String("queue")) return playback.queue_track(copy.item);
    if (action == QLatin1String("similar"))
        return playback.play_similar(copy.item.track_id, copy.item.album_id);
    if (action == QLatin1String("playlist")) {
        return view_->playlists().add_from_submenu(value, {copy.item.track_id}, copy.item.title);
    }
    if (action == QLatin1String("edit")) {
        return view_->open_metadata_editor_for_track(id, qt(copy.item.title), qt(copy.item.album_id));
    }
    if (action == QLatin1String("album") && !copy.item.album_id.empty()) {
        return view_->navigator().navigate(AlbumPage{copy.item.album_id});
    }
    // The index comes from the menu, so one outside the copied targets is ignored.
    if (action == QLatin1String("artist") && value >= 0 &&
        static_cast<std::size_t>(value) < copy.artist_targets.size()) {
        return view_->navigator().navigate(copy.artist_targets[static_cast<std::size_t>(value)]);
    }
    // `row` counts within the list the menu was opened on, so a history row must not be used to
    // remove from the queue.
    if (action == QLatin1String("remove") && !copy.history) playback.remove_queue_item(copy.row, id);
}

}  // namespace vantor::ui
