/*
 * Turns the library's tracks into the rows of one page in two cached stages, then fits the column
 * widths to the rows. A change of the filter, the order, the library, or a star or rating that
 * matters ends in `rebuild`, which returns at once when its key of inputs equals the last one
 * built. The first stage sorts, the second picks the rows that match the filter words. The rows go
 * to a `TrackRows` that `set_view` must have made first. The order also travels to and from the
 * navigator's history entry: `change_order` announces it, while `show` only takes it up.
 */
#include "ui/tracks/tracks_page_model.hpp"

#include "player/queue/play_queue.hpp"
#include "ui/kit/icons.hpp"
#include "ui/tracks/track_cells.hpp"
#include "ui/tracks/track_order.hpp"

namespace vantor::ui {

TracksPageModel::TracksPageModel(QObject* parent) : QObject(parent) {}

// A null view is ignored, so `view_` never goes back to null: the `!view_` guards elsewhere matter
// only before the first view is set.
void TracksPageModel::set_view(VantorView* view) {
    if (view == view_ || !view) return;
    view_ = view;
    rows_ = std::make_unique<TrackRows>(
        *view_,
        TrackRows::Host{.numbered = true,
                        .history = true,
                        .activate = [this](std::size_t row) { play_from_row(static_cast<int>(row)); }},
        this);
    connect(rows_.get(), &TrackRows::navigate_requested, this, &TracksPageModel::navigate_requested);
    // A new snapshot holds new tracks even when it holds as many: the order is made again.
    connect(&view_->library(), &LibraryStore::library_changed, this, &TracksPageModel::rebuild);
    // Stars and ratings live outside the snapshot, so the key can't see them change. Raising
    // `revision_` before `rebuild` makes the key differ; without it the call would return early.
    // Other orders don't depend on either, and skip the work.
    connect(&view_->edits(), &Edits::edited, this, [this] {
        if (tracks_view_.favourites_only || tracks_view_.sort == TrackSortKey::Rating) {
            ++revision_;
            rebuild();
        }
    });
    // The rows stay as they are, so the widths fitted last are used again.
    connect(&view_->columns(), &Columns::changed, this, &TracksPageModel::resize_columns);
    // The rows are the same, but the title and text of an empty page depend on the sync and are
    // read again on this signal.
    connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &TracksPageModel::rows_changed);
    // The order lives in the page's history entry, so Back and Forward bring each entry's own.
    Navigator& navigator = view_->navigator();
    connect(&navigator, &Navigator::page_changed, this, &TracksPageModel::follow_history);
    connect(this, &TracksPageModel::tracks_view_changed, &navigator,
            [this] { view_->navigator().set_tracks_view(tracks_view_); });
    connect(this, &TracksPageModel::navigate_requested, &navigator, &Navigator::navigate);
    emit view_changed();
    // This gives the page the entry's order before the rows are made. When `show` has already
    // built them, the `rebuild` after it finds an equal key and returns; it does the work when the
    // entry's order is the one the page already had, or when the entry is another kind of page.
    follow_history();
    rebuild();
}

void TracksPageModel::follow_history() {
    if (const auto* entry = std::get_if<TracksView>(&view_->navigator().current())) show(*entry);
}

void TracksPageModel::set_filter(const QString& filter) {
    if (filter == filter_) return;
    filter_ = filter;
    emit filter_changed();
    rebuild();
}

void TracksPageModel::set_favourites(bool favourites) {
    if (favourites == tracks_view_.favourites_only) return;
    // The whole order is replaced by the mode's preset, so a sort or direction chosen before
    // doesn't carry over.
    change_order(favourites ? TracksView::favourite_tracks() : TracksView::all_tracks());
}

void TracksPageModel::show(const TracksView& view) {
    // An equal order ends here without a signal, which also stops an order written to the history
    // from coming back as a change.
    if (view == tracks_view_) return;
    tracks_view_ = view;
    emit order_changed();
    rebuild();
}

void TracksPageModel::change_order(const TracksView& view) {
    // The slot that writes the history entry takes no argument and reads `tracks_view_`, so the
    // new order must be stored before the signal.
    show(view);
    emit tracks_view_changed();
}

int TracksPageModel::sorted_column() const {
    const auto column = column_of_sort(tracks_view_.sort);
    return column ? static_cast<int>(*column) : -1;
}

