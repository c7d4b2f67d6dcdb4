/*
 * Keeps a Browse page's header in step with the BrowseModel it is given, and carries out the
 * header's actions. set_browse wires the model's signals, attach_view rebuilds what hangs on the
 * current view, and refresh recomputes the scope, header and title that caption, facts and
 * pin_target then read. The artist's summary is cached apart from these and survives a refresh
 * until its key, library or an edit makes it stale. play goes past the cached header and reads the
 * model's sections and library at the time of the call.
 */
#include "ui/browse/scope_header_model.hpp"

#include "app/pins.hpp"
#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "player/queue/play_queue.hpp"
#include "ui/browse/browse_scope.hpp"
#include "ui/kit/table_columns.hpp"
#include "ui/offline/offline_texts.hpp"
#include "ui/tracks/column_fit.hpp"
#include "ui/tracks/track_cells.hpp"

namespace vantor::ui {

ScopeHeaderModel::ScopeHeaderModel(QObject* parent) : QObject(parent) {}

void ScopeHeaderModel::set_browse(BrowseModel* browse) {
    if (browse == browse_) return;
    // Cuts all of the old model's signals to this object, so that it can no longer trigger a
    // refresh here.
    if (browse_) disconnect(browse_, nullptr, this, nullptr);
    browse_ = browse;
    if (browse_) {
        connect(browse_, &BrowseModel::state_changed, this, &ScopeHeaderModel::refresh);
        connect(browse_, &BrowseModel::result_changed, this, &ScopeHeaderModel::refresh);
        connect(browse_, &BrowseModel::view_changed, this, &ScopeHeaderModel::attach_view);
    }
    // Runs for a null model too, where it drops the old view's rows and connections.
    attach_view();
}

void ScopeHeaderModel::attach_view() {
    // These come from the view's parts, not from browse_, so the disconnect in set_browse doesn't
    // reach them. Left in place, another set would pile up with each view_changed.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    // The rows are bound to the old view. The member is null before the delete runs, so nothing
    // called during the destruction can reach the dying rows through it; without a new view it
    // stays null.
    delete std::exchange(top_tracks_, nullptr);
    view_ = browse_ ? browse_->view() : nullptr;
    if (view_) {
        top_tracks_ =
            new TrackRows(*view_,
                          {.numbered = true,
                           .activate =
                               [this](std::size_t row) {
                                   // Hands over the whole list with the activated row as its
                                   // index, not that one track alone.
                                   const auto rows = top_tracks_->rows();
                                   view_->playback().play_items(top_tracks_->items(rows), row, false);
                               }},
                          this);
        connect(top_tracks_, &TrackRows::navigate_requested, &view_->navigator(), &Navigator::navigate);
        connections_ = {
            connect(&view_->pins(), &Pins::changed, this, &ScopeHeaderModel::changed),
            connect(&view_->offline(), &Offline::kept_changed, this, &ScopeHeaderModel::changed),
            // A star or a rating reorders an artist's top tracks.
            connect(&view_->edits(), &Edits::edited, this,
                    [this] {
                        // An edit can leave the scope's key and the library pointer as they were,
                        // and refresh would then reuse the old summary.
                        summary_.reset();
                        refresh();
                    }),
        };
    }
    // top_tracks notifies through browse_changed, not changed, so this has to follow each
    // replacement of the rows object.
    emit browse_changed();
    refresh();
}

void ScopeHeaderModel::refresh() {
    // An inactive page, or one whose library or shelves aren't there yet, keeps the header it had:
    // nothing is cleared and changed is not emitted. Past this point top_tracks_ can be used
    // without a check.
    if (!browse_ || !view_ || !browse_->active()) return;
    const auto library = browse_->result_library();
    if (!library || !library->shelves) return;
    scope_ = browse_->state().scope;
    view_mode_ = browse_->state().view_mode;
    const Library& albums = library->library;
    const ArtistSummary* artist = nullptr;
    if (scope_.kind == BrowseScope::Kind::Artist) {
        // Changing chips or order within one artist's page reuses the summary. Only one is held,
        // so going from artist A to B and back works A out again. summary_library_ is compared as
        // an address and never read through.
        if (!summary_ || summary_key_ != scope_.key || summary_library_ != library.get()) {
            summary_ = artist_summary(albums, library->tracks, scope_.key);
            summary_key_ = scope_.key;
            summary_library_ = library.get();
        }
        artist = &*summary_;
        top_tracks_->set_rows(library, summary_->top_tracks);
    } else {
        // The rows object outlives a change of scope, so the last artist's tracks must be taken
        // out.
        top_tracks_->set_rows(library, {});
    }
    header_ = scope_header(scope_, albums, *library->shelves, artist);
    title_ = qt(scope_title(browse_->state(), albums, *library->shelves));
    emit changed();
}

QString ScopeHeaderModel::caption() const {
    return header_ ? qt(header_->caption) : QString();
}

QString ScopeHeaderModel::facts() const {
    return header_ ? qt(header_->facts) : QString();
}

QStringList ScopeHeaderModel::top_labels() const {
    QStringList labels;
    // summary_ stays filled after leaving an artist's page; the test of the scope keeps its labels
    // off other pages.
    if (header_ && scope_.kind == BrowseScope::Kind::Artist && summary_)
        for (const std::string& label : summary_->top_labels) labels << qt(label);
    return labels;
}

// Decides for both pin_label and toggle_pin what can be pinned: an empty answer becomes an empty
// text in one and no action in the other. The int is the PinKind's value.
std::optional<std::pair<int, QString>> ScopeHeaderModel::pin_target() const {
    if (!header_) return std::nullopt;
    if (scope_.kind == BrowseScope::Kind::Label && !scope_.key.empty())
        return std::pair{static_cast<int>(PinKind::Label), qt(scope_.key)};
    if (scope_.kind == BrowseScope::Kind::Artist)
        return std::pair{static_cast<int>(PinKind::Artist), qt(scope_.key)};
    return std::nullopt;
}

QString ScopeHeaderModel::pin_label() const {
    const auto target = pin_target();
    return target && view_ ? view_->pins().menu_label(target->first, target->second) : QString();
}

// Also serves as the guard of toggle_offline, which does nothing when this text is empty; a change
// to these conditions changes what can be kept.
QString ScopeHeaderModel::offline_label() const {
    if (!header_ || scope_.kind != BrowseScope::Kind::Label || scope_.key.empty()) return {};
    return qt(keep_button_label(offline_kept()));
}

bool ScopeHeaderModel::offline_kept() const {
    return view_ && scope_.kind == BrowseScope::Kind::Label && view_->offline().label_kept(qt(scope_.key));
}

void ScopeHeaderModel::toggle_offline() {
    if (view_ && !offline_label().isEmpty()) view_->offline().keep_label(qt(scope_.key), title_);
}

bool ScopeHeaderModel::shows_top_tracks() const {
    return header_ && scope_.kind == BrowseScope::Kind::Artist && top_tracks_ && top_tracks_->count() > 0 &&
           (view_mode_ == ViewMode::Grid || view_mode_ == ViewMode::Contact);
}

QVariantList ScopeHeaderModel::top_track_sizes() const {
    return track_size_list(track_list_grid_columns({.album = true, .label = true, .year = true}));
}

void ScopeHeaderModel::play(bool shuffle) {
    if (!browse_ || !view_) return;
    const auto library = browse_->result_library();
    const auto& sections = browse_->sections();
    // Besides ending early on an empty page, this ensures that the search for a section with
    // albums at the end of the method finds one, as its result is used without a check.
    if (!library || std::ranges::all_of(sections, [](const BrowseSection& s) { return s.albums.empty(); }))
        return;
    Playback& playback = view_->playback();
    const std::vector<TrackPos> chosen = scope_tracks(library->library, library->tracks, sections, shuffle,
                                                      shuffle_seed(view_->clock().unix_ns()));
    if (!chosen.empty()) {
        std::vector<QueueItem> items;
        items.reserve(chosen.size());
        for (const TrackPos track : chosen)
            items.push_back(queue_item_from_entry(library->library, library->tracks.tracks[track]));
        playback.play_items(std::move(items), 0, shuffle);
        return;
    }
    // The index holds none of these tracks: the albums whose tracks were loaded one by one.
    std::vector<QueueItem> items;
    // Keeps the page's order even for a shuffle, which is left to the flag given to play_items.
    // Albums whose tracks aren't loaded add nothing.
    for (const BrowseSection& section : sections) {
        for (const AlbumIndex position : section.albums) {
            const Album& album = library->library.albums[position];
            const AlbumTracks tracks = view_->library().album_tracks(album.id);
            for (const Track& track : tracks.loaded() ? *tracks.loaded() : std::vector<Track>{}) {
                // Leaves only the innermost loop. Later albums are still walked, but each stops at
                // its first track, so the list stays at the limit.
                if (items.size() == scope_queue_limit) break;
                items.push_back(QueueItem::from_album_track(album, track));
            }
        }
    }
    if (!items.empty()) return playback.play_items(std::move(items), 0, shuffle);
    // No listed album has tracks at hand, so the first one alone is passed on by its id.
    const auto first =
        std::ranges::find_if(sections, [](const BrowseSection& s) { return !s.albums.empty(); });
    playback.play_album(library->library.albums[first->albums.front()].id, 0, shuffle);
}

void ScopeHeaderModel::toggle_pin() {
    if (const auto target = pin_target(); target && view_)
        view_->pins().toggle_pin(target->first, target->second);
}

void ScopeHeaderModel::open_top_label(int index) {
    // Read afresh at the call: an index from a longer list shown earlier fails the range check
    // instead of reading past the end.
    const QStringList labels = top_labels();
    if (view_ && index >= 0 && index < labels.size())
        view_->navigator().navigate(label_target(labels[index].toStdString()));
}

}  // namespace vantor::ui
