/*
 * Turns the result of a BrowseModel into a flat list of table lines for QML, with the open album's
 * tracks answered by a TrackRows of their own. A new result, an opened album, newly loaded tracks
 * and a server status change all end in rebuild(), which compares the new lines with the old,
 * signals only the stretch that differs and then sizes the columns. Smaller events, such as a
 * rating or a cover, send dataChanged for the roles concerned. The view comes from the browse
 * model, and nothing is laid out until both are there. Handlers find the row's album and pass the
 * work on.
 */
#include "ui/browse/album_table_model.hpp"

#include "app/qt_text.hpp"
#include "base/date.hpp"
#include "library/artist_route.hpp"
#include "library/fold_key.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/format.hpp"
#include "ui/kit/pending_rows.hpp"
#include "ui/kit/table_columns.hpp"
#include "ui/theme/theme.hpp"
#include "ui/tracks/column_fit.hpp"
#include "ui/tracks/track_cells.hpp"
#include "ui/tracks/track_table_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace vantor::ui {

namespace {

/// A browse page without filters and groups, in a layout and an order of its own.
BrowseState scope_page(BrowseScope scope, BrowseSortKey::Kind sort, ViewMode mode) {
    BrowseState state;
    state.sort = {sort};
    state.scope = std::move(scope);
    state.view_mode = mode;
    return state;
}

}  // namespace

AlbumTableModel::AlbumTableModel(QObject* parent) : QAbstractListModel(parent) {}

// The old browse model is cut off before the new one is connected, and the view is then taken from
// the new one. A null model passes on a null view, which drops the track rows and the connections
// to the old view.
void AlbumTableModel::set_browse(BrowseModel* browse) {
    if (browse == browse_) return;
    if (browse_) disconnect(browse_, nullptr, this, nullptr);
    browse_ = browse;
    if (browse_) {
        connect(browse_, &BrowseModel::result_changed, this, [this] {
            // The flag goes down before rebuild(), whose last step is refit(): with it still up,
            // the columns would keep the widths measured for the previous result.
            fitted_for_result_ = false;
            rebuild();
        });
        connect(browse_, &BrowseModel::state_changed, this, &AlbumTableModel::browse_changed);
        connect(browse_, &BrowseModel::view_changed, this, [this] { set_view(browse_->view()); });
    }
    set_view(browse_ ? browse_->view() : nullptr);
}

void AlbumTableModel::set_view(VantorView* view) {
    if (view == view_ && track_rows_) return;
    // These connections lead to parts of the view, which may live on, so each is cut by hand.
    // Those from track_rows_ need no entry in the list, since Qt drops them when that object is
    // deleted.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    delete std::exchange(track_rows_, nullptr);
    view_ = view;
    if (view_) {
        track_rows_ = new TrackRows(*view_, {}, this);
        connect(track_rows_, &TrackRows::navigate_requested, &view_->navigator(), &Navigator::navigate);
        // A track's own changes (its star, the playing mark) reach the table's line of it.
        connect(track_rows_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                    for (int t = first.row(); t <= last.row(); ++t) {
                        // track_lines_ is filled near the end of rebuild(), after set_release(),
                        // so a signal sent between the two may name a track that has no line yet.
                        if (t < 0 || std::cmp_greater_equal(t, track_lines_.size())) continue;
                        const QModelIndex line = index(track_lines_[static_cast<std::size_t>(t)]);
                        emit dataChanged(line, line, roles);
                    }
                });
        connections_ = {
            connect(&view_->navigator(), &Navigator::overlays_changed, this, &AlbumTableModel::rebuild),
            connect(&view_->library(), &LibraryStore::album_tracks_changed, this, &AlbumTableModel::rebuild),
            connect(&view_->notices(), &Notices::server_status_changed, this, &AlbumTableModel::rebuild),
            connect(&view_->columns(), &Columns::changed, this, &AlbumTableModel::resize_columns),
            connect(&view_->preferences(), &Preferences::prefs_changed, this,
                    [this] {
                        // The preference for catalogue numbers is among the inputs of the column
                        // fit, so the stored widths no longer count and refit() has to measure
                        // again.
                        fitted_for_result_ = false;
                        refit();
                        refresh_lines();
                    }),
            connect(&view_->edits(), &Edits::edited, this,
                    [this] {
                        refresh_lines({TrackRows::Rating, TrackRows::Starred});
                    }),
            connect(&view_->playback(), &Playback::now_playing_changed, this,
                    [this] { refresh_lines({TrackRows::Current}); }),
            connect(&view_->covers(), &Covers::cover_ready, this, &AlbumTableModel::refresh_cover),
            connect(&view_->offline(), &Offline::kept_changed, this,
                    [this] { refresh_lines({TrackRows::Offline}); }),
        };
    }
    // browse_changed is also the notify signal of track_rows, so it goes out before the rebuild:
    // bindings let go of the deleted rows and take up the new ones first.
    emit browse_changed();
    rebuild();
}

