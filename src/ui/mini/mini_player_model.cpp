/*
 * Mirrors what a VantorView plays into cached members that QML reads, and passes buttons, keys and
 * seek gestures back to its controllers. refresh reloads the track, its cover and the catalog
 * number setting, then runs refresh_position, which clock ticks also call on their own. Without a
 * view, the refreshes and the controller commands return at once. A seek drag runs through
 * begin_seek, drag_seek and end_seek, and its pending target is held by the playback clock rather
 * than here.
 */
#include "ui/mini/mini_player_model.hpp"

#include "app/qt_text.hpp"
#include "library/fold_key.hpp"
#include "ui/transport/transport_texts.hpp"

#include <cmath>

namespace vantor::ui {
namespace {

// Used both to request the cover and to recognise its arrival in cover_ready. If the two sizes
// differed, a cover that arrived late would not be picked up.
constexpr int cover_px = 300;

}  // namespace

MiniPlayerModel::MiniPlayerModel(QObject* parent) : QObject(parent) {}

// view_ is a QPointer, so a view destroyed before this object reads as null here.
MiniPlayerModel::~MiniPlayerModel() {
    // A drag cut short by the window closing leaves nothing pending and seeks nothing.
    if (view_) view_->playback_clock().cancel_pending_seek(seek_dragging_);
}

void MiniPlayerModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        const auto redraw = [this] { refresh(); };
        connect(&view_->playback_clock(), &PlaybackClock::changed, this, &MiniPlayerModel::refresh_position);
        connect(&view_->playback(), &Playback::queue_changed, this, redraw);
        connect(&view_->playback(), &Playback::now_playing_changed, this, redraw);
        connect(&view_->preferences(), &Preferences::prefs_changed, this, redraw);
        // The signal names an album and a size; only the cover on show, in the size asked for, is
        // worth a refresh.
        connect(&view_->covers(), &Covers::cover_ready, this, [this](const QString& cover_id, int size) {
            if (size == cover_px && item_ && cover_id == qt(item_->album_id)) refresh();
        });
    }
    emit view_changed();
    refresh();
}

void MiniPlayerModel::refresh() {
    if (!view_) return;
    item_ = view_->playback().playing_item();
    show_catno_ = view_->preferences().prefs().show_catno;
    cover_path_ = item_ && !item_->album_id.empty()
                      ? view_->covers().cover_path(qt(item_->album_id), cover_px)
                      : QString();
    // Must follow the change of item_, whose duration goes into the played span and whose track id
    // finds the peaks.
    refresh_position();
    emit changed();
}

void MiniPlayerModel::refresh_position() {
    if (!view_) return;
    const PlaybackClock& clock = view_->playback_clock();
    const PlayedSpan span =
        played_span(clock.shown_position(), clock.duration(), item_ ? item_->duration_secs : std::nullopt);
    // NaN has to go before it is stored: clamp would let it through, and as it never equals
    // itself, the comparison below would report a change on every tick.
    const double played = std::isfinite(span.played) ? std::clamp<double>(span.played, 0.0, 1.0) : 0.0;
    const bool playing = clock.state() == static_cast<int>(PlaybackState::Playing);
    SharedPeaks peaks = item_ ? clock.peaks_for(item_->track_id) : nullptr;
    // A tick that changes none of these values ends here and wakes no QML binding.
    if (played == played_ && span.duration_secs == duration_ && span.position_secs == position_ &&
        playing == playing_ && peaks == peaks_) {
        return;
    }
    played_ = played;
    duration_ = span.duration_secs;
    position_ = span.position_secs;
    playing_ = playing;
    peaks_ = std::move(peaks);
    emit position_changed();
    const std::uint64_t seconds = clock_seconds(position_, duration_, false).elapsed;
    // Ticks within the same second stop here, so the text is formatted and time_changed sent only
    // when the second changes. The starting "0:00" goes with the starting count of 0, so a track
    // at its very beginning sends nothing.
    if (seconds == elapsed_seconds_) return;
    elapsed_seconds_ = seconds;
    elapsed_text_ = qt(format_clock(position_));
    emit time_changed();
}

