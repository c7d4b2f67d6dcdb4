/*
 * Presents one album as a flat Qt list model of headings and tracks, with its facts as properties.
 * A new view or album id runs follow, which asks the store for the tracks and then calls reload;
 * the store's signals lead back to reload when something arrives. Only reload replaces the library
 * snapshot, the album pointer, the tracks and the rows, and it does so inside one model reset.
 * Edits and playback changes go the lighter way through refresh_rows. The getters read that shared
 * state when asked, and the actions pass ids, positions or queue items on to the view's services.
 */
#include "release_model.hpp"

#include "app/qt_text.hpp"
#include "base/unicode.hpp"
#include "library/artist_route.hpp"
#include "library/fold_key.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/format.hpp"
#include "ui/kit/pending_rows.hpp"
#include "ui/kit/table_columns.hpp"
#include "ui/offline/offline_texts.hpp"
#include "ui/tracks/column_fit.hpp"

#include <fmt/format.h>

#include <cmath>

namespace vantor::ui {

namespace {

// Shared by collaborators() and open_collaborator(), so that an index opens a page only for a name
// that is listed.
constexpr std::size_t max_collaborators = 8;

std::uint32_t disc_of(const Track& track) {
    return track.discNumber.value_or(1);
}

/// Whole seconds, half away from zero; none for what is not a positive length of a second or more.
std::optional<std::uint32_t> whole_seconds(double seconds) {
    // NaN would pass every comparison below, since each is false for it, and converting it to an
    // integer is undefined; hence the finite test first.
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    const double rounded = std::round(seconds);
    // The range is tested after rounding: 0.4 becomes 0 and gives none, 0.5 becomes 1 and counts.
    // 4e9 is below the largest 32-bit value, 4294967295, so the cast can't overflow.
    if (rounded < 1 || rounded > 4e9) return std::nullopt;
    return static_cast<std::uint32_t>(rounded);
}

BrowseState label_page(const std::string& label) {
    BrowseState state;
    state.sort = {BrowseSortKey::Kind::CatNo};
    state.scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(label));
    state.view_mode = ViewMode::Table;
    return state;
}

}  // namespace

// Discs 1, 1, 2 give five rows: heading, track 0, track 1, heading, track 2. Only neighbours are
// compared and nothing is sorted, so discs 1, 2, 1 give three headings, two of them for disc 1.
std::vector<ReleaseRow> release_rows(const Album& album, const std::vector<Track>& tracks) {
    // A pass of its own, because the first heading stands before the first track, when no change
    // of disc has been met yet.
    bool several_discs = false;
    for (std::size_t i = 1; i < tracks.size() && !several_discs; ++i)
        several_discs = disc_of(tracks[i]) != disc_of(tracks[i - 1]);

    std::vector<ReleaseRow> rows;
    // Room for four headings is only a guess at the size; with more discs the vector grows as
    // usual.
    rows.reserve(tracks.size() + (several_discs ? 4 : 0));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (several_discs && (i == 0 || disc_of(tracks[i]) != disc_of(tracks[i - 1])))
            rows.push_back({std::nullopt, album.disc_heading(disc_of(tracks[i]))});
        // The row holds the track's index in `tracks`, not the track, so rows and tracks have to
        // be replaced together.
        rows.push_back({i, {}});
    }
    return rows;
}

// A track with no artist text never brings up the column. One whose text equals the release's
// still does when it lists more than one artist.
bool release_shows_artist(const Album& album, const std::vector<Track>& tracks) {
    return std::ranges::any_of(tracks, [&](const Track& track) {
        return !track.artist.empty() && (track.artist != album.artist || track.artists.size() > 1);
    });
}

std::string album_count_text(const Album& album) {
    if (const auto seconds = whole_seconds(album.duration_secs))
        return fmt::format("{} tracks · {}", album.song_count, format_duration(*seconds));
    return album.song_count > 0 ? fmt::format("{} tracks", album.song_count) : std::string();
}

