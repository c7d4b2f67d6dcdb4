/*
 * Runs the current search query against the loaded library and lays the result out as chips,
 * headers, four lists and the places their items lead to. `set_view` connects the sources of
 * change to `evaluate`, which rebuilds everything in one pass and ends with `results_changed`. The
 * target lists are filled in step with the row models, so the index a click hands to an `open_`
 * method finds its place. Filters, "Show all" and saving change no result here: they go to the
 * navigator or the saved searches, whose signals lead back to `evaluate`. Covers that arrive later
 * are put into single rows.
 */
#include "ui/search/search_page_model.hpp"

#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "base/text.hpp"
#include "library/fold_key.hpp"
#include "library/query/search.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/table_columns.hpp"
#include "ui/search/search_texts.hpp"
#include "ui/tracks/column_fit.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::ui {

namespace {

/// Albums listed before "Show all".
constexpr std::size_t albums_at_first = 10;
/// Where an album row holds its id and its cover's file.
constexpr int album_id_value = 0;
// Both positions depend on the order of the names given to `albums_` in the constructor and of the
// values `evaluate` puts in each row. `cover_ready` reads and writes by them, so all of these must
// change together.
constexpr int album_cover_value = 5;

// Sets only the sort, the scope and the view mode; the rest of the browse state keeps its
// defaults.
NavTarget browse(BrowseSortKey::Kind sort, BrowseScope scope, ViewMode mode) {
    return NavTarget{BrowseState{.sort = {sort}, .scope = std::move(scope), .view_mode = mode}};
}

std::string album_label_text(const Album& album, bool show_catno) {
    const std::string* label = album.labels.empty() ? nullptr : &album.labels.front();
    const std::string_view catno = show_catno ? album.catalog_num.value_or("") : "";
    if (label && !catno.empty()) return fmt::format("{} · {}", *label, catno);
    if (label) return *label;
    if (!catno.empty()) return std::string(catno);
    return {};
}

/// The quick filters' captions, each with whether `query` holds its term.
std::vector<ResultRows::Row> quick_filter_rows(std::string_view query) {
    std::vector<ResultRows::Row> rows;
    for (const QuickFilter& filter : search_quick_filters)
        rows.push_back({qt(filter.caption), query_has_term(query, filter.term)});
    return rows;
}

QVariantList result_sizes(bool with_bpm) {
    return track_size_list(
        track_list_grid_columns({.artist = true, .album = true, .label = true, .bpm = with_bpm}));
}

}  // namespace

// Each row model has both a `unique_ptr` and this object as its parent. Members are destroyed
// before the QObject base deletes its children, and a deleted child leaves its parent's list, so
// none is deleted twice.
SearchPageModel::SearchPageModel(QObject* parent)
    : QObject(parent),
      quick_filters_(std::make_unique<ResultRows>(QList<QByteArray>{"caption", "active"}, this)),
      // As many chips and album rows as most searches show are made with the page and kept, so
      // that the first search only fills them in.
      labels_(std::make_unique<ResultRows>(QList<QByteArray>{"text"}, ResultRows::Row{QString()},
                                           search_names_shown, this)),
      artists_(std::make_unique<ResultRows>(QList<QByteArray>{"text"}, ResultRows::Row{QString()},
                                            search_names_shown, this)),
      albums_(std::make_unique<ResultRows>(
          QList<QByteArray>{"album_id", "name", "artists", "label", "date", "cover"},
          ResultRows::Row{QString(), QString(), QStringList(), QString(), QString(), QString()},
          albums_at_first, this)) {
    // The quick filters are the same for every query, so their chips are made with the page.
    quick_filters_->set_rows(quick_filter_rows({}));
}

void SearchPageModel::set_view(VantorView* view) {
    // A null view is ignored, so `view_` never becomes null again once it is set; the handlers
    // connected below rely on that.
    if (view == view_ || !view) return;
    view_ = view;
    rows_ = std::make_unique<TrackRows>(
        *view_,
        TrackRows::Host{
            .numbered = false, .history = false, .activate = [this](std::size_t row) { play_from(row); }},
        this);
    Navigator& navigator = view_->navigator();
    connect(rows_.get(), &TrackRows::navigate_requested, &navigator, &Navigator::navigate);
    connect(&navigator, &Navigator::page_changed, this, &SearchPageModel::evaluate);
    connect(&navigator, &Navigator::search_show_all_changed, this, &SearchPageModel::evaluate);
    connect(&view_->library(), &LibraryStore::library_changed, this, &SearchPageModel::evaluate);
    connect(&view_->saved_searches(), &SavedSearches::changed, this, &SearchPageModel::evaluate);
    connect(&view_->preferences(), &Preferences::prefs_changed, this, &SearchPageModel::evaluate);
    connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &SearchPageModel::evaluate);
    connect(&view_->covers(), &Covers::cover_ready, this, &SearchPageModel::cover_ready);
    // `rows` is notified by `view_changed`, so the page can take up the new track model before
    // `evaluate` fills it.
    emit view_changed();
    evaluate();
}

