/*
 * Turns the playlist summaries into list rows and carries out the actions of a row and of its
 * menu. The filter, order and seed live in the view's playlists object: a setter copies the stored
 * choice, changes it, writes it back, and then has the rows made again from it. A change of the
 * summaries or the connection takes the same path, while new tracks or covers only repaint the
 * covers. Row actions index the current rows, but menu actions work on the copy taken when the
 * menu was opened, so opening must come first.
 */
#include "ui/playlists/playlists_index_model.hpp"

#include "app/qt_text.hpp"
#include "base/text.hpp"
#include "player/queue/play_queue.hpp"
#include "ui/kit/pending_rows.hpp"
#include "ui/offline/offline_texts.hpp"

namespace vantor::ui {

namespace {

// Goes to both `menu_label` and `toggle_pin`, so a menu's caption and its action speak of the same
// pin.
constexpr int playlist_pin = 2;

}  // namespace

PlaylistsIndexModel::PlaylistsIndexModel(QObject* parent) : QAbstractListModel(parent) {}

// The early return keeps the signals of one view from being connected twice. `view_changed` goes
// out before the rebuild, so its listeners still find the old rows.
void PlaylistsIndexModel::set_view(VantorView* view) {
    if (view_ == view) return;
    view_ = view;
    if (view_ != nullptr) {
        connect(&view_->playlists(), &Playlists::summaries_changed, this, &PlaylistsIndexModel::rebuild);
        // Signing in or out changes what the empty index says.
        connect(&view_->session(), &Session::connection_changed, this, &PlaylistsIndexModel::rebuild);
        // A list loaded later, or a cover that arrived, changes the tiles alone.
        const auto tiles = [this] {
            // The check is needed because an empty list would ask for the index of row -1. Naming
            // `Covers` alone spares the views a new read of names and counts.
            if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1), {Covers});
        };
        connect(&view_->playlists(), &Playlists::tracks_changed, this, tiles);
        connect(&view_->covers(), &vantor::Covers::cover_ready, this, tiles);
    }
    emit view_changed();
    rebuild();
}

QString PlaylistsIndexModel::filter() const {
    return view_ != nullptr ? qt(view_->playlists().index_choice().filter) : QString();
}

// Only the filter of the stored choice is replaced, so a shuffled index keeps its seed while the
// user types. `order_changed` is the notify signal of `filter` as well as of `order`.
void PlaylistsIndexModel::set_filter(const QString& filter) {
    if (view_ == nullptr || filter == this->filter()) return;
    Playlists::IndexChoice choice = view_->playlists().index_choice();
    choice.filter = filter.toStdString();
    view_->playlists().set_index_choice(std::move(choice));
    emit order_changed();
    rebuild();
}

int PlaylistsIndexModel::order() const {
    return view_ != nullptr ? view_->playlists().index_choice().order : 0;
}

// An unchanged order is not turned away, since pressing Shuffle again must deal anew. The range is
// checked before the cast to eight bits, where 256 would become 0 and pass for a real order.
void PlaylistsIndexModel::choose_order(int order) {
    if (view_ == nullptr || order < 0 || order > static_cast<int>(PlaylistOrder::Shuffle)) return;
    Playlists::IndexChoice choice = view_->playlists().index_choice();
    choice.order = static_cast<std::uint8_t>(order);
    // Shuffle takes a fresh seed from the clock; the other orders store 0. With the seed stored,
    // later rebuilds pass the same one until the next press.
    choice.seed =
        order == static_cast<int>(PlaylistOrder::Shuffle) ? shuffle_seed(view_->clock().unix_ns()) : 0;
    view_->playlists().set_index_choice(std::move(choice));
    emit order_changed();
    rebuild();
}

void PlaylistsIndexModel::rebuild() {
    if (view_ == nullptr) return;
    const Playlists::IndexChoice& choice = view_->playlists().index_choice();
    // Made in full before the reset begins, so that only a move happens while the model is in
    // between.
    std::vector<PlaylistSummary> rows =
        playlist_index_rows(view_->playlists().index_source(), choice.filter,
                            static_cast<PlaylistOrder>(choice.order), choice.seed);
    // Must run before `beginResetModel`, while `rows_` still holds what the views know.
    finish_pending_rows(*this);
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    // Sent even when the rows come out the same, because the empty state's texts and its button
    // share this signal and also depend on the filter and the sign-in.
    emit rows_changed();
}