std::string track_number_text(std::optional<std::uint32_t> number) {
    if (!number) return {};
    std::string text = std::to_string(*number);
    return text.size() < 2 ? "0" + text : text;
}

ReleaseModel::ReleaseModel(QObject* parent) : QAbstractListModel(parent) {}

void ReleaseModel::set_view(VantorView* view) {
    if (view == view_) return;
    // The old view's signals must stop before the new ones are connected, or a change in the old
    // view would still reload this model.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    view_ = view;
    // TrackRows is built on one view, so a change of view needs a new one. The member is null
    // before the delete runs, and stays null when there is no new view.
    delete std::exchange(track_rows_, nullptr);
    if (view_) {
        track_rows_ = new TrackRows(*view_, {}, this);
        // Not kept in connections_: this connection ends when track_rows_, its sender, is deleted.
        connect(track_rows_, &TrackRows::navigate_requested, &view_->navigator(), &Navigator::navigate);
        // Three weights of update: reload when the library, this album's tracks or the server
        // status change, refresh_rows when only marks on the rows do, and a bare changed() when
        // just the release's own properties are touched.
        connections_ = {
            connect(&view_->library(), &LibraryStore::library_changed, this, &ReleaseModel::reload),
            connect(&view_->library(), &LibraryStore::album_tracks_changed, this,
                    [this](const QString& id) {
                        if (id == album_id_) reload();
                    }),
            connect(&view_->edits(), &Edits::edited, this, &ReleaseModel::refresh_rows),
            connect(&view_->playback(), &Playback::now_playing_changed, this, &ReleaseModel::refresh_rows),
            connect(&view_->covers(), &Covers::cover_ready, this,
                    [this](const QString& id) {
                        // One cover can matter twice: as this album's own, whose path is read
                        // again on changed(), and as a related card's, whose path is stored in
                        // related_ and so needs the cards rebuilt.
                        if (id == album_id_) emit changed();
                        if (related_ids_.contains(id)) refresh_related();
                    }),
            connect(&view_->notices(), &Notices::server_status_changed, this, &ReleaseModel::reload),
            connect(&view_->offline(), &Offline::kept_changed, this, &ReleaseModel::changed),
            connect(&view_->playback(), &Playback::queue_changed, this, &ReleaseModel::changed),
        };
    }
    emit view_changed();
    // Runs for a null view too: follow then goes straight to reload, which empties the model and
    // sets state -1.
    follow(false);
}

void ReleaseModel::set_album_id(const QString& album_id) {
    if (album_id == album_id_) return;
    album_id_ = album_id;
    // At this signal the name, facts and rows are still the previous album's; they follow with
    // changed() at the end of reload.
    emit album_id_changed();
    follow(false);
}

void ReleaseModel::retry() {
    follow(true);
}

// Showing an album asks for its tracks; a load that failed is asked for again only on the user's
// word: the retry button here, or the command that brought the album (an expand, a navigation, a
// play), which clears the failure before the view shows it.
void ReleaseModel::follow(bool again) {
    // With nothing to ask for, reload still has to run, to clear what the last album left.
    if (!view_ || album_id_.isEmpty()) return reload();
    const std::string id = album_id_.toStdString();
    LibraryStore& store = view_->library();
    // An album the library doesn't hold is not asked for.
    const auto held = [&](const std::shared_ptr<const LoadedLibrary>& library) {
        return library && library->library.album_by_id(id) != nullptr;
    };
    // Either library will do, since reload falls back to the whole one when the chosen one lacks
    // the album.
    if (!held(store.library()) && !held(store.full_library())) return reload();
    if (again) store.clear_album_load_error(id);
    store.ensure_album_tracks(id);
    // Shows the state as it stands right after the request, so a load under way appears as loading
    // at once. The tracks come later, through album_tracks_changed and another reload.
    reload();
}

void ReleaseModel::set_whole_library(bool whole) {
    if (whole_library_ == whole) return;
    whole_library_ = whole;
    emit album_id_changed();
    // A plain reload is enough: the album is the same, and follow looks in both libraries
    // whichever is chosen here.
    if (view_) reload();
}

