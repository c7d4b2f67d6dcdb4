/*
 * Runs the query of the current browse page and lays its albums out as grid rows: group headings,
 * rows of tiles and a panel below the tiles that hold the open album. Page, overlay, library and
 * geometry changes lead to refresh(), which skips the query when its key is unchanged, so opening
 * an album only moves the panel. Lighter events send the Cards role alone. Grid rows hold
 * positions in sections_, and sections_ holds positions in the library, so the three have to be
 * renewed together. Free functions work out geometry, rows, key steps and texts from their
 * arguments.
 */
#include "browse_model.hpp"

#include "app/qt_text.hpp"
#include "browse_scope.hpp"
#include "library/fold_key.hpp"
#include "library/query/browse.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/format.hpp"
#include "ui/kit/pending_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace vantor::ui {

namespace {

// The order here is the order of the sort menu, and sort_label() takes its text from the same
// table. The size has to follow the number of entries: one entry too few still compiles and leaves
// a last pair with a null label.
constexpr std::array<std::pair<BrowseSortKey::Kind, const char*>, 11> sort_menu{{
    {BrowseSortKey::Kind::CatNo, "Cat no"},
    {BrowseSortKey::Kind::Artist, "Artist"},
    {BrowseSortKey::Kind::Title, "Title"},
    {BrowseSortKey::Kind::Label, "Label"},
    {BrowseSortKey::Kind::Year, "Year"},
    {BrowseSortKey::Kind::Type, "Type"},
    {BrowseSortKey::Kind::Genre, "Genre"},
    {BrowseSortKey::Kind::Added, "Added"},
    {BrowseSortKey::Kind::Plays, "Plays"},
    {BrowseSortKey::Kind::LastPlayed, "Last played"},
    {BrowseSortKey::Kind::Rating, "Rating"},
}};

// The scope holds the folded key of the label, not its spelling, so differently written links to
// one label can meet on the same page.
BrowseState label_page(std::string_view label) {
    BrowseState state;
    state.sort = {BrowseSortKey::Kind::CatNo};
    state.scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(label));
    state.view_mode = ViewMode::Table;
    return state;
}

}  // namespace

// Cuts each section into rows of its own, so a new section never fills up the last row of the one
// before. Seven albums in 3 columns give the ranges 0 to 3, 3 to 6 and 6 to 7, with the end
// excluded. If the album at position 4 is open, its panel follows the second of these rows. An
// album that stands in two sections gets a panel in both.
std::vector<GridRow> grid_rows(const std::vector<BrowseSection>& sections, std::size_t columns, bool grouped,
                               std::optional<AlbumIndex> expanded) {
    // At least one column is forced, since a step of 0 would keep the inner loop from ever ending.
    columns = std::max<std::size_t>(columns, 1);
    std::vector<GridRow> rows;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const AlbumIndices& albums = sections[s].albums;
        if (grouped) rows.push_back({GridRow::Kind::GroupHeader, s});
        for (std::size_t start = 0; start < albums.size(); start += columns) {
            const std::size_t end = std::min(start + columns, albums.size());
            rows.push_back({GridRow::Kind::Tiles, s, start, end});
            if (expanded && std::find(albums.begin() + static_cast<std::ptrdiff_t>(start),
                                      albums.begin() + static_cast<std::ptrdiff_t>(end),
                                      *expanded) != albums.begin() + static_cast<std::ptrdiff_t>(end))
                rows.push_back({GridRow::Kind::Expanded, s, 0, 0, *expanded});
        }
    }
    return rows;
}