// A filter of nothing but blanks counts as none, so "  " still gives "No playlists yet".
QString PlaylistsIndexModel::empty_title() const {
    return trim(filter().toStdString()).empty() ? "No playlists yet" : "No matching playlists";
}

// Being signed out is tested first, so the filter makes no difference to this text until there is
// a session.
QString PlaylistsIndexModel::empty_message() const {
    if (view_ == nullptr || !view_->playlists().signed_in()) return "Connecting to Navidrome…";
    return trim(filter().toStdString()).empty() ? "Create a playlist or add tracks from any album."
                                                : "No playlists match your filter";
}

bool PlaylistsIndexModel::offers_create() const {
    return view_ != nullptr && view_->playlists().signed_in() && trim(filter().toStdString()).empty();
}

int PlaylistsIndexModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PlaylistsIndexModel::data(const QModelIndex& index, int role) const {
    if (view_ == nullptr || index.row() < 0 || index.row() >= count()) return {};
    const PlaylistSummary& summary = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case PlaylistId: return qt(summary.id);
        case Name: return qt(summary.name);
        case Meta: return qt(playlist_meta_text(summary.songCount, summary.duration));
        // The paths are asked for at each read and not stored in the row, which is why a
        // `dataChanged` is enough when a cover arrives.
        case Covers: {
            QStringList paths;
            for (const Path& path : view_->playlists().cover_paths(summary.id, summary.coverArt))
                paths.push_back(QString::fromStdString(path.string()));
            return paths;
        }
        default: return {};
    }
}

QHash<int, QByteArray> PlaylistsIndexModel::roleNames() const {
    return {{PlaylistId, "playlist_id"}, {Name, "name"}, {Meta, "meta"}, {Covers, "covers"}};
}

void PlaylistsIndexModel::open_row(int row) {
    if (view_ == nullptr || row < 0 || row >= count()) return;
    view_->navigator().navigate(PlaylistPage{rows_[static_cast<std::size_t>(row)].id});
}

void PlaylistsIndexModel::play_row(int row) {
    if (view_ == nullptr || row < 0 || row >= count()) return;
    view_->playlists().play_playlist(rows_[static_cast<std::size_t>(row)].id, false, PlaylistPlay::Play);
}

// The former copy is dropped before the row is checked, so a row out of range leaves no menu for
// `menu_action` to act on.
QVariantMap PlaylistsIndexModel::open_menu(int row) {
    menu_.reset();
    if (view_ == nullptr || row < 0 || row >= count()) return {};
    // A copy, because a rebuild may replace or reorder `rows_` while the menu is open.
    menu_ = rows_[static_cast<std::size_t>(row)];
    return {
        {QStringLiteral("keep"), qt(keep_menu_label(view_->playlists().kept(menu_->id)))},
        {QStringLiteral("pin"), view_->pins().menu_label(playlist_pin, qt(menu_->id))},
        {QStringLiteral("editable"), !menu_->readonly},
    };
}

// Play, keep and pin entries are tested before the readonly check and so work on any playlist;
// rename and delete come after it. An unknown action falls through and does nothing.
void PlaylistsIndexModel::menu_action(const QString& action) {
    if (view_ == nullptr || !menu_) return;
    const PlaylistSummary summary = *menu_;
    Playlists& playlists = view_->playlists();
    const QString id = qt(summary.id);
    if (action == u"play") return playlists.play_playlist(summary.id, false, PlaylistPlay::Play);
    if (action == u"shuffle") return playlists.play_playlist(summary.id, true, PlaylistPlay::Play);
    if (action == u"next") return playlists.play_playlist(summary.id, false, PlaylistPlay::Next);
    if (action == u"queue") return playlists.play_playlist(summary.id, false, PlaylistPlay::Queue);
    if (action == u"keep") return playlists.request_keep_offline(id);
    if (action == u"pin") return view_->pins().toggle_pin(playlist_pin, id);
    // Another user's playlist, or a smart one, is not ours to change.
    if (summary.readonly) return;
    if (action == u"rename") return view_->playlist_dialog().open_rename_playlist(id, qt(summary.name));
    if (action == u"delete") {
        view_->playlist_dialog().open_delete_playlist(id, qt(summary.name),
                                                      static_cast<int>(summary.songCount));
    }
}

}  // namespace vantor::ui