void ReleaseModel::reload() {
    finish_pending_rows(*this);
    beginResetModel();
    // The model shares ownership of this snapshot, because album_ points into it and must outlive
    // the store's move to a newer one. Replacing it may leave the old album_ dangling, so album_
    // is set right after, before anything reads it.
    library_ = !view_           ? nullptr
               : whole_library_ ? view_->library().full_library()
                                : view_->library().library();
    album_ =
        library_ && !album_id_.isEmpty() ? library_->library.album_by_id(album_id_.toStdString()) : nullptr;
    // An album that the chosen music libraries leave out is still shown from the whole one.
    if (!album_ && view_ && !album_id_.isEmpty()) {
        // library_ changes along with album_, so that artist links and routes are looked up in the
        // library that holds the album. If this one lacks it too, album_ stays null and the state
        // becomes -1.
        library_ = view_->library().full_library();
        album_ = library_ ? library_->library.album_by_id(album_id_.toStdString()) : nullptr;
    }
    tracks_.clear();
    rows_.clear();
    status_text_.clear();
    show_artist_ = false;
    if (album_ == nullptr) {
        state_ = -1;
    } else {
        // album_ can only have been found through view_, so view_ is set in this branch.
        const AlbumTracks tracks = view_->library().album_tracks(album_->id);
        if (const auto* loaded = tracks.loaded()) {
            // A copy of the model's own: the positions in rows_ index it, and must stay right
            // until the next reload whatever the store does meanwhile.
            tracks_ = *loaded;
            rows_ = release_rows(*album_, tracks_);
            show_artist_ = release_shows_artist(*album_, tracks_);
            state_ = tracks_.empty() ? 2 : 1;
            track_rows_->set_release(library_, *album_, tracks_);
            if (tracks_.empty()) status_text_ = QStringLiteral("No tracks found");
        } else if (const auto* failed = std::get_if<AlbumTracks::Failed>(&tracks.value)) {
            state_ = 3;
            status_text_ = qt(fmt::format("Couldn't load tracks: {}", failed->error));
        } else {
            // Neither loaded nor failed. The state stays 0 even when the text gives the server's
            // trouble as the reason; with no client and no such reason the text says loading, and
            // waits_for_sign_in() tells the case apart.
            state_ = 0;
            const auto& status = view_->notices().server_status_text();
            status_text_ = !view_->session().subsonic_client() && status
                               ? qt(fmt::format("Couldn't load tracks: {}", *status))
                               : QStringLiteral("Loading tracks…");
        }
    }
    const auto playing = view_ ? view_->playback().playing_item() : std::nullopt;
    // Kept here so that data() can compare each row without asking playback; refresh_rows renews
    // it when another track starts.
    current_track_ = playing ? std::optional(playing->track_id) : std::nullopt;
    endResetModel();
    // Sent after the reset has ended, so that whoever reads the properties now finds state, texts
    // and rows of the same album.
    emit changed();
    refresh_related();
}

void ReleaseModel::refresh_rows() {
    const auto playing = view_ ? view_->playback().playing_item() : std::nullopt;
    current_track_ = playing ? std::optional(playing->track_id) : std::nullopt;
    // The rows keep their number and order, so no reset is needed; naming no roles means that all
    // of them may have changed. An empty list has no last row to name and is skipped.
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    emit changed();
}

QString ReleaseModel::name() const {
    return album_ ? qt(album_->name) : QString();
}

QStringList ReleaseModel::artist_names() const {
    QStringList names;
    // open_artist builds the same list again, so a name's place here is the index to give it.
    if (album_)
        for (const ArtistLink& link : album_artist_links(library_->library, *album_)) names << qt(link.name);
    return names;
}

QString ReleaseModel::label() const {
    return album_ && !album_->labels.empty() ? qt(album_->labels.front()) : QString();
}