// A row of n cards has only n - 1 gaps, so one gap is added to the width before dividing. With
// 1000 px, density 1 and normal tiles that is 1022 / 198, hence 5 columns and a content width of 5
// * 176 + 4 * 22 = 968. A width too small for a single card still gives one column, whose content
// is then wider than the space.
GridGeometry grid_geometry(double available_px, bool contact, int density) {
    static constexpr std::array<double, 3> tile_px{148, 176, 208};
    static constexpr std::array<double, 3> contact_px{116, 144, 176};
    const auto step = static_cast<std::size_t>(std::clamp(density, 0, 2));
    GridGeometry geometry;
    geometry.card_px = contact ? contact_px[step] : tile_px[step];
    geometry.gap_px = contact ? 1 : 22;
    geometry.columns = std::max(
        static_cast<int>(std::floor((available_px + geometry.gap_px) / (geometry.card_px + geometry.gap_px))),
        1);
    geometry.content_px = std::max(
        geometry.card_px * geometry.columns + geometry.gap_px * (geometry.columns - 1), geometry.card_px);
    return geometry;
}

// Joins label, catalogue number and date, leaving out what is missing. For the labels A and B, the
// page of label A shows B, and any other page shows A; an album with A alone shows no label on A's
// page. The label is also returned by itself, so a tile can link it without taking the text apart.
TileMeta tile_meta(const Album& album, std::string_view scope_label, bool show_catno) {
    std::vector<std::string> parts;
    // On the page of the album's first label, the line names the label after it.
    std::span<const std::string> labels = album.labels;
    if (!labels.empty() && !scope_label.empty() && fold_key(labels.front()) == fold_key(scope_label))
        labels = labels.subspan(1);
    std::string label = labels.empty() ? std::string() : labels.front();
    if (!label.empty()) parts.push_back(label);
    if (show_catno && album.catalog_num && !album.catalog_num->empty())
        parts.emplace_back(*album.catalog_num);
    if (auto date = album.display_date()) parts.push_back(std::move(*date));
    return {fmt::format("{}", fmt::join(parts, " · ")), std::move(label)};
}

BrowseModel::BrowseModel(QObject* parent) : QAbstractListModel(parent) {}

void BrowseModel::set_view(VantorView* view) {
    if (view == view_) return;
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    view_ = view;
    if (view_) {
        Navigator& navigator = view_->navigator();
        connections_ = {
            connect(&navigator, &Navigator::page_changed, this, &BrowseModel::refresh),
            connect(&navigator, &Navigator::overlays_changed, this, &BrowseModel::refresh),
            connect(&view_->library(), &LibraryStore::library_changed, this, &BrowseModel::refresh),
            connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &BrowseModel::state_changed),
            connect(&view_->sync(), &Sync::signing_in_changed, this, &BrowseModel::state_changed),
            connect(&view_->preferences(), &Preferences::prefs_changed, this,
                    [this] {
                        // The density may have changed, so the geometry is worked out again for
                        // the last known width. The cards are refreshed even when it stays the
                        // same, because the preference for catalogue numbers alters their text.
                        set_available_width(available_px_);
                        refresh_cards();
                    }),
            // A favourite changes what the Favourites page lists: the result is made again.
            connect(&view_->edits(), &Edits::edited, this, &BrowseModel::drop_cache),
            connect(&view_->covers(), &Covers::cover_ready, this, &BrowseModel::refresh_cover),
            connect(&view_->offline(), &Offline::kept_changed, this, &BrowseModel::refresh_cards),
            connect(&view_->playback(), &Playback::now_playing_changed, this, &BrowseModel::refresh_cards),
            connect(&view_->playback_clock(), &PlaybackClock::changed, this,
                    [this] {
                        const bool playing =
                            view_->playback_clock().state() == static_cast<int>(PlaybackState::Playing);
                        // The cards show only whether something is playing, so other changes of
                        // the clock are dropped by comparing with the value that refresh_cards()
                        // stored last.
                        if (playing != playing_) refresh_cards();
                    }),
        };
    }
    // Listeners such as AlbumTableModel take up the new view here, before refresh() announces a
    // result that was made with it.
    emit view_changed();
    refresh();
}