QString MiniPlayerModel::title() const {
    return item_ ? qt(item_->title) : QString();
}
QString MiniPlayerModel::artist() const {
    return item_ ? qt(item_->artist) : QString();
}
QString MiniPlayerModel::label() const {
    return item_ && !item_->labels.empty() ? qt(item_->labels.front()) : QString();
}
QString MiniPlayerModel::catalog_text() const {
    if (!item_ || !show_catno_ || !item_->catalog_num) return {};
    return qt((item_->labels.empty() ? "" : "· ") + *item_->catalog_num);
}
QVariant MiniPlayerModel::peaks() const {
    return peaks_ ? QVariant::fromValue(peaks_) : QVariant();
}
QString MiniPlayerModel::hover_text() const {
    // At 0.25 of a 240-second track this formats 60 seconds. With no pointer over the bar the text
    // is empty.
    return hover_ ? qt(format_clock(duration_ * static_cast<double>(*hover_))) : QString();
}

void MiniPlayerModel::close() {
    // Asks the controller instead of touching the window, which MiniWindow takes down on
    // close_wanted.
    if (view_) view_->mini_player().toggle();
}
void MiniPlayerModel::toggle_play_pause() {
    if (view_) view_->playback().toggle_play_pause();
}
void MiniPlayerModel::next_track() {
    if (view_) view_->playback().next_track();
}
void MiniPlayerModel::previous_track() {
    if (view_) view_->playback().previous_track();
}
void MiniPlayerModel::seek_forward() {
    if (view_) view_->mini_player().step_seek(true);
}
void MiniPlayerModel::seek_back() {
    if (view_) view_->mini_player().step_seek(false);
}
void MiniPlayerModel::volume_up() {
    if (view_) view_->mini_player().step_volume(true);
}
void MiniPlayerModel::volume_down() {
    if (view_) view_->mini_player().step_volume(false);
}

void MiniPlayerModel::open_album() {
    // has_album also checks that item_ is set, which the dereference below relies on.
    if (!view_ || !has_album()) return;
    view_->navigator().navigate(AlbumPage{item_->album_id});
    emit main_window_wanted();
}

void MiniPlayerModel::open_label() {
    if (!view_ || !item_ || item_->labels.empty()) return;
    // Opens a table of the first label, the same one that label() shows, in ascending catalog
    // number order. The scope takes the folded form of the name, not the name as displayed.
    view_->navigator().navigate(BrowseState{
        .sort = {BrowseSortKey::Kind::CatNo},
        .descending = false,
        .filters = {},
        .scope = BrowseScope::of(BrowseScope::Kind::Label, fold_key(item_->labels.front())),
        .group = BrowseGroup::None,
        .view_mode = ViewMode::Table,
    });
    emit main_window_wanted();
}

void MiniPlayerModel::begin_seek(double fraction) {
    // With no known duration the drag never starts: seek_dragging_ stays false, so the drag_seek
    // and end_seek calls of the same gesture do nothing either.
    if (!view_ || duration_ <= 0) return;
    seek_dragging_ = true;
    view_->playback_clock().drag_seek_to(duration_, static_cast<float>(fraction));
}
void MiniPlayerModel::drag_seek(double fraction) {
    if (view_ && seek_dragging_ && duration_ > 0)
        view_->playback_clock().drag_seek_to(duration_, static_cast<float>(fraction));
}
void MiniPlayerModel::end_seek() {
    if (!view_ || !seek_dragging_) return;
    // The drag is over even if the clock has no target to give; in that case no seek is made.
    seek_dragging_ = false;
    if (const auto target = view_->playback_clock().take_pending_seek()) view_->playback().seek_to(*target);
}
void MiniPlayerModel::hover_seek(double fraction) {
    // A negative or non-finite fraction means no hover, which hover() reports as -1. Past the
    // right end the value is held, so 1.2 becomes 1.0.
    const std::optional<float> next = fraction >= 0 && std::isfinite(fraction)
                                          ? std::optional(static_cast<float>(std::min(fraction, 1.0)))
                                          : std::nullopt;
    if (next == hover_) return;
    hover_ = next;
    emit position_changed();
}

}  // namespace vantor::ui
