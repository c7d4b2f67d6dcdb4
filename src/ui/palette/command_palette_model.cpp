/*
 * Keeps the palette's rows in step with the text, the library and the preferences while the
 * navigator reports the palette open, and drops them when it closes. Rows are filled in rebuild()
 * alone, which takes the library snapshot along with them because track rows hold positions in it.
 * Typing, moving and hovering also decide which scheme the appearance previews. Running a row
 * copies what it needs, closes the palette and then dispatches on the action the row carries.
 */
#include "ui/palette/command_palette_model.hpp"

#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "base/overloaded.hpp"
#include "offline/offline_lookups.hpp"
#include "ui/kit/pending_rows.hpp"
#include "ui/shell/actions.hpp"
#include "ui/theme/color_scheme.hpp"

#include <QColor>

#include <fmt/format.h>

namespace vantor::ui {

namespace {

// Used both to ask for a cover and to recognise its arrival; if the two sizes differed, rows would
// not be told that their cover is ready.
constexpr int cover_size_px = 300;

}  // namespace

CommandPaletteModel::CommandPaletteModel(QObject* parent) : QAbstractListModel(parent) {}

void CommandPaletteModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_ != nullptr) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_ != nullptr) {
        connect(&view_->library(), &LibraryStore::library_changed, this, [this] {
            if (view_->navigator().palette_open()) rebuild();
        });
        connect(&view_->preferences(), &Preferences::prefs_changed, this, [this] {
            if (view_->navigator().palette_open()) rebuild();
            // Outside the check for an open palette, since the saved scheme decides dark() whether
            // or not there are rows.
            emit dark_changed();
        });
        // A closed palette keeps no rows, nor the library they were found in; opening builds them.
        connect(&view_->navigator(), &Navigator::overlays_changed, this, [this] {
            // Overlay changes also come from things other than the palette, so work is done just
            // when something is still held. Both parts are tested because a text without matches
            // leaves a snapshot but no rows.
            if (!view_->navigator().palette_open() && (library_ != nullptr || !entries_.empty()))
                release_rows();
        });
        connect(&view_->appearance(), &Appearance::scheme_preview_changed, this,
                &CommandPaletteModel::dark_changed);
        // Only the rows that show the cover that arrived ask again for it.
        connect(&view_->covers(), &Covers::cover_ready, this, [this](const QString& cover_id, int size) {
            if (size != cover_size_px) return;
            const std::string id = cover_id.toStdString();
            // Goes through all rows, as an album and several of its tracks can show the same
            // cover.
            for (std::size_t at = 0; at < entries_.size(); ++at) {
                if (entries_[at].art_id != id) continue;
                const QModelIndex changed = index(static_cast<int>(at));
                emit dataChanged(changed, changed, {CoverPath});
            }
        });
    }
    if (view_ != nullptr && view_->navigator().palette_open()) {
        rebuild();
    } else {
        release_rows();
    }
    emit view_changed();
}

void CommandPaletteModel::release_rows() {
    // Comes before the early return, so the snapshot is let go even when the text matched nothing.
    library_.reset();
    if (entries_.empty()) return;
    finish_pending_rows(*this);
    beginResetModel();
    entries_.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back as well.
    entries_.shrink_to_fit();
    endResetModel();
    emit rows_changed();
    emit selected_changed();
}

void CommandPaletteModel::set_query(const QString& query) {
    if (query == query_) return;
    query_ = query;
    // Text and highlight are both set before rebuild(), which reads the one and announces the
    // other. The preview is refreshed last, because the first row may have become a theme or
    // ceased to be one.
    selected_ = 0;
    rebuild();
    emit query_changed();
    emit selected_changed();
    refresh_preview();
}

int CommandPaletteModel::selected() const {
    // Clamped on reading, not in the stored value: a stored 7 with 3 rows reads as 2, and reads as
    // 7 again once the list has grown back.
    return entries_.empty() ? 0 : static_cast<int>(std::min(selected_, entries_.size() - 1));
}

