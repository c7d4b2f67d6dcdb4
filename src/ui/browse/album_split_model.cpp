/*
 * Flattens the sections of a browse result into one list of albums and keeps one row selected.
 * Rows are positions into a library, so `rebuild` replaces the positions and the library together.
 * A click does not set the selection itself: it hands the album to the navigator, and `rebuild`,
 * connected to the navigator's `overlays_changed`, reads it back and finds the row. Preference,
 * playback and cover signals refresh single roles of the rows that stand.
 */
#include "ui/browse/album_split_model.hpp"

#include "app/qt_text.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/pending_rows.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::ui {

AlbumSplitModel::AlbumSplitModel(QObject* parent) : QAbstractListModel(parent) {}

void AlbumSplitModel::set_browse(BrowseModel* browse) {
    if (browse == browse_) return;
    // Without this the former browse model would go on triggering rebuilds here. If it was
    // destroyed, the QPointer is null and Qt has already dropped its connections.
    if (browse_) disconnect(browse_, nullptr, this, nullptr);
    browse_ = browse;
    if (browse_) {
        connect(browse_, &BrowseModel::result_changed, this, &AlbumSplitModel::rebuild);
        connect(browse_, &BrowseModel::view_changed, this, &AlbumSplitModel::attach_view);
    }
    // Called directly, since the connections above report only later changes and the new model may
    // already have a view and a result.
    attach_view();
}

void AlbumSplitModel::attach_view() {
    // The connections start at several objects of the view, so their handles are kept and cut one
    // by one. This also runs when the view is the same as before; leaving the old connections
    // would make each signal arrive twice.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    view_ = browse_ ? browse_->view() : nullptr;
    if (view_) {
        connections_ = {
            connect(&view_->navigator(), &Navigator::overlays_changed, this, &AlbumSplitModel::rebuild),
            connect(&view_->preferences(), &Preferences::prefs_changed, this,
                    [this] {
                        // `row_height` is notified through `browse_changed` too, so a new density
                        // reaches QML this way. `Meta` is refreshed because a preference decides
                        // whether it holds the catalogue number.
                        emit browse_changed();
                        refresh_rows({Meta});
                    }),
            connect(&view_->playback(), &Playback::now_playing_changed, this,
                    [this] { refresh_rows({Current}); }),
            connect(&view_->covers(), &Covers::cover_ready, this, &AlbumSplitModel::refresh_cover),
        };
    }
    emit browse_changed();
    rebuild();
}

int AlbumSplitModel::row_height() const {
    return view_ && view_->preferences().density() == 2 ? 52 : 46;
}

QString AlbumSplitModel::selected_id() const {
    // The bounds check also covers an empty list, where `selected_` is still 0.
    return library_ && selected_ < albums_.size() ? qt(library_->library.albums[albums_[selected_]].id)
                                                  : QString();
}

void AlbumSplitModel::rebuild() {
    if (!browse_ || !view_) return;
    // Both are read before the reset, as `selected_id` looks through `albums_` and `library_`,
    // which are replaced below.
    const std::size_t before = selected_;
    const QString before_id = selected_id();
    std::vector<AlbumIndex> albums;
    for (const BrowseSection& section : browse_->sections())
        albums.insert(albums.end(), section.albums.begin(), section.albums.end());
    const auto library = browse_->result_library();
    // The library is compared too, because equal positions in another library can mean other
    // albums. When both are unchanged, as when only the expanded album differs, the rows stand and
    // no reset is sent.
    if (albums != albums_ || library != library_) {
        finish_pending_rows(*this);
        beginResetModel();
        albums_ = std::move(albums);
        library_ = library;
        endResetModel();
    }
    // Row 0 is the fallback: if row 7 was selected and no album is expanded now, the selection
    // returns to the first row. An album listed in two sections is selected at its first place.
    selected_ = 0;
    const std::string wanted = view_->navigator().expanded_album().toStdString();
    if (!wanted.empty() && library_) {
        const auto found = std::ranges::find_if(
            albums_, [&](AlbumIndex album) { return library_->library.albums[album].id == wanted; });
        if (found != albums_.end()) selected_ = static_cast<std::size_t>(found - albums_.begin());
    }
    // After a reset the old row may lie past the end: with 9 selected before and 4 albums now,
    // there is no such row to report.
    if (selected_ != before && before < albums_.size())
        emit dataChanged(index(static_cast<int>(before)), index(static_cast<int>(before)), {Selected});
    if (selected_ < albums_.size())
        emit dataChanged(index(static_cast<int>(selected_)), index(static_cast<int>(selected_)), {Selected});
    // Compared by id, not by row: an album that merely moved sends no signal, while a new album at
    // the same row does.
    if (selected_id() != before_id) emit selection_changed();
}