// Runs for each new width, but goes on only when the columns, the card or the gap differ. With
// normal tiles at density 1, widths from 968 to just under 1166 px all give 5 columns, so resizing
// within that range neither signals nor queries.
void BrowseModel::set_available_width(double width) {
    available_px_ = width;
    const int density = view_ ? view_->preferences().density() : 1;
    const GridGeometry geometry = grid_geometry(width, contact(), density);
    const bool moved = geometry.columns != geometry_.columns || geometry.card_px != geometry_.card_px ||
                       geometry.gap_px != geometry_.gap_px;
    geometry_ = geometry;
    if (!moved) return;
    emit geometry_changed();
    refresh();
}

// The open album is kept by id, because its position can differ in the next library. An id that
// the library doesn't hold gives no position, and so no panel.
std::optional<AlbumIndex> BrowseModel::expanded_position() const {
    if (expanded_.empty() || !library_) return std::nullopt;
    const auto& albums = library_->library.albums;
    const auto found =
        std::ranges::find_if(albums, [&](const Album& album) { return album.id == expanded_; });
    if (found == albums.end()) return std::nullopt;
    return static_cast<AlbumIndex>(found - albums.begin());
}

// What an edit changes is not part of the key, so refresh() would take the stored result for
// current. The mark forces the query, while the unchanged key still lets the list keep its place.
void BrowseModel::drop_cache() {
    stale_ = true;
    refresh();
}

// The navigator has no browse state while another kind of page is open. Then the last result stays
// as it is, and state_changed goes out just once, on the way out of the browse page.
void BrowseModel::refresh() {
    const BrowseState* state = view_ ? view_->navigator().browse_state() : nullptr;
    const bool was_active = active_;
    active_ = state != nullptr;
    if (!state) {
        if (was_active) emit state_changed();
        return;
    }
    // contact() depends on state_, so the old answer has to be read before the new state is copied
    // in. The geometry must be right before the key is built, as the column count is part of it.
    const bool contact_before = contact();
    state_ = *state;
    if (contact() != contact_before) {
        const int density = view_->preferences().density();
        geometry_ = grid_geometry(available_px_, contact(), density);
        emit geometry_changed();
    }

    library_ = view_->library().library();
    const std::string expanded_before =
        std::exchange(expanded_, view_->navigator().expanded_album().toStdString());
    Key key{state_.sort,      state_.descending, state_.query_filters(), state_.group,
            state_.view_mode, geometry_.columns, library_.get()};
    // With the same key and no stale mark, sections_ still holds, and only the panel can have
    // moved. Neither state_changed nor result_changed is sent on this path; AlbumTableModel
    // listens to the navigator's overlays itself.
    if (key_ && *key_ == key && !stale_) {
        splice_expanded(grid_rows(sections_, static_cast<std::size_t>(geometry_.columns),
                                  state_.group != BrowseGroup::None, expanded_position()));
        // The request to scroll goes out only when another album has been opened, not at each
        // refresh while the same one stays open. It comes after the splice, so the row number fits
        // the list the view now has.
        if (!expanded_.empty() && expanded_ != expanded_before) {
            const auto panel = std::ranges::find(rows_, GridRow::Kind::Expanded, &GridRow::kind);
            if (panel != rows_.end()) emit reveal_requested(static_cast<int>(panel - rows_.begin()));
        }
        return;
    }

    // Only a new order, new filters or a new shape start the list from the top; a new result of the
    // same query keeps it.
    const bool same_list = key_ && key_->sort == key.sort && key_->descending == key.descending &&
                           key_->filters == key.filters && key_->group == key.group &&
                           key_->view_mode == key.view_mode && key_->columns == key.columns;
    key_ = key;
    stale_ = false;
    const LoadedLibrary& loaded = *library_;
    // Without album keys the query can't run, and the page gets no sections, hence no rows and a
    // total of 0.
    sections_ = loaded.album_keys ? browse_albums(loaded.library, *loaded.album_keys, key.filters,
                                                  state_.sort, state_.descending, state_.group)
                                  : std::vector<BrowseSection>{};
    total_ = 0;
    for (const BrowseSection& section : sections_) total_ += section.albums.size();
    title_ =
        loaded.shelves ? qt(scope_title(state_, loaded.library, *loaded.shelves)) : QStringLiteral("Albums");

    auto rows = grid_rows(sections_, static_cast<std::size_t>(geometry_.columns),
                          state_.group != BrowseGroup::None, expanded_position());
    if (same_list && rows == rows_) {
        if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    } else {
        finish_pending_rows(*this);
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        // The counter moves for a new list only. A reset forced by other rows of the same query
        // leaves it alone, which lets a listener tell the two apart.
        if (!same_list) ++list_generation_;
    }
    emit state_changed();
    emit result_changed();
}

