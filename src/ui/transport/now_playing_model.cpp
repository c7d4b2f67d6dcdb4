/*
 * Feeds a playback bar from snapshots: it reads the view's sources into a `BarSnapshot` of card,
 * position and controls, and signals only the groups that differ from what is shown. `refresh`
 * takes all three groups, while clock ticks go through `refresh_clock`, which leaves the card
 * alone as long as it still shows what plays. The getters make their texts from the stored
 * snapshot, not from the live sources, so they agree with the last signals. The actions leave the
 * snapshot alone and hand over to the view, whose signals bring the new state back. Without a view
 * the snapshot is the default one and the actions do nothing.
 */
#include "ui/transport/now_playing_model.hpp"

#include "app/eq_presets.hpp"
#include "app/qt_text.hpp"
#include "library/fold_key.hpp"
#include "ui/kit/format.hpp"
#include "ui/transport/transport_texts.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include <fmt/format.h>

#include <cmath>
#include <tuple>
#include <utility>

namespace vantor::ui {
namespace {

// Used both to ask for the cover and to recognise it in `cover_ready`: were the two sizes to
// differ, the card would not be refreshed when its cover arrives.
constexpr int cover_size_px = 300;

/// The elapsed time, and the total or the remaining time.
std::pair<QString, QString> time_texts(const BarSnapshot::Position& position) {
    return {qt(format_clock(position.position_secs)),
            qt(format_total_time(position.position_secs, position.duration_secs, position.show_remaining))};
}

}  // namespace

// Decides whether `card_changed` is sent, so a field added to the card must be compared here too
// or its changes go unnoticed. The links come last, after the comparisons that need no loop.
bool BarSnapshot::Card::operator==(const Card& other) const {
    const auto same_links = [&] {
        // Equal sizes make each index of the loop valid in both lists. The order of the links
        // counts: the same artists swapped are a different card.
        if (artist_links.size() != other.artist_links.size()) return false;
        for (std::size_t i = 0; i < artist_links.size(); ++i) {
            if (artist_links[i].name != other.artist_links[i].name ||
                !(artist_links[i].target == other.artist_links[i].target)) {
                return false;
            }
        }
        return true;
    };
    return item == other.item && cover_path == other.cover_path && starred == other.starred &&
           previewing == other.previewing && show_catno == other.show_catno && same_links();
}

// Decides whether `controls_changed` is sent, so a new field has to be added here as well. The
// equalizer is compared by its switch, preamp and bands alone.
bool BarSnapshot::Controls::operator==(const Controls& other) const {
    return shuffle == other.shuffle && repeat == other.repeat && volume == other.volume &&
           speed == other.speed && sleep_label == other.sleep_label && sleep_minutes == other.sleep_minutes &&
           queue_length == other.queue_length && eq.enabled == other.eq.enabled &&
           eq.preamp_db == other.eq.preamp_db && eq.bands_db == other.eq.bands_db &&
           replay_gain_mode == other.replay_gain_mode && signal_open == other.signal_open &&
           channels == other.channels && bits_per_sample == other.bits_per_sample &&
           source_suffix == other.source_suffix && shown_rate_hz == other.shown_rate_hz &&
           fallback_rate_hz == other.fallback_rate_hz && replay_gain_db == other.replay_gain_db;
}

namespace {

BarSnapshot::Card take_card(VantorView& view) {
    BarSnapshot::Card card;
    const Playback& playback = view.playback();
    card.item = playback.playing_item();
    card.previewing = playback.previewing();
    card.show_catno = view.preferences().prefs().show_catno;
    // With nothing playing, the links, the cover and the star keep their defaults, so nothing of
    // the last track stays on the card.
    if (card.item) {
        if (const auto& library = view.library().library()) {
            card.artist_links = track_artist_links(library->library, *card.item);
        }
        // An item without an album id asks for no cover and leaves the path at its default.
        if (!card.item->album_id.empty()) {
            card.cover_path = view.covers().cover_path(qt(card.item->album_id), cover_size_px);
        }
        card.starred = view.edits().track_starred(card.item->track_id);
    }
    return card;
}

BarSnapshot::Position take_position(VantorView& view, const BarSnapshot::Card& card) {
    BarSnapshot::Position position;
    const PlaybackClock& clock = view.playback_clock();
    // Gets the clock's duration and also the item's own, which is absent when no item plays.
    const PlayedSpan span = played_span(clock.shown_position(), clock.duration(),
                                        card.item ? card.item->duration_secs : std::nullopt);
    position.position_secs = span.position_secs;
    position.duration_secs = span.duration_secs;
    position.played = span.played;
    position.bar_hover = clock.hover_on(SeekSurface::Bar);
    if (card.item) position.peaks = clock.peaks_for(card.item->track_id);
    position.playing = clock.state() == static_cast<int>(PlaybackState::Playing);
    position.show_remaining = clock.show_remaining();
    return position;
}

// Gathers from the queue, the clock and the preferences at once. Whichever of them announces a
// change, the whole group is read again, and the comparison in `apply_controls` finds out whether
// anything differs.
BarSnapshot::Controls take_controls(VantorView& view) {
    BarSnapshot::Controls controls;
    const PlayQueue& queue = view.playback().queue();
    const PlaybackClock& clock = view.playback_clock();
    const Prefs& prefs = view.preferences().prefs();
    controls.shuffle = queue.shuffle;
    controls.repeat = queue.repeat;
    controls.volume = queue.volume;
    controls.speed = clock.speed();
    controls.sleep_label = clock.sleep().label;
    controls.sleep_minutes = clock.sleep().minutes;
    controls.queue_length = queue.items.size();
    controls.eq = prefs.eq;
    controls.replay_gain_mode = prefs.replay_gain;
    controls.signal_open = clock.signal_open();
    controls.channels = clock.channels();
    controls.bits_per_sample = clock.bits_per_sample();
    controls.source_suffix = clock.source_suffix();
    controls.shown_rate_hz = clock.shown_rate_hz();
    controls.fallback_rate_hz = clock.fallback_rate_hz();
    controls.replay_gain_db = clock.replay_gain_db();
    return controls;
}

/// Whether the card still shows what plays: the clock's ticks change nothing else on it, and the
/// queue, the edits, the library, the preferences and the covers announce their own changes.
bool card_shows_playing(const Playback& playback, const BarSnapshot::Card& card) {
    const QueueItem* entry = playback.playing_entry();
    // When either is missing, the card is right only if both are: nothing plays and the card is
    // empty. One without the other means that a track started or ended.
    if (!entry || !card.item) return !entry && !card.item;
    // The track id decides, not the place in the queue: two entries of the same track in a row
    // count as the same card here.
    return card.previewing == playback.previewing() && entry->track_id == card.item->track_id;
}

}  // namespace

BarSnapshot take_bar_snapshot(VantorView& view) {
    BarSnapshot snapshot;
    snapshot.card = take_card(view);
    // Needs the card taken just before: the item's duration and the peaks belong to the track on
    // it.
    snapshot.position = take_position(view, snapshot.card);
    snapshot.controls = take_controls(view);
    return snapshot;
}

NowPlayingModel::NowPlayingModel(QObject* parent) : QObject(parent) {
    // Gives the time texts their values for the default position, since `apply_position` renews
    // them only when the seconds differ.
    std::tie(elapsed_text_, total_text_) = time_texts(snapshot_.position);
}

void NowPlayingModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_) {
        // Must name every source connected below: one left out would go on refreshing the bar from
        // the old view.
        for (QObject* source :
             std::initializer_list<QObject*>{&view_->playback_clock(), &view_->playback(), &view_->edits(),
                                             &view_->preferences(), &view_->covers(), &view_->library()}) {
            // The null signal and slot stand for any, so this also removes the lambda on
            // `cover_ready`, which has `this` as its context.
            disconnect(source, nullptr, this, nullptr);
        }
    }
    view_ = view;
    if (view_) {
        // The clock alone takes the short path; the other sources can change the card and so ask
        // for a full refresh.
        connect(&view_->playback_clock(), &PlaybackClock::changed, this, &NowPlayingModel::refresh_clock);
        connect(&view_->playback(), &Playback::queue_changed, this, &NowPlayingModel::refresh);
        connect(&view_->playback(), &Playback::now_playing_changed, this, &NowPlayingModel::refresh);
        connect(&view_->edits(), &Edits::edited, this, &NowPlayingModel::refresh);
        connect(&view_->preferences(), &Preferences::prefs_changed, this, &NowPlayingModel::refresh);
        connect(&view_->library(), &LibraryStore::library_changed, this, &NowPlayingModel::refresh);
        connect(&view_->covers(), &Covers::cover_ready, this, [this](const QString& cover_id, int size) {
            // Covers of other sizes or albums are announced here too. Only the one the card asked
            // for is worth a refresh: a 64 px cover of the same album, say, is passed over.
            if (size == cover_size_px && card().item && cover_id == qt(card().item->album_id)) refresh();
        });
    }
    emit view_changed();
    // Runs for a null view as well: the default snapshot then clears what the old view showed.
    refresh();
}