bool CommandPaletteModel::dark() const {
    if (view_ == nullptr) return true;
    const int preview = view_->appearance().scheme_preview();
    // A negative preview means that none is running, so the saved scheme decides.
    return is_dark(preview >= 0 ? static_cast<ColorScheme>(preview) : view_->preferences().prefs().scheme);
}

QString CommandPaletteModel::footer_hint() const {
    return platform_key_hint("↑↓ navigate · ↵ open · ⌘↵ play · ⌥↵ next / preview");
}

void CommandPaletteModel::rebuild() {
    std::vector<PaletteEntry> rows;
    if (view_ == nullptr) {
        library_.reset();
    } else {
        // The snapshot is shared and held for as long as the rows are, so their track positions
        // keep pointing into the library they were found in. It is dereferenced just below and
        // must not be null.
        library_ = view_->library().library();
        const LibraryStore& store = view_->library();
        rows = build_palette_entries(
            query_.toStdString(),
            PaletteSources{*library_, store.libraries(), store.selected_library(),
                           view_->preferences().prefs().custom_accent, view_->playlists().summaries()});
    }
    // The rows on screen take their new entries in place; only the difference in count comes or goes.
    const int before = count();
    // Going from 50 rows to 20 removes rows 20 to 49 and reports 0 to 19 as changed; going from 20
    // to 50 inserts 20 to 49 and again reports 0 to 19.
    const int after = static_cast<int>(rows.size());
    if (after < before) {
        finish_pending_rows(*this);
        beginRemoveRows({}, after, before - 1);
        // The count has to drop between the begin and end calls, as Qt's model contract asks, so
        // the old rows are cut here before the new ones replace them.
        entries_.resize(rows.size());
        endRemoveRows();
    }
    if (after > before) beginInsertRows({}, before, after - 1);
    // When the list grows, this assignment sits between beginInsertRows and endInsertRows and is
    // what raises the count; otherwise it just replaces contents.
    entries_ = std::move(rows);
    if (after > before) endInsertRows();
    if (std::min(before, after) > 0) emit dataChanged(index(0), index(std::min(before, after) - 1));
    emit rows_changed();
    // The clamped highlight can shift with the number of rows although selected_ was not touched.
    emit selected_changed();
}

int CommandPaletteModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant CommandPaletteModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const PaletteEntry& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Kind: return qt(entry.kind);
        case Title: return qt(entry.title);
        case Description: return qt(entry.description);
        case Hint: return entry.hint ? platform_key_hint(*entry.hint) : QString();
        case HasArt: return entry.art_id.has_value();
        case CoverPath:
            // Gives an empty string, not an invalid value, for rows without art.
            if (!entry.art_id || view_ == nullptr) return QString();
            return view_->covers().cover_path(qt(*entry.art_id), cover_size_px);
        case Swatch: {
            QVariantList colours;
            if (entry.swatch) {
                for (const Rgb rgb : *entry.swatch) colours.push_back(QColor::fromRgb(rgb));
            }
            return colours;
        }
        default: return {};
    }
}

QHash<int, QByteArray> CommandPaletteModel::roleNames() const {
    return {{Kind, "kind"},    {Title, "title"},          {Description, "description"},
            {Hint, "hint"},    {CoverPath, "cover_path"}, {HasArt, "has_art"},
            {Swatch, "swatch"}};
}

void CommandPaletteModel::reset() {
    query_.clear();
    selected_ = 0;
    // Also announces the rows and the highlight, which leaves just the text to signal.
    rebuild();
    emit query_changed();
}

void CommandPaletteModel::move(int delta) {
    if (entries_.empty()) return;
    const std::size_t last = entries_.size() - 1;
    // Starts from the row on screen, not from the stored one: with 7 stored and 3 rows, one step
    // up goes from 2 to 1.
    const std::size_t shown = std::min(selected_, last);
    // The index is unsigned, so stepping up from 0 has to be caught or it would wrap around. The
    // ends do not join: a step past either one stays there.
    selected_ = delta > 0 ? std::min(shown + 1, last) : (shown == 0 ? 0 : shown - 1);
    emit selected_changed();
    refresh_preview();
}