void SearchPageModel::evaluate() {
    // Signals also come while another page is shown. The last results then stay as they are, and
    // `page_changed` leads here again when the search page returns.
    if (!view_ || !std::holds_alternative<SearchPage>(view_->navigator().current())) return;
    // Kept in a member, so that the library `loaded` refers to, and the found positions point
    // into, lives on when the store moves to a newer one.
    library_ = view_->library().library();
    const LoadedLibrary& loaded = *library_;
    const std::string typed = view_->navigator().search_query().toStdString();
    const std::string_view text = trim(typed);
    query_ = qt(text);

    SearchResult found;
    // All three are dereferenced for the search. While one is absent the groups stay empty, but
    // the query is still parsed so that its chips show.
    if (loaded.shelves && loaded.album_keys && loaded.track_keys) {
        const SearchSources sources{loaded.library, *loaded.album_keys, *loaded.shelves,
                                    loaded.tracks,  *loaded.track_keys, loaded.starred_tracks};
        found = search_library(text, sources, search_page_limits);
    } else {
        found.query = parse_query(text);
    }

    const std::size_t album_count = found.albums.size();
    const bool show_all = view_->navigator().search_show_all();
    const std::size_t shown = show_all ? album_count : std::min(album_count, albums_at_first);
    // The covers of the rows shown are asked for before anything else is made of the results:
    // those the server has to send are on their way while the page fills and draws its first frame.
    std::vector<QString> covers;
    covers.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto path =
            view_->covers().cover_art(loaded.library.albums[found.albums[i]].id, search_cover_size);
        covers.push_back(path ? QString::fromStdString(path->string()) : QString());
    }

    chips_.clear();
    for (const QueryTerm& term : found.query.terms) chips_.push_back(qt(term_chip(term)));
    const auto& searches = view_->saved_searches().searches();
    // `save_search` stores `query_`, which is this same trimmed text, so a plain comparison finds
    // a search saved from here.
    saved_ = std::ranges::any_of(searches, [&](const SavedSearch& saved) { return saved.query == text; });

    std::vector<ResultRows::Row> labels;
    label_targets_.clear();
    for (const LabelGroup& label : found.labels) {
        labels.push_back({qt(fmt::format("{} · {}", label.name, label.releases))});
        label_targets_.push_back(browse(BrowseSortKey::Kind::CatNo,
                                        BrowseScope::of(BrowseScope::Kind::Label, fold_key(label.name)),
                                        ViewMode::Table));
    }
    labels_header_ = qt(fmt::format("LABELS · {}", found.labels.size()));
    std::vector<ResultRows::Row> artists;
    artist_targets_.clear();
    for (const ShelfGroup& artist : found.artists) {
        artists.push_back({qt(fmt::format("{} · {}", artist.name, artist.count))});
        artist_targets_.push_back(browse(BrowseSortKey::Kind::Year,
                                         BrowseScope::of(BrowseScope::Kind::Artist, artist.key),
                                         ViewMode::Grid));
    }
    artists_header_ = qt(fmt::format("ARTISTS · {}", found.artists.size()));

    const bool show_catno = view_->preferences().prefs().show_catno;
    found_albums_.clear();
    album_artist_targets_.clear();
    std::vector<ResultRows::Row> albums;
    for (std::size_t i = 0; i < album_count; ++i) {
        const Album& album = loaded.library.albums[found.albums[i]];
        // Each found id is recorded, shown or not, because `album_count` is the size of this list.
        // With 14 found and "Show all" off there are 14 ids, but ten rows and ten lists of
        // targets.
        found_albums_.push_back(album.id);
        if (i >= shown) continue;
        QStringList names;
        std::vector<NavTarget>& targets = album_artist_targets_.emplace_back();
        // Names and targets are pushed together, so the position of a name in the credit is also
        // that of its target in `open_album_artist`.
        for (ArtistLink& link : album_artist_links(loaded.library, album)) {
            names.push_back(qt(link.name));
            targets.push_back(std::move(link.target));
        }
        albums.push_back({qt(album.id), qt(album.name), names, qt(album_label_text(album, show_catno)),
                          qt(album.display_date().value_or("")), covers[i]});
    }
    albums_header_ = qt(result_header("ALBUMS", album_count, search_page_limits.albums));
    more_caption_ = album_count <= albums_at_first ? QString()
                    : show_all                     ? QStringLiteral("Show fewer")
                                                   : qt(fmt::format("Show all {}", album_count));

    tracks_header_ = qt(result_header("TRACKS", found.tracks.size(), search_page_limits.tracks));
    // The cached tracks still on their way are as good as a sync under way: none yet proves nothing.
    tracks_empty_ =
        loaded.tracks.tracks.empty() && (view_->sync().tracks_syncing() || view_->library().tracks_arriving())
            ? QStringLiteral("Syncing tracks from Navidrome\u2026")
            : QStringLiteral("No matching tracks");
    const bool with_bpm = std::ranges::any_of(
        found.tracks, [&](std::size_t at) { return loaded.tracks.tracks[at].bpm.has_value(); });
    sizes_ = result_sizes(with_bpm);
    // Must be worked out before the `set_rows` calls, which overwrite the old rows and take the
    // new ones. Tracks are compared by their positions in the library, the other groups by the
    // values in their rows.
    replaced_ =
        !std::ranges::equal(rows_->rows(), found.tracks) || !std::ranges::equal(albums_->rows(), albums) ||
        !std::ranges::equal(labels_->rows(), labels) || !std::ranges::equal(artists_->rows(), artists);
    rows_->set_rows(library_, std::vector<TrackPos>(found.tracks.begin(), found.tracks.end()));
    quick_filters_->set_rows(quick_filter_rows(text));
    labels_->set_rows(std::move(labels));
    artists_->set_rows(std::move(artists));
    albums_->set_rows(std::move(albums));
    // Sent last, when each field and model already holds the new result, since the properties it
    // notifies are read again from here on.
    emit results_changed();
}