void NowPlayingModel::refresh() {
    apply(view_ ? take_bar_snapshot(*view_) : BarSnapshot{});
}

void NowPlayingModel::refresh_clock() {
    // Ticks come often, so the artist links and the cover path are not looked up for each. If the
    // tick arrives before the news of another track, the full refresh keeps the new position from
    // appearing with the old card.
    if (!view_ || !card_shows_playing(view_->playback(), card())) return refresh();
    apply_position(take_position(*view_, card()));
    apply_controls(take_controls(*view_));
}

// Each group is stored just before its own signal, the card first. A slot on `card_changed` thus
// still reads the earlier position and controls.
void NowPlayingModel::apply(BarSnapshot next) {
    // Compared before the next line overwrites the card shown.
    const bool card_differs = !(next.card == snapshot_.card);
    snapshot_.card = std::move(next.card);
    if (card_differs) emit card_changed();
    apply_position(std::move(next.position));
    apply_controls(std::move(next.controls));
}

// Splits the change into three signals, so a tick wakes only what it moves: the played fraction,
// the clock texts, and the rest, such as the duration, the hover, the peaks or the playing state.
void NowPlayingModel::apply_position(BarSnapshot::Position next) {
    BarSnapshot::Position& shown = snapshot_.position;
    const bool moved = next.position_secs != shown.position_secs || next.played != shown.played;
    const bool played_differs = next.played != shown.played;
    // What the ticks move aside, nothing else of the position changed.
    BarSnapshot::Position still = next;
    // Puts the shown values of the two moving fields into a copy of the new position; if that copy
    // equals what is shown, only those two moved. From 61.2 to 61.4 seconds of the same track,
    // `rest_differs` is false and `position_changed` stays silent.
    still.position_secs = shown.position_secs;
    still.played = shown.played;
    const bool rest_differs = !(still == shown);
    if (!moved && !rest_differs) return;
    // The comparisons above must be done by now: this replaces the old position they read and
    // moves `next` away.
    shown = std::move(next);
    const ClockSeconds seconds =
        clock_seconds(shown.position_secs, shown.duration_secs, shown.show_remaining);
    // The seconds are compared rather than the texts, so the strings are formatted only when they
    // would read differently. If 61.2 and 61.4 give the same seconds, the texts stay as they are.
    const bool time_differs = seconds != time_seconds_;
    if (time_differs) {
        time_seconds_ = seconds;
        std::tie(elapsed_text_, total_text_) = time_texts(shown);
    }
    // The position and its texts are all stored before the first of these signals, so a slot on
    // any of them reads the new state in full.
    if (played_differs) emit played_changed();
    if (rest_differs) emit position_changed();
    if (time_differs) emit time_changed();
}

