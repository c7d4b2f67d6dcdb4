#include "ui/tracks/tracks_page_model.hpp"

#include "player/queue/play_queue.hpp"
#include "ui/kit/icons.hpp"
#include "ui/theme/theme.hpp"
#include "ui/tracks/track_order.hpp"

#include <QFont>
#include <QFontMetricsF>

namespace vantor::ui {

namespace {

float measure_text(std::string_view family, std::string_view text, float size_px) {
    QFont font(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
    font.setPixelSize(Theme::instance().font_px(size_px));
    return static_cast<float>(QFontMetricsF(font).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
}

FitFonts theme_fonts() {
    const Theme& theme = Theme::instance();
    return {theme.display_family().toStdString(), theme.text_family().toStdString(),
            theme.mono_family().toStdString()};
}

}  // namespace

TracksPageModel::TracksPageModel(QObject* parent) : QObject(parent) {}

void TracksPageModel::set_view(VantorView* view) {
    if (view == view_ || !view) return;
    view_ = view;
    rows_ = std::make_unique<TrackRows>(
        *view_, TrackRows::Host{.numbered = true, .history = true, .activate = [this](std::size_t row) {
                                    play_from_row(static_cast<int>(row));
                                }});
    // A new snapshot holds new tracks even when it holds as many: the order is made again.
    connect(&view_->library(), &LibraryStore::library_changed, this, &TracksPageModel::rebuild);
    connect(&view_->edits(), &Edits::edited, this, [this] {
        if (tracks_view_.favourites_only || tracks_view_.sort == TrackSortKey::Rating) {
            ++revision_;
            rebuild();
        }
    });
    connect(&view_->columns(), &Columns::changed, this, &TracksPageModel::resize_columns);
    connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &TracksPageModel::rows_changed);
    emit view_changed();
    rebuild();
}

void TracksPageModel::set_filter(const QString& filter) {
    if (filter == filter_) return;
    filter_ = filter;
    emit filter_changed();
    rebuild();
}

void TracksPageModel::set_favourites(bool favourites) {
    if (favourites == tracks_view_.favourites_only) return;
    change_order(favourites ? TracksView::favourite_tracks() : TracksView::all_tracks());
}

void TracksPageModel::show(const TracksView& view) {
    if (view == tracks_view_) return;
    tracks_view_ = view;
    emit order_changed();
    rebuild();
}

void TracksPageModel::change_order(const TracksView& view) {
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
    const Key key{tracks_view_, filter_, library.get(), revision_};
    if (built_ == key) return;
    built_ = key;

    const std::vector<std::string> words = filter_words(filter_.toStdString());
    std::optional<StringSet> favourites;
    if (tracks_view_.favourites_only) {
        favourites.emplace();
        for (const Track& track : library->tracks.tracks) {
            if (view_->edits().track_starred(track.id)) favourites->insert(track.id);
        }
    }
    TrackOrder order = order_tracks(library->tracks, library->library, favourites ? &*favourites : nullptr,
                                    words, tracks_view_);
    total_secs_ = order.total_secs;
    summary_ = QString::fromStdString(tracks_summary(order.rows.size(), total_secs_));
    rows_->set_rows(library, std::move(order.rows));
    refit();
    emit rows_changed();
}

void TracksPageModel::refit() {
    const auto& library = *rows_->library();
    const auto rows = rows_->rows();
    std::vector<std::string_view> artists;
    std::vector<std::string_view> albums;
    std::vector<std::string_view> labels;
    artists.reserve(rows.size());
    albums.reserve(rows.size());
    for (const TrackPos row : rows) {
        const Track& track = library.tracks.tracks[row];
        artists.push_back(track.artist);
        albums.push_back(track.album ? std::string_view(*track.album) : std::string_view());
        const Album* album = track.albumId ? library.library.album_by_id(*track.albumId) : nullptr;
        if (album && !album->labels.empty()) labels.push_back(album->labels.front());
    }
    fitted_ = autofit_track_columns(measure_text, theme_fonts(), artists, albums, labels);
    resize_columns();
}

void TracksPageModel::resize_columns() {
    if (!view_) return;
    QVariantList sizes;
    for (const ColumnSize& size : track_column_sizes(view_->columns().prefs().tracks, fitted_)) {
        sizes.push_back(QVariantMap{{QStringLiteral("column"), static_cast<int>(size.column)},
                                    {QStringLiteral("fixed"), size.fixed},
                                    {QStringLiteral("value"), size.value}});
    }
    if (sizes == sizes_) return;
    sizes_ = std::move(sizes);
    emit sizes_changed();
}

void TracksPageModel::play_from_row(int row) {
    if (!view_) return;
    const auto rows = rows_from(rows_->rows(), static_cast<std::size_t>(std::max(row, 0)));
    view_->playback().play_items(rows_->items(rows), 0, false);
}

void TracksPageModel::shuffle() {
    if (!view_ || !built_) return;
    const auto all = rows_->rows();
    std::vector<TrackPos> picked;
    for (const std::size_t at :
         shuffled_indices(all.size(), play_limit, shuffle_seed(view_->clock().unix_ns()))) {
        picked.push_back(all[at]);
    }
    view_->playback().play_items(rows_->items(picked), 0, true);
}

void TracksPageModel::sort_by_column(int column) {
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
    view.seed = shuffle_seed(view_->clock().unix_ns());
    view.descending = false;
    change_order(view);
}

void TracksPageModel::show_favourite_tracks() {
    change_order(TracksView::favourite_tracks());
}

int TracksPageModel::empty_icon() const {
    return tracks_view_.favourites_only ? icon::Star : icon::Disc;
}

QString TracksPageModel::empty_title() const {
    if (!filter_words(filter_.toStdString()).empty()) return QStringLiteral("No matching tracks");
    const bool has_tracks = view_ && !view_->library().library()->tracks.tracks.empty();
    if (has_tracks) {
        return tracks_view_.favourites_only ? QStringLiteral("No favourite tracks")
                                            : QStringLiteral("No tracks");
    }
    return view_ && view_->sync().tracks_syncing() ? QStringLiteral("Syncing library")
                                                   : QStringLiteral("No tracks yet");
}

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
    return view_ && view_->sync().tracks_syncing()
               ? QStringLiteral("Indexing tracks from Navidrome…")
               : QStringLiteral("Connect your Navidrome server to index your library.");
}

}  // namespace vantor::ui
