/*
 * Holds what the transport displays and emits signals when it changes. Commands such as a track
 * start or a pause write the fields at once; the tick later overwrites them through
 * refresh_from_status, where awaits holds back a report about another track. A drag lives apart in
 * pending_seek_, which covers the position until it is taken or cancelled. Peaks carry their own
 * track id, so a reader asking for a different track gets none.
 */
#include "app/playback_clock.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantor {

namespace {

double shown(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

float clamped_fraction(float fraction) {
    // std::clamp would pass NaN through, since comparisons with it are false.
    return std::isnan(fraction) ? 0.0F : std::clamp(fraction, 0.0F, 1.0F);
}

}  // namespace

double effective_duration(double clock_secs, std::optional<double> item_secs) {
    // With an item of 215 s, a clock at 180 gives 180 and a clock at 0 gives 215.
    if (std::isfinite(clock_secs) && clock_secs > 0) return clock_secs;
    return item_secs ? shown(*item_secs) : 0;
}

PlaybackClock::PlaybackClock(PeaksLookup lookup, QObject* parent)
    : QObject(parent), lookup_(std::move(lookup)) {}

void PlaybackClock::start_track(PlaybackState state, std::string track_id, double position_secs,
                                double duration_secs) {
    const PlaybackState state_before = std::exchange(state_, state);
    track_id_ = std::move(track_id);
    position_ = position_secs;
    duration_ = duration_secs;
    pending_seek_.reset();
    // The format is the engine's to tell, once it plays this track.
    channels_.reset();
    shown_rate_hz_.reset();
    bits_per_sample_.reset();
    source_suffix_.reset();
    replay_gain_db_.reset();
    // The parameter was moved from above, so the lookup must read the member.
    load_peaks(*track_id_);
    announce(state_before, signal_open_);
}

// Callers write their fields first: directly connected slots run inside emit and read the new
// values.
void PlaybackClock::announce(PlaybackState state_before, bool signal_open_before) {
    emit changed();
    if (state_ != state_before) emit state_changed();
    if (signal_open_ != signal_open_before) emit signal_open_changed();
}

void PlaybackClock::set_position(double seconds) {
    position_ = seconds;
    emit changed();
}

void PlaybackClock::set_state(PlaybackState state) {
    announce(std::exchange(state_, state), signal_open_);
}

// With "b" started, Playing "a" is held back but Stopped "a" is let through, so a stop still
// shows. If either id is missing, nothing is held back.
bool PlaybackClock::awaits(const PlaybackStatus& status) const {
    return track_id_ && status.track_id && *status.track_id != *track_id_ &&
           status.state != PlaybackState::Stopped;
}

void PlaybackClock::set_speed(float speed) {
    speed_ = speed;
    emit changed();
}

void PlaybackClock::set_sleep(SleepDisplay sleep) {
    sleep_ = std::move(sleep);
    emit changed();
}

void PlaybackClock::begin_seek_drag(SeekSurface surface, double duration_secs, float fraction) {
    drag_on_scrubber_ = surface == SeekSurface::Scrubber;
    if (duration_secs > 0) pending_seek_ = duration_secs * static_cast<double>(fraction);
    emit changed();
}

void PlaybackClock::drag_seek_to(double duration_secs, float fraction) {
    // A pointer past the end stays on the track: 1.2 of 200 s gives 200.
    pending_seek_ = duration_secs * static_cast<double>(clamped_fraction(fraction));
    emit changed();
}

std::optional<double> PlaybackClock::finish_seek_drag() {
    // Once this is emptied, shown_position reads position_ again, which the drag never moved.
    const auto seek = std::exchange(pending_seek_, std::nullopt);
    drag_on_scrubber_ = false;
    emit changed();
    return seek;
}

std::optional<double> PlaybackClock::take_pending_seek() {
    return std::exchange(pending_seek_, std::nullopt);
}

void PlaybackClock::cancel_pending_seek(bool& dragging) {
    // The caller's flag keeps a surface that isn't dragging from dropping another's seek.
    if (!std::exchange(dragging, false)) return;
    pending_seek_.reset();
    emit changed();
}

void PlaybackClock::set_hover(SeekSurface surface, std::optional<float> fraction) {
    if (fraction) {
        if (hover_surface_ == surface && hover_fraction_ == *fraction) return;
        hover_surface_ = surface;
        hover_fraction_ = *fraction;
    } else {
        // A late leave from Bar must not erase a hover Scrubber has already set.
        if (hover_surface_ != surface) return;
        hover_surface_.reset();
        hover_fraction_ = 0;
    }
    emit changed();
}

std::optional<float> PlaybackClock::hover_on(SeekSurface surface) const {
    // set_hover stores the fraction unchecked, so infinity counts as no hover here instead of
    // clamping to 1.
    if (hover_surface_ != surface || !std::isfinite(hover_fraction_)) return std::nullopt;
    return clamped_fraction(hover_fraction_);
}

void PlaybackClock::toggle_remaining() {
    show_remaining_ = !show_remaining_;
    emit changed();
}

void PlaybackClock::toggle_signal_panel() {
    signal_open_ = !signal_open_;
    // After the flip, the negation is the old value, so signal_open_changed is emitted each time.
    announce(state_, !signal_open_);
}

void PlaybackClock::close_signal_panel() {
    announce(state_, std::exchange(signal_open_, false));
}

void PlaybackClock::dismiss_signal_panel() {
    if (!signal_open_) return;
    close_signal_panel();
}

void PlaybackClock::load_peaks(const std::string& track_id) {
    if (peaks_track_id_ == track_id) return;
    auto found = lookup_(track_id);
    // A miss stores no id, so the next call for the same track looks again.
    peaks_track_id_ = found ? std::optional(track_id) : std::nullopt;
    peaks_ = found ? std::make_shared<const PeaksRecord>(*std::move(found)) : nullptr;
}

bool PlaybackClock::install_peaks(const std::string& track_id, PeaksRecord peaks) {
    if (track_id_ != track_id) return false;
    // The pointer is replaced, not the record's contents: a painter holding the old one keeps it
    // intact.
    peaks_ = std::make_shared<const PeaksRecord>(std::move(peaks));
    peaks_track_id_ = track_id;
    emit changed();
    return true;
}

// Moves the id awaits compares with, so the tick's following refresh accepts this track's report.
void PlaybackClock::follow_track(std::string track_id) {
    track_id_ = std::move(track_id);
    load_peaks(*track_id_);
}

void PlaybackClock::clear_peaks() {
    peaks_.reset();
    peaks_track_id_.reset();
    emit changed();
}

void PlaybackClock::refresh_from_status(const PlaybackStatus& status, SleepDisplay sleep) {
    speed_ = status.speed;
    sleep_ = std::move(sleep);
    if (awaits(status)) {
        emit changed();
        return;
    }
    const PlaybackState state_before = std::exchange(state_, status.state);
    // A status without a track empties the id, and awaits then holds nothing back until one is set
    // again.
    track_id_ = status.track_id;
    position_ = status.position_secs;
    duration_ = status.duration_secs;
    channels_ = status.source_channels;
    shown_rate_hz_ = status.source_rate;
    fallback_rate_hz_ = status.output_rate;
    bits_per_sample_ = status.source_bits;
    source_suffix_ = status.source_suffix;
    replay_gain_db_ = status.replay_gain_db;
    announce(state_before, signal_open_);
}

double PlaybackClock::shown_position() const {
    // Position 42 with a drag at 100 shows 100; a position of -0.2 shows 0.
    return shown(pending_seek_.value_or(position_));
}

QString PlaybackClock::sleep_label() const {
    return sleep_.label ? QString::fromStdString(*sleep_.label) : QString();
}

std::shared_ptr<const PeaksRecord> PlaybackClock::peaks_for(std::string_view playing_track_id) const {
    return peaks_track_id_ == playing_track_id ? peaks_ : nullptr;
}

}  // namespace vantor