void TracksPageModel::rebuild() {
    if (!view_) return;
    const std::shared_ptr<const LoadedLibrary>& library = view_->library().library();
    // The library is compared by its address, not its content.
    const Key key{{tracks_view_, library.get(), revision_}, filter_};
    if (built_ == key) return;
    built_ = key;

    // Only a change of order, library or revision sorts again. Typing "ab" and then "abc" changes
    // just the filter, so `sorted_` is reused and only the picking below runs.
    if (sorted_for_ != key.order) {
        sorted_for_ = key.order;
        // Stays unset when all tracks are shown, which gives `ordered_rows` a null pointer. With
        // favourites on and nothing starred it is an empty set instead, so the two cases stay
        // apart.
        std::optional<StringSet> favourites;
        if (tracks_view_.favourites_only) {
            favourites.emplace();
            for (const Track& track : library->tracks.tracks) {
                if (view_->edits().track_starred(track.id)) favourites->emplace(track.id);
            }
        }
        sorted_ = ordered_rows(library->tracks, library->library, favourites ? &*favourites : nullptr,
                               tracks_view_);
    }
    const std::vector<std::string> words = filter_words(filter_.toStdString());
    // Made only once there are words to look for, so a page that is never filtered doesn't pay for
    // them. Without words, the texts of an earlier snapshot may stay in place until the next
    // search.
    if (!words.empty() && texts_for_ != library.get()) {
        filter_texts_ = track_filter_texts(library->tracks, library->library);
        texts_for_ = library.get();
    }
    TrackOrder order = filter_rows(library->tracks, sorted_, filter_texts_, words, tracks_view_);
    total_secs_ = order.total_secs;
    // Counts `order.rows`, so it has to come before they are moved out below.
    summary_ = QString::fromStdString(tracks_summary(order.rows.size(), total_secs_));
    rows_->set_rows(library, std::move(order.rows));
    // Reads the library and the rows back from `rows_`, so it must follow `set_rows`.
    refit();
    emit rows_changed();
}

// Works in two parts: the texts of every track are prepared once per snapshot and catalogue number
// setting, then each call gathers those of the rows shown. A new filter thus costs a walk over its
// rows, not over the library's texts.
void TracksPageModel::refit() {
    const auto& library = *rows_->library();
    const bool show_catno = view_ != nullptr && view_->preferences().prefs().show_catno;
    if (fit_texts_for_ != &library || fit_catno_ != show_catno) {
        fit_texts_.clear();
        fit_texts_.reserve(library.tracks.tracks.size());
        fit_labels_.clear();
        // Room for every track up front keeps the strings from moving while the entries of
        // `fit_texts_` are built from them.
        fit_labels_.reserve(library.tracks.tracks.size());
        for (const Track& track : library.tracks.tracks) {
            // Null when the track names no album or the library doesn't have it; the label text is
            // then empty.
            const Album* album = track.albumId ? library.library.album_by_id(*track.albumId) : nullptr;
            fit_labels_.push_back(
                album ? label_cell_text(album->labels, show_catno ? album->catalog_num : std::nullopt)
                      : std::string());
            fit_texts_.push_back(
                {CountedText(track.artist),
                 CountedText(track.album ? std::string_view(*track.album) : std::string_view()),
                 CountedText(fit_labels_.back()), filled_columns(track, album, fit_labels_.back())});
        }
        fit_texts_for_ = &library;
        fit_catno_ = show_catno;
    }
    const auto rows = rows_->rows();
    std::vector<CountedText> artists;
    std::vector<CountedText> albums;
    std::vector<CountedText> labels;
    artists.reserve(rows.size());
    albums.reserve(rows.size());
    labels.reserve(rows.size());
    // A column counts as filled as soon as one row has something in it: flags 01 and 10 give 11.
    // With no rows it stays 0.
    filled_ = 0;
    for (const TrackPos row : rows) {
        // A row is a position in the library's tracks, and `fit_texts_` has one entry per track in
        // the same order.
        const FitTexts& texts = fit_texts_[row];
        artists.push_back(texts.artist);
        albums.push_back(texts.album);
        labels.push_back(texts.label);
        filled_ |= texts.filled;
    }
    fitted_ = autofit_track_columns(measure_text_px, theme_fit_fonts(), artists, albums, labels);
    resize_columns();
}

void TracksPageModel::resize_columns() {
    if (!view_) return;
    QVariantList sizes =
        track_size_list(track_column_sizes(view_->columns().prefs().tracks, fitted_), filled_);
    // Equal sizes send no signal, so a rebuild that leaves the widths alone causes no new layout.
    if (sizes == sizes_) return;
    sizes_ = std::move(sizes);
    emit sizes_changed();
}

