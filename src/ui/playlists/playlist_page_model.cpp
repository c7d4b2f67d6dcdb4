/*
 * Keeps what a playlist's page shows in step with the stores behind the view. Changes to the view,
 * the id or the stores lead to refresh, which asks for the tracks, picks the body to show and
 * passes the entries on to the rows; new entries also have their columns measured and sized. Two
 * lists of equal length and order are kept: source_ as the playlist gave it, for playing, counting
 * and comparing, and shown_ with the library's records, for display. The actions do nothing until
 * a view is set.
 */
#include "ui/playlists/playlist_page_model.hpp"

#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "ui/offline/offline_texts.hpp"
#include "ui/playlists/playlist_order.hpp"
#include "ui/tracks/column_fit.hpp"
#include "ui/tracks/track_cells.hpp"

#include <fmt/format.h>

#include <utility>

namespace vantor::ui {

namespace {

// Goes to Pins with the playlist's id; the label and the toggle must pass the same value to speak
// of the same pin.
constexpr int playlist_pin = 2;

}  // namespace

PlaylistPageModel::PlaylistPageModel(QObject* parent) : QObject(parent) {}

void PlaylistPageModel::set_view(VantorView* view) {
    if (view == view_ || view == nullptr) return;
    view_ = view;
    Playlists& playlists = view_->playlists();
    // Must exist before refresh is called below, which uses it without a check. The callbacks read
    // id_ when they run, so one set of rows serves whichever playlist is current.
    rows_ = std::make_unique<TrackRows>(
        *view_,
        TrackRows::Host{
            .numbered = true,
            .history = true,
            // Every copy of a track plays from its own place.
            .activate = [this](std::size_t row) { view_->playback().play_items(items(), row, false); },
            .remove_entry =
                [this](std::size_t row, const std::string& track_id) {
                    // The row goes along with the track's id because a playlist can hold the same
                    // track more than once, and the id alone would not tell which copy is meant.
                    view_->playlists().remove_playlist_track(playlist_id(), static_cast<int>(row),
                                                             qt(track_id));
                },
            .move_to_top =
                [this](std::size_t row, const std::string& track_id) {
                    // No target stands for the top of the list; a drop onto another row passes
                    // that row's id and position instead.
                    view_->playlists().move_playlist_track(id_, track_id, row, std::nullopt);
                },
            .move_onto =
                [this](std::size_t row, const std::string& track_id, std::size_t onto,
                       const std::string& onto_id) {
                    view_->playlists().move_playlist_track(id_, track_id, row, std::pair(onto_id, onto));
                },
        });
    connect(rows_.get(), &TrackRows::navigate_requested, &view_->navigator(), &Navigator::navigate);
    // An empty id names no single playlist, so it refreshes whichever one is open.
    connect(&playlists, &Playlists::tracks_changed, this, [this](const QString& id) {
        if (id.isEmpty() || id.toStdString() == id_) refresh();
    });
    connect(&playlists, &Playlists::summaries_changed, this, &PlaylistPageModel::refresh);
    connect(&view_->pins(), &Pins::changed, this, &PlaylistPageModel::changed);
    connect(&view_->covers(), &Covers::cover_ready, this, &PlaylistPageModel::changed);
    connect(&view_->library(), &LibraryStore::library_changed, this, [this] {
        // The entries may be equal while the library's records for them are new. Clearing source_
        // keeps show_entries from taking the list as unchanged and leaving the old records on
        // show.
        source_.clear();
        refresh();
    });
    // New column preferences alter only the sizes, so the texts are not measured again.
    connect(&view_->columns(), &Columns::changed, this, &PlaylistPageModel::resize_columns);
    emit view_changed();
    refresh();
}

void PlaylistPageModel::set_playlist_id(const QString& id) {
    const std::string wanted = id.toStdString();
    if (wanted == id_) return;
    id_ = wanted;
    source_.clear();
    refresh();
}

void PlaylistPageModel::refresh() {
    // The view and the id may be set in either order; the first refresh that does anything is the
    // one that finds both.
    if (view_ == nullptr || id_.empty()) return;
    Playlists& playlists = view_->playlists();
    // Asked for before the tracks are read. If they are not there yet, the page shows Loading, and
    // tracks_changed brings it back here.
    playlists.ensure_playlist_tracks(id_);
    summary_ = playlists.summary(id_);
    rows_->set_editable(editable());
    const PlaylistTracks tracks = playlists.playlist_tracks(id_);
    failure_.clear();
    // Entries win over a failure, which is looked at only when there are none to show. A list that
    // is there but empty is Empty, not Loading.
    if (const auto* entries = tracks.entries()) {
        body_ = entries->empty() ? PlaylistBody::Empty : PlaylistBody::Table;
        show_entries(entries);
    } else {
        body_ = tracks.failure() != nullptr ? PlaylistBody::Failed : PlaylistBody::Loading;
        if (tracks.failure() != nullptr) failure_ = *tracks.failure();
        show_entries(nullptr);
    }
    // Sent even when the entries are the same, as the summary, the body or the failure may still
    // have changed.
    emit changed();
}

void PlaylistPageModel::show_entries(const std::vector<Track>* entries) {
    static const std::vector<Track> none;
    const std::vector<Track>& list = entries != nullptr ? *entries : none;
    // The sizes matter after source_ was cleared: while a new playlist loads, the list and source_
    // are both empty and so equal, but shown_ still holds the former playlist's tracks and has to
    // be replaced.
    if (list == source_ && shown_->size() == list.size()) return;
    source_ = list;
    const auto library = view_->library().full_library();
    auto shown = std::make_shared<std::vector<Track>>();
    shown->reserve(list.size());
    total_secs_ = 0;
    for (const Track& entry : list) {
        // The library's record carries the plays that a playlist entry lacks.
        const Track* known = library->tracks.track_by_id(entry.id);
        // Only shown_ takes the library's record. source_ keeps the entry as it came, or the next
        // equal reply would compare as different.
        shown->push_back(known != nullptr ? *known : entry);
        // Adds up the playlist's own durations; an entry without one counts as 0, so 180, none and
        // 200 make 380 seconds.
        total_secs_ += entry.duration.value_or(0);
    }
    // Set before the columns are fitted, since fit_columns reads shown_. A new vector is built
    // each time instead of altering the one the rows were given before.
    shown_ = std::move(shown);
    rows_->set_entries(library, shown_);
    fit_columns();
}

void PlaylistPageModel::fit_columns() {
    const LoadedLibrary& library = *view_->library().full_library();
    std::vector<CountedText> artists;
    std::vector<CountedText> albums;
    std::vector<CountedText> labels;
    // What the label cells say, held while they are measured.
    std::vector<std::string> label_texts;
    artists.reserve(shown_->size());
    albums.reserve(shown_->size());
    labels.reserve(shown_->size());
    // Room for every label up front keeps the strings from moving as more are added; a short
    // string holds its characters inside itself, so a reallocation would move them too.
    label_texts.reserve(shown_->size());
    const bool show_catno = view_->preferences().prefs().show_catno;
    FilledColumns filled = 0;
    for (const Track& track : *shown_) {
        const Album* album = track.albumId ? library.library.album_by_id(*track.albumId) : nullptr;
        artists.emplace_back(track.artist);
        albums.emplace_back(track.album ? std::string_view(*track.album) : std::string_view());
        label_texts.push_back(
            album != nullptr ? label_cell_text(album->labels, show_catno ? album->catalog_num : std::nullopt)
                             : std::string());
        labels.emplace_back(label_texts.back());
        // One track with a value is enough to count a column as filled.
        filled |= filled_columns(track, album, label_texts.back());
    }
    // An unchanged playlist keeps its widths, so a reply that brings the same entries again, or a
    // sync that leaves their texts alone, measures nothing.
    const bool fitted = fitted_.fit(id_, measure_text_px, theme_fit_fonts(), artists, albums, labels);
    // A statement of its own, since filled_ must take the new value even when the widths changed;
    // inside the || below it would be skipped then.
    const bool emptied = std::exchange(filled_, filled) != filled;
    if (fitted || emptied) resize_columns();
}

void PlaylistPageModel::resize_columns() {
    if (view_ == nullptr) return;
    QVariantList sizes =
        track_size_list(track_column_sizes(view_->columns().prefs().tracks, fitted_.widths()), filled_);
    // Several signals can lead here with nothing new, and equal sizes are not announced again.
    if (sizes == sizes_) return;
    sizes_ = std::move(sizes);
    emit sizes_changed();
}

// Built from source_ in its order, so a row number of the table is also the index of its item.
// Needs a view; the callers check for one.
std::vector<QueueItem> PlaylistPageModel::items() const {
    const Library& library = view_->library().full_library()->library;
    std::vector<QueueItem> items;
    items.reserve(source_.size());
    for (const Track& entry : source_) items.push_back(queue_item_from_entry(library, entry));
    return items;
}

QString PlaylistPageModel::name() const {
    return summary_ ? qt(summary_->name) : QStringLiteral("Playlist");
}

QString PlaylistPageModel::meta() const {
    if (!source_.empty()) {
        // The summary's count can exceed the entries received: 12 listed and 11 here give 1
        // missing. The comparison comes first because the counts are unsigned, and 10 listed
        // against 11 would wrap round to a huge number.
        const auto shown = static_cast<std::uint32_t>(source_.size());
        const std::uint32_t listed = summary_ ? summary_->songCount : shown;
        return qt(playlist_meta_text(shown, total_secs_, listed > shown ? listed - shown : 0));
    }
    // With no entries, whether still loading, failed or empty, the summary's own count and
    // duration stand in, and zeros when there is no summary either.
    return summary_ ? qt(playlist_meta_text(summary_->songCount, summary_->duration))
                    : qt(playlist_meta_text(0, 0));
}

QString PlaylistPageModel::failure() const {
    return qt(fmt::format("Couldn't load playlist: {}", failure_));
}

bool PlaylistPageModel::kept() const {
    return view_ != nullptr && view_->playlists().kept(id_);
}

QString PlaylistPageModel::keep_label() const {
    return qt(keep_button_label(kept()));
}

QString PlaylistPageModel::pin_label() const {
    return view_ != nullptr ? view_->pins().menu_label(playlist_pin, playlist_id()) : QString();
}

QStringList PlaylistPageModel::covers() const {
    QStringList paths;
    if (view_ == nullptr) return paths;
    const std::optional<std::string> art = summary_ ? summary_->coverArt : std::nullopt;
    for (const Path& path : view_->playlists().cover_paths(id_, art)) paths.push_back(qt(path.string()));
    return paths;
}

void PlaylistPageModel::play(bool shuffle) {
    if (view_ != nullptr && !source_.empty()) view_->playback().play_items(items(), 0, shuffle);
}

void PlaylistPageModel::play_next() {
    if (view_ == nullptr || source_.empty()) return;
    // The flag places the items: true puts them next, false at the end of the queue, as in
    // add_to_queue.
    view_->playback().add_items(items(), true);
    view_->notices().show_toast(fmt::format("Playing {} tracks next", source_.size()));
}

void PlaylistPageModel::add_to_queue() {
    if (view_ == nullptr || source_.empty()) return;
    view_->playback().add_items(items(), false);
    view_->notices().show_toast(fmt::format("Added {} tracks to queue", source_.size()));
}

void PlaylistPageModel::keep_offline() {
    if (view_ != nullptr) view_->playlists().request_keep_offline(playlist_id());
}

void PlaylistPageModel::toggle_pin() {
    if (view_ != nullptr) view_->pins().toggle_pin(playlist_pin, playlist_id());
}

void PlaylistPageModel::rename() {
    if (view_ != nullptr) view_->playlist_dialog().open_rename_playlist(playlist_id(), name());
}

void PlaylistPageModel::remove() {
    if (view_ == nullptr) return;
    // The entries on the page are counted first, then the summary's count, then 0. This only opens
    // the dialog with that number; nothing is deleted here.
    const std::uint32_t count = !source_.empty() ? static_cast<std::uint32_t>(source_.size())
                                : summary_       ? summary_->songCount
                                                 : 0;
    view_->playlist_dialog().open_delete_playlist(playlist_id(), name(), static_cast<int>(count));
}

}  // namespace vantor::ui