void AlbumSplitModel::refresh_rows(const QList<int>& roles) {
    // An empty list has no first row, and its last would be -1, so nothing is sent.
    if (!albums_.empty()) emit dataChanged(index(0), index(static_cast<int>(albums_.size()) - 1), roles);
}

void AlbumSplitModel::refresh_cover(const QString& cover_id) {
    const auto album = library_ ? library_->library.album_index(cover_id.toStdString()) : std::nullopt;
    if (!album) return;
    // The loop goes on after a match, so an album listed in several sections gets its new cover in
    // each row.
    for (std::size_t at = 0; at < albums_.size(); ++at) {
        if (albums_[at] != *album) continue;
        const QModelIndex changed = index(static_cast<int>(at));
        emit dataChanged(changed, changed, {Cover});
    }
}

int AlbumSplitModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(albums_.size());
}

QVariant AlbumSplitModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(albums_.size()) || !view_) return {};
    const Album& album = library_->library.albums[albums_[static_cast<std::size_t>(index.row())]];
    switch (role) {
        case AlbumId: return qt(album.id);
        case Name: return qt(album.name);
        case Artists: {
            QStringList names;
            for (const ArtistLink& link : album_artist_links(library_->library, album))
                names << qt(link.name);
            return names;
        }
        case Meta: {
            std::vector<std::string> parts;
            if (view_->preferences().prefs().show_catno && album.catalog_num)
                parts.emplace_back(*album.catalog_num);
            if (auto date = album.display_date()) parts.push_back(std::move(*date));
            std::string meta;
            // The separator goes before every part, the first included: number "AB 1" and date
            // "1999" give " · AB 1 · 1999", and an album with neither gives an empty text.
            for (const std::string& part : parts) meta += " · " + part;
            return qt(meta);
        }
        case Cover: return view_->covers().cover_path(qt(album.id), 300);
        // `std::cmp_equal` compares the signed row with the unsigned `selected_` without
        // converting either one's sign.
        case Selected: return std::cmp_equal(index.row(), selected_);
        case Current: {
            const auto playing = view_->playback().playing_item();
            return playing && playing->album_id == album.id;
        }
        default: return {};
    }
}

QHash<int, QByteArray> AlbumSplitModel::roleNames() const {
    return {{AlbumId, "album_id"}, {Name, "name"},         {Artists, "artists"}, {Meta, "meta"},
            {Cover, "cover"},      {Selected, "selected"}, {Current, "current"}};
}

void AlbumSplitModel::click(int row, int count) {
    if (!view_ || !library_ || row < 0 || std::cmp_greater_equal(row, albums_.size())) return;
    const std::string& id = library_->library.albums[albums_[static_cast<std::size_t>(row)]].id;
    // Opens the album's page and returns, leaving the expanded album and the track request to
    // single clicks.
    if (count >= 2) {
        view_->navigator().open_album(qt(id));
        return;
    }
    view_->library().clear_album_load_error(id);
    view_->navigator().set_expanded_album(qt(id));
    view_->library().ensure_album_tracks(id);
}

void AlbumSplitModel::open_artist(int row, int index) {
    // The row becomes an album id here, while `index` is passed on to the browse model as given.
    if (browse_ && library_ && row >= 0 && std::cmp_less(row, albums_.size()))
        browse_->open_artist(qt(library_->library.albums[albums_[static_cast<std::size_t>(row)]].id), index);
}

}  // namespace vantor::ui