QString ReleaseModel::catalog_number() const {
    if (!album_ || !album_->catalog_num || !view_ || !view_->preferences().prefs().show_catno) return {};
    return qt(*album_->catalog_num);
}

QString ReleaseModel::date() const {
    const auto text = album_ ? album_->display_date() : std::nullopt;
    return text ? qt(*text) : QString();
}

QString ReleaseModel::duration() const {
    const auto seconds = album_ ? whole_seconds(album_->duration_secs) : std::nullopt;
    return seconds ? qt(format_duration(*seconds)) : QString();
}

QString ReleaseModel::release_type() const {
    return album_ && album_->release_type ? qt(release_type_name(*album_->release_type)) : QString();
}

QStringList ReleaseModel::genres() const {
    QStringList genres;
    if (album_)
        for (const std::string& genre : album_->genres) genres << qt(genre);
    return genres;
}

QString ReleaseModel::facts() const {
    if (!album_) return {};
    // Once tracks are loaded they are counted themselves, while the length stays the album's own.
    // With a song_count of 12 and 10 tracks loaded, the text goes from "12 tracks" to "10 tracks"
    // beside an unchanged length.
    const std::size_t count = state_ == 1 ? tracks_.size() : album_->song_count;
    std::string text = fmt::format("{} {}", count, count == 1 ? "track" : "tracks");
    if (const QString length = duration(); !length.isEmpty()) text += " · " + length.toStdString();
    return qt(text);
}

QString ReleaseModel::caption() const {
    if (!album_) return {};
    std::string caption = album_->release_type ? to_upper(*album_->release_type) : "RELEASE";
    if (now_playing()) caption += " · NOW PLAYING";
    return qt(caption);
}

QStringList ReleaseModel::labels() const {
    QStringList labels;
    if (album_)
        for (const std::string& label : album_->labels) labels << qt(label);
    return labels;
}

QStringList ReleaseModel::collaborators() const {
    QStringList names;
    if (!album_) return names;
    for (const ArtistRef& person : album_->collaborators) {
        // Tested before the append, so the list stops at eight. Qt's sizes are signed and the
        // limit is not, hence the std::cmp_ comparison.
        if (std::cmp_greater_equal(names.size(), max_collaborators)) break;
        names << qt(person.name);
    }
    return names;
}

QString ReleaseModel::count_text() const {
    return album_ ? qt(album_count_text(*album_)) : QString();
}

QString ReleaseModel::quality() const {
    // State 1 is set only for a list with at least one track, so front() has something to return.
    if (state_ != 1) return {};
    const Track& first = tracks_.front();
    const auto text = format_audio_quality(first.suffix, first.bitDepth, first.samplingRate);
    return text ? qt(*text) : QString();
}

bool ReleaseModel::now_playing() const {
    if (!album_ || !view_) return false;
    const PlayQueue& queue = view_->playback().queue();
    // `current` is an optional index into `items`; it is tested first, since without a current
    // entry there is nothing to look up.
    return queue.current && queue.items[*queue.current].album_id == album_->id;
}

bool ReleaseModel::kept() const {
    return album_ && view_ && view_->offline().album_kept(album_id_);
}

QString ReleaseModel::keep_label() const {
    return qt(keep_button_label(kept()));
}

int ReleaseModel::rating() const {
    return album_ && view_ ? view_->edits().album_rating(album_->id) : 0;
}

bool ReleaseModel::starred() const {
    return album_ && view_ && view_->edits().album_starred(album_->id);
}

QString ReleaseModel::cover_path() const {
    return album_ && view_ ? view_->covers().cover_path(album_id_, 600) : QString();
}

QVariantList release_track_sizes(bool show_artist) {
    return track_size_list(track_list_grid_columns({.artist = show_artist}));
}

QVariantList ReleaseModel::sizes() const {
    return release_track_sizes(show_artist_);
}

