// The tick: what the engine reports, and how the queue, the clock and the play reports follow.

#include "app/playback.hpp"
#include "base/overloaded.hpp"
#include "player/engine/cells.hpp"

namespace vantor {

void Playback::on_started(const event::TrackStarted& started, bool& refresh) {
    if (preview_) {
        // A preview is heard, not played: no report, no queue position.
        playback_clock_.follow_track(started.track_id);
        refresh = true;
        return;
    }
    const auto restore = std::exchange(restore_request_id_, std::nullopt);
    notices_.clear_server_status_starting(playback_error_prefix);
    queue_.position_secs.reset();
    bool slept = false;
    if (started.gapless && sleep_.mode == SleepMode::EndOfTrack) {
        sleep_.mode = SleepMode::Off;
        engine_.send(command::Pause{});
        refresh_status();
        notices_.show_toast("Sleep timer paused at end of track");
        slept = true;
    }
    if (started.gapless && queue_.advance()) {
        const QueueItem& current = queue_.items[*queue_.current];
        if (!slept && current.track_id != started.track_id) {
            // The queue changed under the hand-over: play what it says now.
            persist_queue();
            return play_current(std::nullopt, true);
        }
    }
    std::optional<std::uint32_t> duration;
    if (queue_.current && *queue_.current < queue_.items.size()) {
        queue_.push_history(queue_.items[*queue_.current]);
        duration = queue_.items[*queue_.current].duration_secs;
        persist_queue();
    }
    refresh_status();
    tracker_ = ScrobbleTracker::start(started.track_id,
                                      duration ? static_cast<double>(*duration) : status_.duration_secs);
    if (restore != started.request_id) emit scrobble_wanted(QString::fromStdString(started.track_id), false);
    refresh_prefetch();
    if (!slept) extend_queue_with_similar();
    playback_clock_.follow_track(started.track_id);
    refresh = true;
}

void Playback::on_ended() {
    tracker_ = {};
    refresh_status();
    // A preview that ran out waits for Back or Keep.
    if (preview_) return;
    if (sleep_.mode == SleepMode::EndOfTrack) {
        sleep_.mode = SleepMode::Off;
        notices_.show_toast("Sleep timer finished");
        return;
    }
    // Without a prefetched successor the engine stops at a track's end; go on from here.
    if (request_broke_ || !queue_.advance()) return;
    persist_queue();
    play_current(std::nullopt, true);
}

void Playback::show_playback_error(const std::string& message) {
    notices_.set_playback_error(fmt::format("Playback error: {}", message));
}

void Playback::on_track_failed(const std::string& message, FailureKind kind) {
    request_broke_ = true;
    if (kind == FailureKind::ServerUnreached) emit server_unreached();
    if (preview_) return show_playback_error(message);
    const auto restore = std::exchange(restore_request_id_, std::nullopt);
    if (restore == last_request_id_) return show_playback_error(message);
    std::string title;
    if (queue_.current && *queue_.current < queue_.items.size()) title = queue_.items[*queue_.current].title;
    if (auto_skip_count_ < 255) ++auto_skip_count_;
    if (auto_skip_count_ >= 3 || !queue_.current || !queue_.advance()) return show_playback_error(message);
    persist_queue();
    play_current(std::nullopt, true);
    notices_.show_toast(fmt::format("Skipped \"{}\": {}", title, message));
}

void Playback::on_handover_failed(const std::string& message, FailureKind kind) {
    request_broke_ = true;
    if (kind == FailureKind::ServerUnreached) emit server_unreached();
    tracker_ = {};
    refresh_status();
    if (sleep_.mode == SleepMode::EndOfTrack) {
        sleep_.mode = SleepMode::Off;
        notices_.show_toast("Sleep timer finished");
        return;
    }
    // Not counted yet: the entry is asked for again, and counts as it fails then, or plays after all.
    if (auto_skip_count_ >= 3 || !queue_.advance()) return show_playback_error(message);
    persist_queue();
    play_current(std::nullopt, true);
}

void Playback::on_output_failed(const event::OutputFailed& failed) {
    // What was left of the track was never heard: the queue stays on it, and Play goes on from
    // where the listener was.
    if (failed.stopped_mid_track) {
        request_broke_ = true;
        if (!preview_ && queue_.current && *queue_.current < queue_.items.size() &&
            playback_clock_.track_id() == queue_.items[*queue_.current].track_id) {
            queue_.position_secs = playback_clock_.position();
            persist_queue();
        }
    }
    if (!failed.now_using) {
        request_broke_ = true;
        tracker_ = {};
    } else if (failed.device == preferences_.prefs().output_device) {
        preferences_.adopt_output_device(*failed.now_using);
    }
    notices_.show_toast(fmt::format("Couldn't use output device: {}", failed.message));
}

void Playback::tick(std::uint64_t run) {
    const SleepDisplay sleep = run_sleep_timer();
    bool refresh = sleep != playback_clock_.sleep();
    while (auto event = engine_.next_event()) {
        std::visit(Overloaded{
                       [&](const event::Peaks& peaks) {
                           if (playback_clock_.track_id() == peaks.track_id) {
                               playback_clock_.install_peaks(peaks.track_id, peaks.peaks);
                           }
                       },
                       [&](const event::OutputFailed& failed) {
                           on_output_failed(failed);
                           refresh = true;
                       },
                       [&](const auto& other) {
                           if (other.request_id != last_request_id_) return;
                           using Event = std::decay_t<decltype(other)>;
                           if constexpr (std::is_same_v<Event, event::TrackStarted>) {
                               on_started(other, refresh);
                           } else if constexpr (std::is_same_v<Event, event::Ended>) {
                               on_ended();
                           } else if constexpr (std::is_same_v<Event, event::PlaybackFailed>) {
                               on_track_failed(other.message, other.kind);
                           } else {
                               on_handover_failed(other.message, other.kind);
                           }
                           refresh = true;
                       },
                   },
                   *event);
    }

    const PlaybackStatus now = engine_.status();
    if (now.state == PlaybackState::Playing && !preview_) {
        // A track that was heard for a second is no failure in a row any more.
        if (now.position_secs >= 1 && now.track_id == tracker_.track_id) auto_skip_count_ = 0;
        if (tracker_.hear(now.track_id, now.position_secs)) {
            emit scrobble_wanted(QString::fromStdString(*tracker_.track_id), true);
        }
    }
    // A gain applied anew while paused shows too.
    if (now.replay_gain_db != status_.replay_gain_db) refresh = true;
    const bool changed = now.state != status_.state || now.track_id != status_.track_id;
    const bool position_due = !changed && now.state == PlaybackState::Playing && run % 15 == 0;
    // A command reads the status as it sends (a pause, a resume), and may so have taken a change
    // of state before this run: the clock still holds the state the runs gave it.
    const bool clock_behind = static_cast<int>(now.state) != playback_clock_.state();
    refresh = refresh || changed || clock_behind || now.state == PlaybackState::Playing;
    status_ = now;
    if (now.state == PlaybackState::Playing && !preview_ &&
        clock_.now() - last_queue_save_ > std::chrono::seconds(14)) {
        store_resume_position();
    }
    if (restore_volume_when_paused_ && now.state != PlaybackState::Playing) {
        restore_volume_when_paused_ = false;
        store_volume(engine_.cells(), queue_.volume);
    }
    if (refresh) playback_clock_.refresh_from_status(status_, sleep);
    // Told once the status and the clock are this run's, which is what those who hear it read.
    if (changed) emit now_playing_changed();
    if (position_due) emit now_playing_position_due();
}

}  // namespace vantor