int AlbumTableModel::row_height() const {
    // Without a view the middle density is used. Other values are clamped before they index the
    // table, so a density of 5 gives 42 and one of -1 gives 30.
    static constexpr std::array<int, 3> heights{30, 36, 42};
    const int density = view_ ? view_->preferences().density() : 1;
    return heights[static_cast<std::size_t>(std::clamp(density, 0, 2))];
}

int AlbumTableModel::sorted_column() const {
    if (!browse_) return -1;
    const auto column = sorted_album_column(browse_->state().sort.kind);
    return column ? static_cast<int>(*column) : -1;
}

std::optional<std::string> AlbumTableModel::expanded_id() const {
    if (!view_ || view_->navigator().expanded_album().isEmpty()) return std::nullopt;
    return view_->navigator().expanded_album().toStdString();
}

// The order of the steps matters: library and sections first, then the open album's position in
// that library, then the full list of lines, then the tracks for track_rows_, and only then the
// patch of rows_. A view may read a track line as soon as it is inserted, so its values have to be
// in place by then.
void AlbumTableModel::rebuild() {
    if (!browse_ || !view_) return;
    // Before the library changes under the rows that a view may still be making.
    finish_pending_rows(*this);
    const auto library = browse_->result_library();
    const bool new_library = library != library_;
    library_ = library;
    // This points at the browse model's own vector instead of copying it, so line.section is a
    // position in whatever that vector holds now. Readers therefore check the position before they
    // use it.
    sections_ = &browse_->sections();
    if (!library_) return;

    const auto playing = view_->playback().playing_item();
    current_album_ = playing ? playing->album_id : std::string();

    std::optional<AlbumIndex> expanded;
    AlbumTracks tracks;
    if (const auto id = expanded_id()) {
        const auto& albums = library_->library.albums;
        const auto found = std::ranges::find(albums, *id, &Album::id);
        if (found != albums.end()) {
            expanded = static_cast<AlbumIndex>(found - albums.begin());
            tracks = view_->library().album_tracks(*id);
        }
    }
    std::optional<std::string> fallback;
    if (!view_->session().subsonic_client()) fallback = view_->notices().server_status_text();
    std::vector<TableLine> rows =
        table_lines(*sections_, browse_->state().group != BrowseGroup::None, expanded, tracks, fallback);

    // The loaded tracks of the open album become the rows of the one track table.
    const auto* loaded = tracks.loaded();
    // The id stays empty until the tracks are loaded, so the end of loading counts as a change of
    // release in the test below, and so does closing the album.
    const std::string tracks_of = loaded && expanded ? library_->library.albums[*expanded].id : std::string();
    if (tracks_of != tracks_of_ || new_library || (loaded && loaded->size() != track_count_)) {
        tracks_of_ = tracks_of;
        track_count_ = loaded ? loaded->size() : 0;
        const bool artists =
            loaded && expanded && release_shows_artist(library_->library.albums[*expanded], *loaded);
        if (std::exchange(track_artists_, artists) != artists) emit sizes_changed();
        track_rows_->set_release(library_, expanded ? library_->library.albums[*expanded] : Album{},
                                 loaded ? *loaded : std::vector<Track>{});
    }

    // Only the lines between what stayed at the top and what stayed at the bottom change.
    const auto common_front = static_cast<std::size_t>(std::ranges::mismatch(rows, rows_).in1 - rows.begin());
    // The back is counted only over what the front left in both lists, so no line counts twice.
    // Say opening the third album turns 10 lines into 14, with the first 3 and the last 7 alike:
    // old_middle is 0, new_middle is 4, and only rows 3 to 6 are inserted.
    std::size_t common_back = 0;
    while (common_back < rows.size() - common_front && common_back < rows_.size() - common_front &&
           rows[rows.size() - 1 - common_back] == rows_[rows_.size() - 1 - common_back])
        ++common_back;
    const auto old_middle = static_cast<int>(rows_.size() - common_front - common_back);
    const auto new_middle = static_cast<int>(rows.size() - common_front - common_back);
    const auto at = static_cast<int>(common_front);
    if (old_middle > 0) {
        beginRemoveRows({}, at, at + old_middle - 1);
        rows_.erase(rows_.begin() + at, rows_.begin() + at + old_middle);
        endRemoveRows();
    }
    if (new_middle > 0) {
        beginInsertRows({}, at, at + new_middle - 1);
        rows_.insert(rows_.begin() + at, rows.begin() + at, rows.begin() + at + new_middle);
        endInsertRows();
    }
    // Line numbers shift with each insertion and removal, so the map from track to line is made
    // afresh from the finished rows_.
    track_lines_.assign(track_count_, 0);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == TableLine::Kind::Track && rows_[i].track < track_lines_.size())
            track_lines_[rows_[i].track] = static_cast<int>(i);
    // The open album's own line and header show its state; a new library new values everywhere.
    if (new_library) {
        refresh_lines();
    } else if (common_front > 0) {
        emit dataChanged(index(at - 1), index(at - 1), {Expanded, TrackRows::Current});
    }
    refit();
}