// Relies on both lists being equal apart from their panels, which holds because refresh() calls it
// only while sections and columns are unchanged. The tiles are never removed, so the view can keep
// them and its place.
void BrowseModel::splice_expanded(std::vector<GridRow> rows) {
    if (rows == rows_) {
        refresh_cards();
        return;
    }
    // The rows differ only by panels: take the old ones out from the back, put the new ones in.
    finish_pending_rows(*this);
    // Going backwards keeps the numbers of the rows still to be checked valid after each removal.
    for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
        if (rows_[static_cast<std::size_t>(i)].kind != GridRow::Kind::Expanded) continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    // Going forwards, all rows before i are already in their final place, so i is the right row to
    // insert at. From tiles, tiles, panel, tiles to tiles, panel, tiles, tiles, row 2 is removed
    // and row 1 is inserted.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != GridRow::Kind::Expanded) continue;
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows[i]);
        endInsertRows();
    }
    // The cards carry an expanded flag of their own, so they are read again even though their rows
    // did not move.
    refresh_cards();
}

// Stores the playing album and the play state before it signals, because cards_of() reads these
// two members when the view asks for the cards again.
void BrowseModel::refresh_cards() {
    if (!view_) return;
    const auto playing_item = view_->playback().playing_item();
    current_album_ = playing_item ? playing_item->album_id : std::string();
    playing_ = view_->playback_clock().state() == static_cast<int>(PlaybackState::Playing);
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {Cards});
}

void BrowseModel::refresh_cover(const QString& cover_id) {
    if (!library_) return;
    const auto album = library_->library.album_index(cover_id.toStdString());
    if (!album) return;
    // Only the row that shows the album asks again for its cover; the others are as they were.
    for (std::size_t at = 0; at < rows_.size(); ++at) {
        const GridRow& row = rows_[at];
        if (row.kind != GridRow::Kind::Tiles) continue;
        // The row's range counts within its section, so the search covers just the tiles of this
        // row. The loop goes on after a hit, as the album may stand in another section too.
        const auto shown = std::span(sections_[row.section].albums).subspan(row.start, row.end - row.start);
        if (std::ranges::find(shown, *album) == shown.end()) continue;
        const QModelIndex changed = index(static_cast<int>(at));
        emit dataChanged(changed, changed, {Cards});
    }
}

// The state of the library comes first, since an empty or missing library explains more than any
// filter. A scope gets its own text only while no filter is set; scopes without one fall through
// to the last line.
EmptyTexts browse_empty_texts(const BrowseState& state, const LibraryStanding& standing) {
    if (auto library = empty_library_texts(standing)) return *std::move(library);
    using Kind = BrowseScope::Kind;
    if (state.filters.empty()) {
        switch (state.scope.kind) {
            case Kind::RecentlyPlayed: return {"Nothing played yet", "Albums you play will appear here."};
            case Kind::Favourites: return {"No favourite albums", "Favourite an album to keep it here."};
            case Kind::Unplayed:
                return {"Every release has been played", "Albums you haven't heard appear here."};
            case Kind::All: return {"No releases", "This library holds no releases."};
            default: break;
        }
    }
    return {"No releases match these filters", "Try removing a filter."};
}