void ReleaseModel::refresh_related() {
    QVariantList sections;
    related_ids_.clear();
    // Leaves an empty list and still signals, so that turning with_related off, or losing the
    // album, takes the old cards away.
    if (!album_ || !view_ || !with_related_) {
        related_ = sections;
        emit related_changed();
        return;
    }
    // Related releases come from the libraries shown, which may not hold this album.
    const auto shown = view_->library().library();
    // `shown` owns the snapshot for the whole function, so the references into it hold throughout.
    const Library& library = shown->library;
    // Asked for by id, because album_ may point into the whole library; the positions that come
    // back index this library's albums.
    for (const RelatedSection& section : library.related_sections(album_->id)) {
        QVariantList cards;
        for (const AlbumIndex position : section.albums) {
            const Album& album = library.albums[position];
            QStringList artists;
            for (const ArtistLink& link : album_artist_links(library, album)) artists << qt(link.name);
            const auto date = album.display_date();
            // Remembered so that a cover arriving later for one of these albums rebuilds the
            // cards.
            related_ids_.insert(qt(album.id));
            cards << QVariantMap{{"id", qt(album.id)},
                                 {"name", qt(album.name)},
                                 {"artists", artists},
                                 {"date", date ? qt(*date) : QString()},
                                 {"cover", view_->covers().cover_path(qt(album.id), 300)}};
        }
        sections << QVariantMap{{"title", qt(section.title)}, {"cards", cards}};
    }
    related_ = std::move(sections);
    emit related_changed();
}

int ReleaseModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, and a row has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ReleaseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const ReleaseRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Heading) return qt(row.heading);
    // A heading answers -1 as its position, which play_from, item_at and toggle_track_star turn
    // away, so an action on a heading does nothing. Its other track roles are empty.
    if (!row.track) return role == Position ? QVariant(-1) : QVariant();
    const Track& track = tracks_[*row.track];
    switch (role) {
        // The place in the track list, not the row. With two discs of two tracks each, row 3 is
        // the second heading and row 4 has position 2.
        case Position: return static_cast<int>(*row.track);
        case Number: return qt(track_number_text(track.track));
        case Title: return qt(track.title);
        case Artists: {
            QStringList names;
            for (const ArtistLink& link :
                 track_artist_links(library_->library, track.artists, track.artist, album_->artist))
                names << qt(link.name);
            return names;
        }
        case Time: return track.duration ? qt(format_duration(*track.duration)) : QString();
        case TrackStarred: return view_ && view_->edits().track_starred(track.id);
        // With nothing playing, current_track_ is empty and equals no id, so no row is marked.
        case Current: return current_track_ == track.id;
        case TrackId: return qt(track.id);
        default: return {};
    }
}

QHash<int, QByteArray> ReleaseModel::roleNames() const {
    // The names QML delegates bind to. A new role needs an entry here as well as a case in data().
    return {{Heading, "heading"},      {Position, "position"}, {Number, "number"},
            {Title, "title"},          {Artists, "artists"},   {Time, "time"},
            {TrackStarred, "starred"}, {Current, "current"},   {TrackId, "track_id"}};
}

std::optional<QueueItem> ReleaseModel::item_at(int position) const {
    // The negative test can't be dropped: std::cmp_greater_equal compares true values, so -1 is
    // not above the size and would get through to the cast.
    if (!album_ || position < 0 || std::cmp_greater_equal(position, tracks_.size())) return std::nullopt;
    return QueueItem::from_album_track(*album_, tracks_[static_cast<std::size_t>(position)]);
}

void ReleaseModel::play_from(int position, bool shuffle) {
    if (!view_ || !album_ || position < 0) return;
    // Hands over the album's id, not the tracks loaded here, so it also works before they are in;
    // that is why position isn't compared with tracks_.
    view_->playback().play_album(album_->id, static_cast<std::size_t>(position), shuffle);
}

void ReleaseModel::play_next() {
    if (view_ && album_) view_->playback().queue_album_next(album_->id);
}

void ReleaseModel::add_to_queue() {
    if (view_ && album_) view_->playback().queue_album(album_->id);
}