void NowPlayingModel::apply_controls(BarSnapshot::Controls next) {
    // Each clock tick comes through here too; this test keeps `controls_changed` quiet while only
    // the time moves.
    if (next == snapshot_.controls) return;
    snapshot_.controls = std::move(next);
    emit controls_changed();
}

QString NowPlayingModel::track_id() const {
    return card().item ? qt(card().item->track_id) : QString();
}

QString NowPlayingModel::title() const {
    return card().item ? qt(card().item->title) : QString();
}

QStringList NowPlayingModel::artist_names() const {
    QStringList names;
    for (const ArtistLink& link : card().artist_links) names.push_back(qt(link.name));
    return names;
}

QString NowPlayingModel::label() const {
    // An item may have several labels; the first stands for them, here and in `label_target`.
    return card().item && !card().item->labels.empty() ? qt(card().item->labels.front()) : QString();
}

QString NowPlayingModel::catalog_number() const {
    // The setting is kept in the card, so switching it makes the card differ and this text is read
    // again.
    if (!card().item || !card().show_catno || !card().item->catalog_num) return {};
    return qt(*card().item->catalog_num);
}

QString NowPlayingModel::quality_text() const {
    if (!card().item) return {};
    const auto& arrived = controls().source_suffix;
    // The rate shown goes before the fallback, which is used only when there is none. The suffix
    // that arrived is passed next to the item's own.
    const auto text = format_stream_quality(
        card().item->suffix, controls().bits_per_sample,
        controls().shown_rate_hz ? controls().shown_rate_hz : controls().fallback_rate_hz,
        arrived ? std::optional<std::string_view>(*arrived) : std::nullopt);
    return text ? qt(*text) : QString();
}