void CommandPaletteModel::key(int action) {
    // A key that arrives while the palette is closed does nothing.
    if (view_ == nullptr || !view_->navigator().palette_open()) return;
    switch (static_cast<Action>(action)) {
        case Action::PaletteUp: return move(-1);
        case Action::PaletteDown: return move(1);
        case Action::PaletteConfirm: return run(selected(), false, false);
        case Action::PalettePlay: return run(selected(), true, false);
        case Action::PaletteNext: return run(selected(), false, true);
        default: return;
    }
}

void CommandPaletteModel::preview_row(std::optional<std::size_t> row) {
    // Keeps a late hover from starting a preview after the palette has closed.
    if (view_ == nullptr || !view_->navigator().palette_open()) return;
    // Stays at -1 for no row, a row out of range or one that is not a theme; passing that on ends
    // an earlier preview.
    int scheme = -1;
    if (row && *row < entries_.size()) {
        if (const auto* theme = std::get_if<palette::Theme>(&entries_[*row].action)) {
            scheme = static_cast<int>(theme->scheme);
        }
    }
    view_->appearance().preview_scheme(scheme);
}

void CommandPaletteModel::refresh_preview() {
    preview_row(entries_.empty() ? std::nullopt
                                 : std::optional<std::size_t>(std::min(selected_, entries_.size() - 1)));
}

void CommandPaletteModel::hover(int row) {
    // Hovering leaves selected_ alone, so the preview can return to the highlighted row when the
    // pointer leaves.
    if (row < 0) return refresh_preview();
    preview_row(static_cast<std::size_t>(row));
}