void ReleaseModel::toggle_favourite() {
    if (view_ && album_) view_->edits().toggle_album_favourite(album_id_);
}

void ReleaseModel::queue_track_next(int position) {
    if (auto item = item_at(position)) view_->playback().queue_next(std::move(*item));
}

void ReleaseModel::queue_track(int position) {
    if (auto item = item_at(position)) view_->playback().queue_track(std::move(*item));
}

void ReleaseModel::toggle_track_star(int position) {
    if (album_ && position >= 0 && std::cmp_less(position, tracks_.size()))
        view_->edits().toggle_track_favourite(qt(tracks_[static_cast<std::size_t>(position)].id));
}

void ReleaseModel::open_artist(int index) {
    if (!album_ || index < 0) return;
    auto links = album_artist_links(library_->library, *album_);
    if (std::cmp_less(index, links.size()))
        view_->navigator().navigate(links[static_cast<std::size_t>(index)].target);
}

void ReleaseModel::open_album_artist(const QString& album_id, int index) {
    // The id and index come from a related card, whose artist names refresh_related lists in the
    // order of album_artist_links. An id that library_ doesn't hold does nothing.
    const Album* album =
        library_ && index >= 0 ? library_->library.album_by_id(album_id.toStdString()) : nullptr;
    if (!album) return;
    auto links = album_artist_links(library_->library, *album);
    if (std::cmp_less(index, links.size()))
        view_->navigator().navigate(links[static_cast<std::size_t>(index)].target);
}

void ReleaseModel::open_label(int index) {
    if (album_ && index >= 0 && std::cmp_less(index, album_->labels.size()))
        view_->navigator().navigate(label_page(album_->labels[static_cast<std::size_t>(index)]));
}

void ReleaseModel::open_collaborator(int index) {
    if (album_ && index >= 0 &&
        std::cmp_less(index, std::min(album_->collaborators.size(), max_collaborators)))
        view_->navigator().navigate(
            artist_route(library_->library, album_->collaborators[static_cast<std::size_t>(index)]));
}

void ReleaseModel::rate(int stars) {
    if (!album_ || stars < 1 || stars > 5) return;
    // With a rating of 4 showing, a click on 4 sends 0 and clears it, while a click on 3 sends 3.
    // Since 0 is refused as input, this is the one way to clear.
    view_->edits().set_album_rating(album_id_, stars == rating() ? 0 : stars);
}

void ReleaseModel::toggle_kept() {
    if (album_) view_->offline().keep_album(album_id_, qt(album_->name));
}

void ReleaseModel::open_genre(int index) {
    if (!album_ || index < 0 || std::cmp_greater_equal(index, album_->genres.size())) return;
    // view_mode keeps the default of BrowseState, where label_page asks for the table.
    BrowseState state;
    state.sort = {BrowseSortKey::Kind::Artist};
    state.scope =
        BrowseScope::of(BrowseScope::Kind::Genre, fold_key(album_->genres[static_cast<std::size_t>(index)]));
    view_->navigator().navigate(std::move(state));
}

void ReleaseModel::open_release_type() {
    if (!album_ || !album_->release_type) return;
    BrowseState state;
    state.sort = {BrowseSortKey::Kind::Artist};
    state.scope = BrowseScope::of(BrowseScope::Kind::ReleaseType, fold_key(*album_->release_type));
    view_->navigator().navigate(std::move(state));
}

void ReleaseModel::open_decade() {
    const auto year = album_ ? shown_year(*album_) : std::nullopt;
    if (!year) return;
    BrowseState state;
    state.sort = {BrowseSortKey::Kind::Year};
    // Taking off the last digit gives the decade's first year: 1987 - 7 is 1980, and 1980 stays as
    // it is. has_year() rests on the same shown_year, so it is true exactly when this leads
    // somewhere.
    state.scope = BrowseScope::decade_of(static_cast<std::uint16_t>(*year - *year % 10));
    view_->navigator().navigate(std::move(state));
}

}  // namespace vantor::ui