QString NowPlayingModel::favourite_menu_text() const {
    return card().starred ? QStringLiteral("Remove favourite") : QStringLiteral("Favourite track (F)");
}

double NowPlayingModel::played() const {
    const float played = snapshot_.position.played;
    // A value that isn't finite becomes 0, since `std::clamp` would let a NaN through. The rest is
    // kept within the bar: 1.02 gives 1.
    return std::isfinite(played) ? std::clamp(played, 0.0F, 1.0F) : 0.0;
}

QString NowPlayingModel::hover_text() const {
    const auto& position = snapshot_.position;
    // Without a length the fraction under the pointer has no time to show.
    if (!position.bar_hover || position.duration_secs <= 0) return {};
    // The time under the pointer is its share of the length: 0.25 of 240 seconds gives the text
    // for 60 seconds.
    return qt(format_clock(position.duration_secs * std::clamp(*position.bar_hover, 0.0F, 1.0F)));
}

QVariant NowPlayingModel::peaks() const {
    // An invalid `QVariant` reaches QML as undefined, which tells missing peaks from loaded ones.
    return snapshot_.position.peaks ? QVariant::fromValue(snapshot_.position.peaks) : QVariant();
}

QString NowPlayingModel::volume_text() const {
    return qt(volume_percent_text(controls().volume));
}
int NowPlayingModel::volume_level() const {
    // The `ui::` is needed: inside the class the plain name finds this method, not the free
    // function. The same holds for `speed_pill_text` and `eq_active`.
    return static_cast<int>(ui::volume_level(controls().volume));
}

QString NowPlayingModel::speed_pill_text() const {
    const auto text = ui::speed_pill_text(controls().speed);
    return text ? qt(*text) : QString();
}

QString NowPlayingModel::sleep_label() const {
    return controls().sleep_label ? qt(*controls().sleep_label) : QString();
}

bool NowPlayingModel::eq_active() const {
    return ui::eq_active(controls().eq);
}

QString NowPlayingModel::format_line() const {
    if (!card().item) return {};
    return qt(signal_format_line(card().item->suffix, controls().bits_per_sample, controls().shown_rate_hz,
                                 controls().fallback_rate_hz, controls().channels));
}