QString BrowseModel::empty_title() const {
    return view_ ? qt(browse_empty_texts(state_, library_standing(*view_)).title) : QString();
}

QString BrowseModel::empty_text() const {
    return view_ ? qt(browse_empty_texts(state_, library_standing(*view_)).text) : QString();
}

QString BrowseModel::count_text() const {
    return qt(fmt::format("{} {}", total_, total_ == 1 ? "release" : "releases"));
}

QString BrowseModel::sort_label() const {
    if (shuffled()) return QStringLiteral("Shuffle");
    const auto found =
        std::ranges::find_if(sort_menu, [&](const auto& row) { return row.first == state_.sort.kind; });
    return found != sort_menu.end() ? QString::fromLatin1(found->second) : QString();
}

// A filter stores a folded key, and the shelves give the name to show for it. Where the shelves
// are missing or don't know the key, the key itself is shown. An artist is looked up in the
// library first and in the shelves second. A decade needs no lookup: 1970 becomes "decade: 1970s".
std::string browse_chip_text(const BrowseFilter& filter, const Library* library, const ShelfSet* shelves) {
    const auto name_in = [&](const auto& entries, std::string_view key) -> std::string {
        if (shelves == nullptr) return std::string(key);
        const auto found = std::ranges::find_if(entries, [&](const auto& entry) { return entry.key == key; });
        return found != entries.end() ? found->name : std::string(key);
    };
    using Kind = BrowseFilter::Kind;
    switch (filter.kind) {
        case Kind::Label:
            return fmt::format("label: {}",
                               shelves ? name_in(shelves->label_groups, filter.key) : filter.key);
        case Kind::ArtistScope: {
            auto name = library ? library->artist_name(filter.key) : std::nullopt;
            return fmt::format("artist: {}", name      ? *name
                                             : shelves ? name_in(shelves->artists, filter.key)
                                                       : filter.key);
        }
        case Kind::Genre:
            return fmt::format("genre: {}",
                               shelves ? name_in(shelves->genre_groups, filter.key) : filter.key);
        case Kind::Decade: return fmt::format("decade: {}s", filter.decade);
        case Kind::ReleaseType:
            return fmt::format(
                "type: {}",
                release_type_name(shelves ? name_in(shelves->release_type_groups, filter.key) : filter.key));
        case Kind::Starred: return "favourites";
        case Kind::Unplayed: return "unplayed";
        case Kind::Played: return "played";
        case Kind::NoLabel: return "no label";
    }
    return {};
}

QStringList BrowseModel::chips() const {
    QStringList texts;
    const Library* library = library_ ? &library_->library : nullptr;
    const ShelfSet* shelves = library_ ? library_->shelves.get() : nullptr;
    for (const BrowseFilter& chip : state_.filters) texts << qt(browse_chip_text(chip, library, shelves));
    return texts;
}