// The texts are measured once per result; later calls go straight to resize_columns() with the
// stored widths. As long as the library or the sections are missing the flag is not raised, so the
// first complete rebuild still measures.
void AlbumTableModel::refit() {
    if (!view_ || !library_ || !sections_ || fitted_for_result_) return resize_columns();
    fitted_for_result_ = true;
    const AlbumFitTexts texts(library_->library, *sections_, view_->preferences().prefs().show_catno);
    fitted_ = autofit_album_columns(measure_text_px, theme_fit_fonts(), texts);
    holds_ = album_column_holds(measure_text_px, theme_fit_fonts(), texts);
    resize_columns();
}

void AlbumTableModel::resize_columns() {
    if (!view_) return;
    QVariantList sizes;
    const auto add = [&](int column, bool fixed, double value, std::optional<float> holds) {
        QVariantMap size{{QStringLiteral("column"), column},
                         {QStringLiteral("fixed"), fixed},
                         {QStringLiteral("value"), value}};
        // The figure is passed on only when it is below the width given: a column 120 wide with 90
        // carries it, one 80 wide does not.
        if (holds && *holds < value) size.insert(QStringLiteral("holds"), *holds);
        sizes.push_back(size);
    };
    for (const AlbumColumnSize& size : album_column_sizes(view_->columns().prefs().albums, fitted_)) {
        const auto code = static_cast<std::size_t>(size.column);
        add(static_cast<int>(size.column), size.fixed, size.value,
            code < holds_.size() ? holds_[code] : std::nullopt);
    }
    add(picker_column, true, 26, std::nullopt);
    // An equal list ends the method without a signal, so a rebuild that leaves the widths alone
    // causes no new layout in QML.
    if (sizes == sizes_) return;
    // A narrow table lets its columns go before its title, so what it needs is the cover, a
    // readable title and the picker, with the gaps between them.
    const double gap = table_cell_gap_rem * Theme::rem_size_px;
    // The closing 26 is the width of the picker's cell added above, so the two have to change
    // together.
    min_width_ = 28 + 2 * gap + title_floor_px + 26;
    sizes_ = std::move(sizes);
    emit sizes_changed();
}

QList<int> AlbumTableModel::yielding() {
    using enum AlbumColumn;
    return {static_cast<int>(Artist), static_cast<int>(Label), static_cast<int>(Type),
            static_cast<int>(Genre)};
}

// An empty list of roles tells Qt that any value may have changed. In that case sizes_changed
// follows, because it is the notify signal of row_height, which depends on the density preference.
void AlbumTableModel::refresh_lines(const QList<int>& roles) {
    if (view_) {
        const auto playing = view_->playback().playing_item();
        current_album_ = playing ? playing->album_id : std::string();
    }
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), roles);
    if (roles.isEmpty()) emit sizes_changed();
}

void AlbumTableModel::refresh_cover(const QString& cover_id) {
    const auto album = library_ ? library_->library.album_index(cover_id.toStdString()) : std::nullopt;
    if (!album) return;
    for (std::size_t at = 0; at < rows_.size(); ++at) {
        if (rows_[at].kind != TableLine::Kind::Album || rows_[at].album != *album) continue;
        const QModelIndex changed = index(static_cast<int>(at));
        emit dataChanged(changed, changed, {Cover});
    }
}