QString NowPlayingModel::gain_text() const {
    return qt(replay_gain_text(controls().replay_gain_mode, controls().replay_gain_db));
}

QString NowPlayingModel::eq_button_text() const {
    return qt(fmt::format("{} · Open", eq_summary(controls().eq)));
}
bool NowPlayingModel::speed_normal() const {
    return normal_speed(controls().speed);
}
QString NowPlayingModel::speed_readout() const {
    return qt(speed_readout_text(controls().speed));
}

QString NowPlayingModel::bpm_text() const {
    // Depends on two groups, the card's tempo and the speed among the controls, so it can change
    // with either signal.
    const auto text = heard_bpm_text(card().item ? card().item->bpm : std::nullopt, controls().speed);
    return text ? qt(*text) : QString();
}

double NowPlayingModel::speed_fraction() const {
    return speed_fader_fraction(controls().speed);
}

int NowPlayingModel::sleep_choice() const {
    return static_cast<int>(selected_sleep_choice(controls().sleep_label, controls().sleep_minutes));
}

// Begins the sequence that `drag_seek` continues and `end_drag` closes. The drag is marked in the
// playback first, while the position under the finger is held by the clock.
void NowPlayingModel::begin_seek(double fraction) {
    if (!view_) return;
    view_->playback().mark_seek_drag();
    // The length the user saw when pressing.
    view_->playback_clock().begin_seek_drag(SeekSurface::Bar, snapshot_.position.duration_secs,
                                            static_cast<float>(fraction));
}

void NowPlayingModel::drag_seek(double fraction) {
    // With no known length a fraction can't be turned into a position, so the drag is ignored.
    if (!view_ || snapshot_.position.duration_secs <= 0) return;
    view_->playback_clock().drag_seek_to(snapshot_.position.duration_secs, static_cast<float>(fraction));
}

void NowPlayingModel::hover_seek(double fraction) {
    if (!view_) return;
    // A negative fraction means that the pointer is not on the bar and clears the hover, while 0
    // is a hover at its very start.
    view_->playback_clock().set_hover(
        SeekSurface::Bar, fraction >= 0 ? std::optional(static_cast<float>(fraction)) : std::nullopt);
}

void NowPlayingModel::begin_volume(double fraction) {
    if (!view_) return;
    // Marks the drag before the first value is set. The press itself already sets the volume, so a
    // click without movement works like a drag.
    view_->playback().mark_volume_drag();
    view_->playback().slide_volume(static_cast<float>(fraction));
}

void NowPlayingModel::drag_volume(double fraction) {
    if (view_) view_->playback().slide_volume(static_cast<float>(fraction));
}

void NowPlayingModel::begin_speed(double fraction) {
    if (!view_) return;
    view_->playback().mark_speed_drag();
    // The fader's fraction goes through `fader_speed` here and in `drag_speed`; `speed_fraction`
    // gives the fader its place from the speed.
    view_->playback().set_speed(true, fader_speed(fraction));
}

void NowPlayingModel::drag_speed(double fraction) {
    if (view_) view_->playback().set_speed(true, fader_speed(fraction));
}

void NowPlayingModel::end_drag() {
    // Closes the drags of seek, volume and speed alike, by having the playback apply what the
    // clock was asked for.
    if (view_) view_->playback().apply_clock_requests();
}