// Moves the keyboard focus over tiles only. Take a heading, a row of 3 tiles, a panel and a row of
// 2 tiles as rows 0 to 3. From row 1, column 2, a step down skips the panel and lands on row 3,
// column 1, the nearest column there; a step right lands on row 3, column 0; a step left from
// there returns to row 1, column 2. At either end the focus stays where it is.
GridPlace grid_key_step(const std::vector<GridRow>& rows, GridPlace from, int row_step, int column_step) {
    const int count = static_cast<int>(rows.size());
    const auto tiles_in = [&](int row) {
        if (row < 0 || row >= count || rows[row].kind != GridRow::Kind::Tiles) return 0;
        return static_cast<int>(rows[row].end - rows[row].start);
    };
    // The next row of tiles from `row` on, in the step's direction.
    const auto tile_row = [&](int row, int step) {
        for (; row >= 0 && row < count; row += step) {
            if (tiles_in(row) > 0) return row;
        }
        return -1;
    };
    // A start that is no row of tiles, such as a row of -1 or one that has become a panel, leads
    // to the first tile, whatever the direction.
    if (tiles_in(from.row) == 0) {
        const int first = tile_row(0, 1);
        return first < 0 ? GridPlace{} : GridPlace{first, 0};
    }
    from.column = std::clamp(from.column, 0, tiles_in(from.row) - 1);
    if (row_step != 0) {
        const int row = tile_row(from.row + row_step, row_step);
        if (row < 0) return from;
        return {row, std::min(from.column, tiles_in(row) - 1)};
    }
    const int column = from.column + column_step;
    if (column >= 0 && column < tiles_in(from.row)) return {from.row, column};
    // The column step also sets the direction of the search for the next row, so it is meant to be
    // -1 or 1; a larger one would jump over rows.
    const int row = tile_row(from.row + column_step, column_step);
    if (row < 0) return from;
    return {row, column_step < 0 ? tiles_in(row) - 1 : 0};
}

QPoint BrowseModel::key_step(int row, int column, int row_step, int column_step) const {
    const GridPlace to = grid_key_step(rows_, {row, column}, row_step, column_step);
    // A QPoint takes x before y, so the column goes first here, unlike in GridPlace.
    return {to.column, to.row};
}

QString BrowseModel::album_at(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !library_) return {};
    const GridRow& at = rows_[static_cast<std::size_t>(row)];
    if (at.kind != GridRow::Kind::Tiles || at.section >= sections_.size() || column < 0) return {};
    const std::size_t position = at.start + static_cast<std::size_t>(column);
    const AlbumIndices& albums = sections_[at.section].albums;
    // The last row of a section may be shorter than the grid is wide. If it holds only position 6,
    // column 1 leads to position 7, which is its end, and the empty string says that no album lies
    // there.
    if (position >= at.end || position >= albums.size()) return {};
    return qt(library_->library.albums[albums[position]].id);
}

int BrowseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Builds all cards of a row at once from the current library, preferences and play state, and
// stores none of it. That is why a change to one card is announced for the Cards role of its whole
// row.
QVariantList BrowseModel::cards_of(const GridRow& row) const {
    QVariantList cards;
    if (!library_ || row.section >= sections_.size()) return cards;
    const Library& library = library_->library;
    const bool show_catno = view_->preferences().prefs().show_catno;
    const std::string scope_label =
        state_.scope.kind == BrowseScope::Kind::Label ? state_.scope.key : std::string();
    const AlbumIndices& albums = sections_[row.section].albums;
    for (std::size_t i = row.start; i < row.end && i < albums.size(); ++i) {
        const Album& album = library.albums[albums[i]];
        QStringList artists;
        for (const ArtistLink& link : album_artist_links(library, album)) artists << qt(link.name);
        const TileMeta meta = tile_meta(album, scope_label, show_catno);
        // An empty current_album_ stands for nothing playing, so it is ruled out before the ids
        // are compared.
        const bool current = !current_album_.empty() && album.id == current_album_;
        cards << QVariantMap{
            {"id", qt(album.id)},
            {"name", qt(album.name)},
            {"artists", artists},
            {"meta", qt(meta.text)},
            {"label", qt(meta.label)},
            {"cover", view_->covers().cover_path(qt(album.id), 300)},
            {"expanded", album.id == expanded_},
            {"current", current},
            {"playing", current && playing_},
            {"kept", view_->offline().album_kept(qt(album.id))},
        };
    }
    return cards;
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const auto at = static_cast<std::size_t>(index.row());
    const GridRow& row = rows_[at];
    switch (role) {
        case Kind: return static_cast<int>(row.kind);
        case SectionTitle:
            return row.section < sections_.size() ? qt(sections_[row.section].title) : QString();
        case SectionCount:
            return row.section < sections_.size() ? static_cast<int>(sections_[row.section].albums.size())
                                                  : 0;
        case Cards: return row.kind == GridRow::Kind::Tiles ? cards_of(row) : QVariantList();
        case AlbumId:
            return row.kind == GridRow::Kind::Expanded && library_
                       ? qt(library_->library.albums[row.album].id)
                       : QString();
        case Notched:
        case NotchX: {
            // The notch points at the card above, when the row above holds it.
            std::optional<double> x;
            // The x is the middle of the card, counted from the left edge of the first. For the
            // third card, with cards of 176 and gaps of 22, that is 88 + 198 * 2 = 484. Notched
            // tells whether there is such a card at all, since NotchX alone gives 0 when there is
            // none.
            if (row.kind == GridRow::Kind::Expanded && at > 0 && rows_[at - 1].kind == GridRow::Kind::Tiles) {
                const GridRow& above = rows_[at - 1];
                const AlbumIndices& albums = sections_[above.section].albums;
                for (std::size_t i = above.start; i < above.end; ++i)
                    if (albums[i] == row.album)
                        x = geometry_.card_px * 0.5 +
                            (geometry_.card_px + geometry_.gap_px) * static_cast<double>(i - above.start);
            }
            if (role == Notched) return x.has_value();
            return x.value_or(0);
        }
        default: return {};
    }
}