// Header, disc and track lines give the album they belong to; a group heading gives null. The
// pointer leads into library_, so it must not be kept past a rebuild() that takes another library.
const Album* AlbumTableModel::album_at(int row) const {
    if (!library_ || row < 0 || std::cmp_greater_equal(row, rows_.size())) return nullptr;
    const TableLine& line = rows_[static_cast<std::size_t>(row)];
    if (line.kind == TableLine::Kind::GroupHeader || line.album >= library_->library.albums.size())
        return nullptr;
    return &library_->library.albums[line.album];
}

int AlbumTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Answers in layers whose order matters: first the roles of the line itself, then a track line's
// roles from track_rows_, then group headings, and last the values of the album. Roles below
// LineKind are those of the track table; from LineKind on they are this model's own, which is why
// a track line does not pass them to track_rows_.
QVariant AlbumTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || !view_) return {};
    const TableLine& line = rows_[static_cast<std::size_t>(index.row())];
    if (role == LineKind) return static_cast<int>(line.kind);
    if (role == TrackIndex) return static_cast<int>(line.track);
    if (role == AlbumPosition) return static_cast<int>(line.album);
    if (line.kind == TableLine::Kind::Track) {
        // A track number beyond the rows that track_rows_ holds falls through to the album's
        // values instead of asking for a row that isn't there.
        if (role < LineKind && std::cmp_less(line.track, track_rows_->count()))
            return track_rows_->data(track_rows_->index(static_cast<int>(line.track)), role);
    }
    if (line.kind == TableLine::Kind::GroupHeader) {
        const BrowseSection* section =
            sections_ && line.section < sections_->size() ? &(*sections_)[line.section] : nullptr;
        if (!section) return {};
        switch (role) {
            case SectionTitle: return qt(section->title);
            case SectionCount: return static_cast<int>(section->albums.size());
            case TrackRows::Artists: {
                // Grouped by artist, the heading's credit links each of its artists.
                QStringList names;
                if (browse_->state().group == BrowseGroup::Artist && !section->title.empty())
                    for (const std::string& name : library_->library.split_credit(section->title))
                        names << qt(name);
                return names;
            }
            default: return {};
        }
    }
    const Album* album = album_at(index.row());
    if (!album) return {};
    switch (role) {
        case AlbumId: return qt(album->id);
        case TrackRows::Disc: return static_cast<int>(line.disc);
        case LineText:
            if (line.kind == TableLine::Kind::DiscHeading) return qt(album->disc_heading(line.disc));
            if (line.kind == TableLine::Kind::ExpandedHeader) return qt(album_summary_text(*album));
            return qt(line.text);
        case HasTracks: {
            const auto tracks = view_->library().album_tracks(album->id);
            return tracks.loaded() && !tracks.loaded()->empty();
        }
        case Expanded: return expanded_id() == album->id;
        case TrackRows::Current: return !current_album_.empty() && current_album_ == album->id;
        case TrackRows::Starred: return view_->edits().album_starred(album->id);
        case TrackRows::Rating: return view_->edits().album_rating(album->id);
        case TrackRows::Offline: return view_->offline().album_kept(qt(album->id));
        case TrackRows::Title: return qt(album->name);
        case TrackRows::Artists: {
            QStringList names;
            for (const ArtistLink& link : album_artist_links(library_->library, *album))
                names << qt(link.name);
            return names;
        }
        case CatNo:
            return view_->preferences().prefs().show_catno && album->catalog_num ? qt(*album->catalog_num)
                                                                                 : QString();
        case TrackRows::LabelText: return qt(album_label_cell(*album));
        case DateText: {
            const auto date = album->display_date();
            return date ? qt(*date) : QString();
        }
        case DateLink: return shown_year(*album).has_value();
        case TypeText: return album->release_type ? qt(release_type_name(*album->release_type)) : QString();
        case GenreText: return album->genres.empty() ? QString() : qt(album->genres.front());
        case TrackRows::Plays: return album->play_count > 0 ? QString::number(album->play_count) : QString();
        case TrackRows::LastPlayed:
            return qt(
                relative_day_text(album->last_played, std::max<std::int64_t>(view_->clock().unix_secs(), 0)));
        case Cover: return view_->covers().cover_path(qt(album->id), 300);
        // A line that the list gives to another kind keeps its old bindings for a moment.
        case TrackRows::AlbumLink:
        case TrackRows::YearLink: return false;
        // A role of the track table that an album has no value for gives an empty string, so
        // bindings shared with track lines still get text. Other unknown roles give an invalid
        // value.
        default: return role < LineKind ? QVariant(QString()) : QVariant();
    }
}