void NowPlayingModel::toggle_play_pause() {
    if (view_) view_->playback().toggle_play_pause();
}
void NowPlayingModel::previous_track() {
    if (view_) view_->playback().previous_track();
}
void NowPlayingModel::next_track() {
    if (view_) view_->playback().next_track();
}
void NowPlayingModel::toggle_shuffle() {
    if (view_) view_->playback().toggle_shuffle();
}
void NowPlayingModel::cycle_repeat() {
    if (view_) view_->playback().cycle_repeat();
}
void NowPlayingModel::toggle_favourite() {
    // Acts on the track the card shows, which is the one the user sees when pressing.
    if (view_ && card().item) view_->edits().toggle_track_favourite(qt(card().item->track_id));
}
void NowPlayingModel::toggle_mute() {
    if (view_) view_->playback().toggle_mute();
}
void NowPlayingModel::toggle_remaining() {
    if (view_) view_->playback_clock().toggle_remaining();
}
void NowPlayingModel::reset_speed_pill() {
    if (view_) view_->playback().reset_speed(true);
}
void NowPlayingModel::reset_speed_from_panel() {
    if (view_) view_->playback().reset_speed(false);
}
void NowPlayingModel::step_speed(int direction) {
    // The sign gives the direction and the size the number of steps: -1 is one step slower, 2 are
    // two steps faster.
    if (view_) view_->playback().nudge_speed(static_cast<float>(direction) * Playback::speed_key_step);
}
void NowPlayingModel::stop_sleep_timer() {
    if (view_) view_->playback().set_sleep_timer(std::nullopt, false);
}

void NowPlayingModel::choose_sleep(int index) {
    // Checked against the table's own size, so a choice added to it is accepted without a change
    // here.
    if (!view_ || index < 0 || index >= static_cast<int>(std::size(sleep_choices))) return;
    const SleepChoice& choice = sleep_choices[index];
    view_->playback().choose_sleep_timer(static_cast<int>(choice.minutes), choice.end_of_track);
}

void NowPlayingModel::choose_replay_gain(int mode) {
    if (view_) view_->preferences().set_replay_gain_mode(mode);
}
void NowPlayingModel::toggle_signal_panel() {
    if (view_) view_->playback_clock().toggle_signal_panel();
}
void NowPlayingModel::close_signal_panel() {
    if (view_) view_->playback_clock().close_signal_panel();
}
void NowPlayingModel::dismiss_signal_panel() {
    if (view_) view_->playback_clock().dismiss_signal_panel();
}
void NowPlayingModel::end_preview(bool keep) {
    if (view_) view_->playback().end_preview(keep);
}

void NowPlayingModel::play_similar() {
    if (view_ && card().item) view_->playback().play_similar(card().item->track_id, card().item->album_id);
}

void NowPlayingModel::copy_text(const QString& text) {
    // Leaves before the clipboard is touched, so no text is copied without the toast that says so.
    if (!view_) return;
    QGuiApplication::clipboard()->setText(text);
    view_->notices().show_toast(fmt::format("Copied “{}”", text.toStdString()));
}

void NowPlayingModel::copy_track_info() {
    if (!view_ || !card().item) return;
    const QueueItem& item = *card().item;
    // Artist "A", title "B" and album "C" are copied as "A — B (C)".
    QGuiApplication::clipboard()->setText(
        qt(fmt::format("{} — {} ({})", item.artist, item.title, item.album_name)));
    view_->notices().show_toast("Copied track info");
}

QVariant NowPlayingModel::album_target() const {
    // The next line dereferences the item, so `has_album` has to be false when there is none.
    if (!has_album()) return {};
    return QVariant::fromValue(NavTarget(AlbumPage{card().item->album_id}));
}

// Leads to the label that `label` shows. The scope takes the folded key of its name, not the name
// as written.
QVariant NowPlayingModel::label_target() const {
    if (!card().item || card().item->labels.empty()) return {};
    return QVariant::fromValue(NavTarget(BrowseState{
        .sort = {BrowseSortKey::Kind::CatNo},
        .descending = false,
        .filters = {},
        .scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(card().item->labels.front())),
        .group = BrowseGroup::None,
        .view_mode = ViewMode::Table,
    }));
}

QVariant NowPlayingModel::artist_target(int index) const {
    // The index counts as in `artist_names`, which is made from the same links in the same order.
    // It is checked while still signed, as -1 would become a huge number in the cast below.
    if (index < 0 || index >= static_cast<int>(card().artist_links.size())) return {};
    return QVariant::fromValue(card().artist_links[static_cast<std::size_t>(index)].target);
}

}  // namespace vantor::ui