void SearchPageModel::cover_ready(const QString& cover_id, int size) {
    // A cover of another size is not the file these rows draw. `evaluate` asks for covers by album
    // id, so the id that arrives is matched with the one in the row.
    if (size != static_cast<int>(search_cover_size)) return;
    const auto rows = albums_->rows();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows[at][album_id_value].toString() != cover_id) continue;
        albums_->set_value(at, album_cover_value, view_->covers().cover_path(cover_id, size));
    }
}

void SearchPageModel::play_from(std::size_t row) {
    // The whole list goes into the queue, so that the row clicked plays and the rest follow it.
    view_->playback().play_items(rows_->items(rows_->rows()), row, false);
}

void SearchPageModel::toggle_quick_filter(int index) {
    if (!view_ || index < 0 || static_cast<std::size_t>(index) >= std::size(search_quick_filters)) return;
    Navigator& navigator = view_->navigator();
    // Starts from the navigator's query and not from `query_`, which only `evaluate` sets. With
    // the first filter "warp" becomes "warp is:unplayed", and toggling that again gives "warp".
    const QString text = qt(toggle_query_term(navigator.search_query().toStdString(),
                                              search_quick_filters[static_cast<std::size_t>(index)].term));
    navigator.run_saved_search(text);
}

void SearchPageModel::save_search() {
    if (!view_ || saved_ || query_.isEmpty()) return;
    view_->saved_searches().save_search(query_);
}

void SearchPageModel::toggle_show_all() {
    if (view_) view_->navigator().toggle_search_show_all();
}

// The index is the row in `labels_`, filled in the same order. `view_` needs no check, since
// targets exist only after `evaluate` ran with a view; the same holds for the other `open_`
// methods.
void SearchPageModel::open_label(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < label_targets_.size())
        view_->navigator().navigate(label_targets_[static_cast<std::size_t>(index)]);
}

void SearchPageModel::open_artist(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < artist_targets_.size())
        view_->navigator().navigate(artist_targets_[static_cast<std::size_t>(index)]);
}

void SearchPageModel::open_album_artist(int album, int artist) {
    if (album < 0 || static_cast<std::size_t>(album) >= album_artist_targets_.size()) return;
    const auto& targets = album_artist_targets_[static_cast<std::size_t>(album)];
    if (artist >= 0 && static_cast<std::size_t>(artist) < targets.size())
        view_->navigator().navigate(targets[static_cast<std::size_t>(artist)]);
}

void SearchPageModel::open_album(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < found_albums_.size())
        view_->navigator().open_album(qt(found_albums_[static_cast<std::size_t>(index)]));
}

}  // namespace vantor::ui