void TracksPageModel::play_from_row(int row) {
    if (!view_) return;
    // A negative row counts as the first. The list starts at the row asked for, hence the start
    // index 0 below.
    const auto rows = rows_from(rows_->rows(), static_cast<std::size_t>(std::max(row, 0)));
    view_->playback().play_items(rows_->items(rows), 0, false);
}

void TracksPageModel::shuffle() {
    if (!view_ || !built_) return;
    const auto all = rows_->rows();
    std::vector<TrackPos> picked;
    // Picks among the rows shown, so the page's filter and mode hold for the shuffle too.
    for (const std::size_t at :
         shuffled_indices(all.size(), play_limit, shuffle_seed(view_->clock().unix_ns()))) {
        picked.push_back(all[at]);
    }
    view_->playback().play_items(rows_->items(picked), 0, true);
}

void TracksPageModel::sort_by_column(int column) {
    // The range is checked before the cast, as the number comes from outside. A column that gives
    // no order is ignored below.
    if (column < 0 || column >= static_cast<int>(track_column_count)) return;
    if (const auto view = sorted_by_column(tracks_view_, static_cast<TrackColumn>(column)))
        change_order(*view);
}

void TracksPageModel::sort_by_button(int key) {
    const auto sort = static_cast<TrackSortKey>(key);
    if (sort != TrackSortKey::Plays && sort != TrackSortKey::LastPlayed && sort != TrackSortKey::Rating)
        return;
    change_order(sorted_by_button(tracks_view_, sort));
}

void TracksPageModel::random_order() {
    if (!view_) return;
    TracksView view = tracks_view_;
    view.sort = TrackSortKey::Random;
    // The seed is part of the order, so a new one makes the view differ and the rows sort again,
    // even when the order was random already. It also goes into the history entry with the rest.
    view.seed = shuffle_seed(view_->clock().unix_ns());
    view.descending = false;
    change_order(view);
}

void TracksPageModel::show_favourite_tracks() {
    if (view_) view_->navigator().replace_page(TracksView::favourite_tracks());
}

void TracksPageModel::show_favourite_albums() {
    if (!view_) return;
    view_->navigator().replace_page(BrowseState{.sort = {BrowseSortKey::Kind::Artist},
                                                .descending = false,
                                                .filters = {},
                                                .scope = BrowseScope::of(BrowseScope::Kind::Favourites),
                                                .group = BrowseGroup::None,
                                                .view_mode = ViewMode::Grid});
}

int TracksPageModel::empty_icon() const {
    return tracks_view_.favourites_only ? icon::Star : icon::Disc;
}

bool TracksPageModel::tracks_on_their_way() const {
    return view_ && (view_->sync().tracks_syncing() || view_->library().tracks_arriving());
}

QString TracksPageModel::empty_title() const {
    // Asks for words, as `rebuild` does, not for raw text: a filter without any word hides nothing
    // and must not be blamed for the empty page.
    if (!filter_words(filter_.toStdString()).empty()) return QStringLiteral("No matching tracks");
    const bool has_tracks = view_ && !view_->library().library()->tracks.tracks.empty();
    if (has_tracks) {
        return tracks_view_.favourites_only ? QStringLiteral("No favourite tracks")
                                            : QStringLiteral("No tracks");
    }
    return tracks_on_their_way() ? QStringLiteral("Syncing library") : QStringLiteral("No tracks yet");
}

// Goes through the cases in the order of `empty_title`, so that the line explains the title above
// it; a case added to one belongs in the other.
QString TracksPageModel::empty_text() const {
    if (!filter_words(filter_.toStdString()).empty()) {
        return QStringLiteral("Try fewer filter keywords or clear the filter.");
    }
    const bool has_tracks = view_ && !view_->library().library()->tracks.tracks.empty();
    if (has_tracks) {
        return tracks_view_.favourites_only
                   ? QStringLiteral("Star any track or press F while playing to save favourites.")
                   : QStringLiteral("Your library contains zero tracks.");
    }
    if (tracks_on_their_way()) return QStringLiteral("Indexing tracks from Navidrome…");
    // Signed in, the server itself has none.
    return view_ && view_->session().subsonic_client()
               ? QStringLiteral("Navidrome holds no tracks yet. Add music and let it scan.")
               : QStringLiteral("Connect your Navidrome server to index your library.");
}

}  // namespace vantor::ui