void CommandPaletteModel::run(int row, bool play, bool next) {
    if (view_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
    // Copies: closing drops the rows and the library they were found in.
    const PaletteEntry entry = entries_[static_cast<std::size_t>(row)];
    const auto library = library_;
    view_->navigator().close_palette();
    Playback& playback = view_->playback();
    // `next` is looked at before `play`. An album is queued and a track previewed; a row that is
    // neither falls through to its own action, so this key acts like plain Enter on a command.
    if (next) {
        if (entry.album_id) return playback.queue_album_next(*entry.album_id);
        if (entry.track_index) {
            // The position is checked against the copied snapshot; one beyond its end does
            // nothing.
            if (*entry.track_index < library->tracks.tracks.size()) {
                playback.start_preview(
                    queue_item_from_entry(library->library, library->tracks.tracks[*entry.track_index]));
            }
            return;
        }
    } else if (play && entry.album_id) {
        return playback.play_album(*entry.album_id, 0, false);
    }
    // Also reached with `play` on a track, whose own action plays it.
    run_action(entry, *library);
}

// Relies on run() having checked the view. The visitor has no catch-all, so a new kind of action
// does not compile until it has a handler here.
void CommandPaletteModel::run_action(const PaletteEntry& entry, const LoadedLibrary& library) {
    VantorView& view = *view_;
    Navigator& navigator = view.navigator();
    Playback& playback = view.playback();
    Preferences& preferences = view.preferences();
    Notices& notices = view.notices();
    using namespace palette;
    std::visit(
        Overloaded{
            [&](const Go& go) { navigator.navigate(go.target); },
            [&](const PlayTrack& track) {
                if (track.track >= library.tracks.tracks.size()) return;
                playback.play_items(
                    {queue_item_from_entry(library.library, library.tracks.tracks[track.track])}, 0, false);
            },
            [&](const Theme& theme) {
                preferences.set_scheme(static_cast<int>(theme.scheme));
                notices.show_toast(fmt::format("Theme: {}", scheme_info(theme.scheme).name));
            },
            [&](const FlipPolarity&) {
                const int scheme = preferences.flip_polarity();
                notices.show_toast(
                    fmt::format("Theme: {}", scheme_info(static_cast<ColorScheme>(scheme)).name));
            },
            [&](const ToggleDynamicAccent&) {
                // Read before the switch, since the toast has to name the opposite of the old
                // state.
                const bool was_on = preferences.prefs().sleeve_ink;
                preferences.set_dynamic_accent(!was_on);
                notices.show_toast(was_on ? "Dynamic accent off" : "Dynamic accent on");
            },
            [&](const CycleReplayGain&) {
                static constexpr std::array<std::string_view, 3> names{"Off", "Album", "Track"};
                // Steps 0, 1, 2 and back: from Track, (2 + 1) % 3 is 0, Off. The names must stay
                // in the order of the mode's values.
                const int mode = (static_cast<int>(preferences.prefs().replay_gain) + 1) % 3;
                preferences.set_replay_gain_mode(mode);
                notices.show_toast(fmt::format("ReplayGain: {}", names.at(static_cast<std::size_t>(mode))));
            },
            [&](const OpenEqualizer&) { navigator.open_equalizer(); },
            [&](const ToggleEqualizer&) { preferences.toggle_eq(); },
            [&](const FilterLibrary& filter) {
                // Without an id the first argument is false and the 0 is just a filler.
                view.library().select_library(filter.library_id.has_value(), filter.library_id.value_or(0));
            },
            [&](const ResetSpeed&) { playback.reset_speed(true); },
            [&](const RandomAlbum& random) { playback.surprise_album(random.play); },
            [&](const ShowShortcuts&) {
                // The navigator is asked to toggle, so shortcuts that are already open must be
                // left alone or this would close them.
                if (!navigator.shortcuts_open()) navigator.toggle_shortcuts();
            },
            [&](const ToggleSettings&) { navigator.toggle_settings(); },
            [&](const SetDensity& density) {
                static constexpr std::array<std::string_view, 3> names{"Compact", "Normal", "Spacious"};
                preferences.set_density(static_cast<int>(density.density));
                notices.show_toast(
                    fmt::format("Density: {}", names.at(static_cast<std::size_t>(density.density))));
            },
            [&](const SetViewMode& mode) {
                // On a browse page only the layout changes, keeping its scope and sort; from
                // elsewhere a fresh browse page sorted by artist opens in that layout.
                if (std::holds_alternative<BrowseState>(navigator.current())) {
                    return navigator.set_browse_view_mode(static_cast<int>(mode.mode));
                }
                BrowseState all;
                all.sort.kind = BrowseSortKey::Kind::Artist;
                all.view_mode = mode.mode;
                navigator.navigate(all);
            },
            [&](const ToggleQueue&) { navigator.toggle_queue(); },
            [&](const ToggleListening&) { navigator.toggle_listening(); },
            [&](const ToggleMiniPlayer&) { view.mini_player().toggle(); },
            [&](const ToggleShuffle&) { playback.toggle_shuffle(); },
            [&](const CycleRepeat&) { playback.cycle_repeat(); },
            [&](const PlaySimilar&) {
                if (const auto seed = playback.playing_item())
                    return playback.play_similar(seed->track_id, seed->album_id);
                // With nothing playing there is no seed, so a random album starts instead.
                playback.surprise_album(true);
            },
            [&](const SleepTimer& timer) { playback.set_sleep_timer(timer.minutes, timer.end_of_track); },
            [&](const RatePlaying& rate) { view.rate_playing_track(rate.stars); },
            [&](const ServerConnection&) { navigator.open_server_setup(); },
            [&](const Resync&) {
                view.sync().resync_library();
                notices.show_toast("Syncing library from Navidrome…");
            },
            [&](const NewPlaylist&) { view.playlist_dialog().open_new_playlist(); },
            [&](const SaveQueueAsPlaylist&) {
                // An empty queue ends in a toast, and no dialog opens.
                if (playback.queue().items.empty()) return notices.show_toast("Queue is empty");
                view.playlist_dialog().open_new(queue_track_ids(playback.queue().items), "Queue");
            },
        },
        entry.action);
}

}  // namespace vantor::ui
