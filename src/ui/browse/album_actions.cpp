/*
 * Carries out the entries of an album menu by calling the view's playback, edits, playlists,
 * offline, notices and navigator objects. `open_menu` comes first: it stores a copy of the album
 * and the targets of its artist links, and returns the captions and states to show. `menu_action`
 * works from that stored state, so it does nothing unless the last open found its album.
 */
#include "album_actions.hpp"

#include "app/qt_text.hpp"
#include "library/fold_key.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/format.hpp"
#include "ui/offline/offline_texts.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include <fmt/format.h>

namespace vantor::ui {

AlbumActions::AlbumActions(QObject* parent) : QObject(parent) {}

void AlbumActions::set_view(VantorView* view) {
    if (view == view_) return;
    view_ = view;
    emit view_changed();
}

QVariantMap AlbumActions::open_menu(const QString& album_id) {
    // Cleared ahead of the early returns, so an open that fails leaves nothing of the previous
    // menu for `menu_action` to act on.
    album_.reset();
    artist_targets_.clear();
    if (!view_) return {};
    const auto library = view_->library().library();
    const Album* album = library->library.album_by_id(album_id.toStdString());
    if (!album) return {};
    album_ = *album;

    QStringList artists;
    for (ArtistLink& link : album_artist_links(library->library, *album)) {
        artists << qt(fmt::format("Go to {}", link.name));
        // Pushed in step with the captions, because the menu sends back only an index: the second
        // caption answers to value 1. The name is read before the target is moved out of the link.
        artist_targets_.push_back(std::move(link.target));
    }
    const QStringList playlists = view_->playlists().submenu_labels();
    return {
        {QStringLiteral("favourite"), view_->edits().album_starred(album->id)},
        {QStringLiteral("artists"), artists},
        {QStringLiteral("label"),
         album->labels.empty() ? QString() : qt(fmt::format("Go to {}", album->labels.front()))},
        {QStringLiteral("playlists"), playlists},
        {QStringLiteral("keep"), qt(keep_menu_label(view_->offline().album_kept(qt(album->id))))},
    };
}

void AlbumActions::menu_action(const QString& action, int value) {
    // The view is a QPointer and reads null once the view is destroyed, so an entry chosen after
    // that is ignored.
    if (!view_ || !album_) return;
    const Album& album = *album_;
    const QString id = qt(album.id);
    Playback& playback = view_->playback();
    if (action == u"play" || action == u"shuffle") {
        playback.play_album(album.id, 0, action == u"shuffle");
    } else if (action == u"similar") {
        playback.play_similar({}, album.id);
    } else if (action == u"play_next") {
        playback.queue_album_next(album.id);
    } else if (action == u"queue") {
        playback.queue_album(album.id);
    } else if (action == u"offline") {
        view_->offline().keep_album(id, qt(album.name));
    } else if (action == u"edit") {
        view_->tag_editor().open_for_album(id, qt(album.name));
    } else if (action == u"playlist") {
        view_->playlists().add_album_from_submenu(value, album.id, album.name);
    } else if (action == u"favourite") {
        view_->edits().toggle_album_favourite(id);
    } else if (action == u"open") {
        view_->navigator().open_album(id);
    } else if (action == u"artist") {
        // The sign check is needed as well: `std::cmp_less(-1, 2)` is true, and the cast would
        // turn -1 into a huge index. With two artists, 0 and 1 navigate and 2 does nothing.
        if (value >= 0 && std::cmp_less(value, artist_targets_.size()))
            view_->navigator().navigate(artist_targets_[static_cast<std::size_t>(value)]);
    } else if (action == u"label") {
        if (album.labels.empty()) return;
        BrowseState state;
        state.sort = {BrowseSortKey::Kind::CatNo};
        // Takes the same first label as the caption from `open_menu`, but scopes by its folded
        // key, not by the text shown.
        state.scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(album.labels.front()));
        state.view_mode = ViewMode::Table;
        view_->navigator().navigate(std::move(state));
    } else if (action == u"rate") {
        // A value outside 0 to 5 is dropped, so 6 leaves the rating as it was.
        if (value >= 0 && value <= 5) view_->edits().set_album_rating(id, value);
    } else if (action == u"copy") {
        QGuiApplication::clipboard()->setText(qt(format_album_info(album)));
        view_->notices().show_toast("Copied album info");
    }
}

}  // namespace vantor::ui