QHash<int, QByteArray> AlbumTableModel::roleNames() const {
    // This model's names are merged into those of the track table, so one delegate can read both.
    // Before a view is set there are no track rows, and the names are this model's alone.
    QHash<int, QByteArray> names = track_rows_ ? track_rows_->roleNames() : QHash<int, QByteArray>{};
    names.insert({{LineKind, "kind"},
                  {AlbumId, "album_id"},
                  {SectionTitle, "section_title"},
                  {SectionCount, "section_count"},
                  {CatNo, "catno"},
                  {DateText, "date"},
                  {DateLink, "date_link"},
                  {TypeText, "release_type"},
                  {GenreText, "genre"},
                  {Cover, "cover"},
                  {Expanded, "expanded"},
                  {LineText, "line_text"},
                  {HasTracks, "has_tracks"},
                  {TrackIndex, "track"},
                  {AlbumPosition, "album_position"}});
    return names;
}

void AlbumTableModel::click(int row) {
    if (const Album* album = album_at(row); album && browse_) browse_->click_album(qt(album->id));
}

void AlbumTableModel::rate(int row, int stars) {
    const Album* album = album_at(row);
    if (!album || stars < 1 || stars > 5) return;
    const int shown = view_->edits().album_rating(album->id);
    // With 4 stars shown, a click on 4 sends 0 and so clears the rating, while a click on 3 sends
    // 3.
    view_->edits().set_album_rating(qt(album->id), stars == shown ? 0 : stars);
}

void AlbumTableModel::open_artist(int row, int index) {
    if (const Album* album = album_at(row); album && browse_) browse_->open_artist(qt(album->id), index);
}

void AlbumTableModel::open_group_artist(int row, int index) {
    // The index counts the names that split_credit() makes of the heading's title. The Artists
    // role of a heading uses the same call, so the two have to keep splitting alike, or a click
    // would open the wrong artist.
    if (!library_ || row < 0 || std::cmp_greater_equal(row, rows_.size()) || index < 0) return;
    const TableLine& line = rows_[static_cast<std::size_t>(row)];
    if (line.kind != TableLine::Kind::GroupHeader || line.section >= sections_->size()) return;
    const auto names = library_->library.split_credit((*sections_)[line.section].title);
    if (std::cmp_less(index, names.size()))
        view_->navigator().navigate(
            artist_route_by_name(library_->library, names[static_cast<std::size_t>(index)]));
}

void AlbumTableModel::open_label(int row) {
    if (const Album* album = album_at(row); album && !album->labels.empty())
        view_->navigator().navigate(label_target(album->labels.front()));
}

void AlbumTableModel::open_year(int row) {
    if (const Album* album = album_at(row)) {
        // The DateLink role asks shown_year() too, so a date that isn't offered as a link leads
        // nowhere here either. The page opened is that of the decade.
        if (const auto year = shown_year(*album)) view_->navigator().navigate(decade_target(*year));
    }
}

void AlbumTableModel::open_type(int row) {
    if (const Album* album = album_at(row); album && album->release_type)
        view_->navigator().navigate(
            scope_page(BrowseScope::of(BrowseScope::Kind::ReleaseType, fold_key(*album->release_type)),
                       BrowseSortKey::Kind::Artist, ViewMode::Grid));
}

void AlbumTableModel::open_genre(int row) {
    if (const Album* album = album_at(row); album && !album->genres.empty())
        view_->navigator().navigate(
            scope_page(BrowseScope::of(BrowseScope::Kind::Genre, fold_key(album->genres.front())),
                       BrowseSortKey::Kind::Artist, ViewMode::Grid));
}

// This and the actions below work on the album opened in place, not on a row, and do nothing when
// no album is open.
void AlbumTableModel::play(bool shuffle) {
    if (const auto id = expanded_id()) view_->playback().play_album(*id, 0, shuffle);
}

void AlbumTableModel::play_next() {
    if (const auto id = expanded_id()) view_->playback().queue_album_next(*id);
}

void AlbumTableModel::add_to_queue() {
    if (const auto id = expanded_id()) view_->playback().queue_album(*id);
}

void AlbumTableModel::toggle_favourite() {
    if (const auto id = expanded_id()) view_->edits().toggle_album_favourite(qt(*id));
}

void AlbumTableModel::open_page() {
    if (const auto id = expanded_id()) view_->navigator().open_album(qt(*id));
}

void AlbumTableModel::close() {
    if (view_) view_->navigator().set_expanded_album({});
}

}  // namespace vantor::ui