QHash<int, QByteArray> BrowseModel::roleNames() const {
    return {{Kind, "kind"},      {SectionTitle, "section_title"}, {SectionCount, "section_count"},
            {Cards, "cards"},    {AlbumId, "album_id"},           {NotchX, "notch_x"},
            {Notched, "notched"}};
}

QVariantList BrowseModel::sort_options() const {
    QVariantList options;
    // While the order is shuffled no entry is checked, even though state_.sort still names a kind.
    for (const auto& [kind, label] : sort_menu)
        options << QVariantMap{{"key", static_cast<int>(kind)},
                               {"label", QString::fromLatin1(label)},
                               {"checked", !shuffled() && state_.sort.kind == kind}};
    return options;
}

QVariantMap BrowseModel::filter_options() const {
    // The four sections, each a submenu, even an empty one.
    QVariantList types;
    QVariantList decades;
    QVariantList genres;
    QVariantList labels;
    // Each row has the same four fields, whatever its kind: a decade travels as a number with an
    // empty key, and the others as a key with a decade of 0.
    const auto row = [](const std::string& label, BrowseFilter::Kind kind, const std::string& key,
                        int decade) {
        return QVariantMap{
            {"label", qt(label)}, {"kind", static_cast<int>(kind)}, {"key", qt(key)}, {"decade", decade}};
    };
    if (library_ && library_->shelves) {
        const ShelfSet& shelves = *library_->shelves;
        for (const ShelfGroup& group : shelves.release_type_groups)
            types << row(release_type_name(group.name), BrowseFilter::Kind::ReleaseType, group.key, 0);
        for (const ShelfGroup& group : shelves.decade_groups) {
            // The decade filter works with a number, so a group whose key doesn't parse as a year
            // is left out of the menu.
            if (const auto year = parse_year_facet(group.key))
                decades << row(group.name, BrowseFilter::Kind::Decade, {}, *year);
        }
        for (const ShelfGroup& group : shelves.genre_groups)
            genres << row(group.name, BrowseFilter::Kind::Genre, group.key, 0);
        for (const LabelGroup& group : shelves.label_groups) {
            // The group with an empty key has no label to filter by, so it becomes the NoLabel
            // filter instead of a Label filter with an empty key.
            labels << (group.key.empty() ? row(group.name, BrowseFilter::Kind::NoLabel, {}, 0)
                                         : row(group.name, BrowseFilter::Kind::Label, group.key, 0));
        }
    }
    const auto section = [](const char* title, QVariantList rows) {
        return QVariantMap{{"title", QString::fromLatin1(title)}, {"rows", std::move(rows)}};
    };
    return {{"sections",
             QVariantList{section("Release type", std::move(types)), section("Decade", std::move(decades)),
                          section("Genre", std::move(genres)), section("Label", std::move(labels))}},
            {"flags", QVariantList{row("Favourites", BrowseFilter::Kind::Starred, {}, 0),
                                   row("Unplayed", BrowseFilter::Kind::Unplayed, {}, 0)}}};
}

// The check is made when the number is asked for, so nothing has to be signalled when shelves
// change. The number goes up once per change of shelves, and a menu built for an equal number is
// still current.
quint64 BrowseModel::filter_generation() {
    const std::shared_ptr<const ShelfSet> none;
    const std::shared_ptr<const ShelfSet>& shelves = library_ ? library_->shelves : none;
    // By owner, so that shelves made where gone ones lay are never taken for them.
    const bool same = !filter_shelves_.owner_before(shelves) && !shelves.owner_before(filter_shelves_);
    if (!same) {
        filter_shelves_ = shelves;
        ++filter_generation_;
    }
    return filter_generation_;
}

std::optional<int> parse_year_facet(std::string_view key) {
    // One leading "+" is allowed, nothing else before the digits.
    if (key.starts_with('+')) key.remove_prefix(1);
    // std::from_chars accepts a minus sign but no plus, so the one allowed plus is taken off above
    // and any further sign is refused here. "1970" and "+1970" both give 1970, while "++1970" and
    // "-5" give nothing.
    if (key.empty() || key.front() == '+' || key.front() == '-') return std::nullopt;
    int year = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), year);
    // The end is compared as well, because parsing stops without an error at the first character
    // that is no digit: "1970s" would otherwise pass as 1970. The largest year accepted is 65535.
    if (error != std::errc{} || end != key.data() + key.size() || year < 0 || year > 0xffff)
        return std::nullopt;
    return year;
}

void BrowseModel::click_album(const QString& album_id) {
    if (!view_ || album_id.isEmpty()) return;
    Navigator& navigator = view_->navigator();
    // The album that is already open goes to its own page, so a second click on the same album
    // leads on rather than closing it.
    if (navigator.expanded_album() == album_id) {
        navigator.open_album(album_id);
        return;
    }
    const std::string id = album_id.toStdString();
    // The error of an earlier load is cleared before the tracks are asked for, and the album is
    // opened last, so that the panel or lines laid out for it find the load already requested.
    view_->library().clear_album_load_error(id);
    view_->library().ensure_album_tracks(id);
    navigator.set_expanded_album(album_id);
}

void BrowseModel::play_album(const QString& album_id) {
    if (!view_) return;
    // For the album that is playing now the button pauses or resumes, since starting it again
    // would lose the place. Any other album starts from the beginning, unshuffled.
    if (!current_album_.empty() && album_id.toStdString() == current_album_) {
        view_->playback().toggle_play_pause();
        return;
    }
    view_->playback().play_album(album_id.toStdString(), 0, false);
}

void BrowseModel::open_label(const QString& label) {
    if (view_ && !label.isEmpty()) view_->navigator().navigate(label_page(label.toStdString()));
}

void BrowseModel::open_artist(const QString& album_id, int index) {
    if (!view_ || !library_ || index < 0) return;
    const Album* album = library_->library.album_by_id(album_id.toStdString());
    if (!album) return;
    // The index counts the same links, in the same order, as the artists that cards_of() lists, so
    // the name clicked and the page opened agree. A negative index is refused above, before the
    // cast could turn it into a huge one.
    auto links = album_artist_links(library_->library, *album);
    if (std::cmp_less(index, links.size()))
        view_->navigator().navigate(links[static_cast<std::size_t>(index)].target);
}

}  // namespace vantor::ui
