// Previews: a track heard from a point inside it, then back to what played, or kept in the queue.

#include "app/playback.hpp"

namespace vantor {

// Turns the percentage from the preferences into a start in seconds, counting an unknown length as
// 180. The fraction stays within 0.1 and 0.85, so 0 percent of a 200 second track starts at 20 and
// 100 percent at 170.
double preview_start_secs(std::optional<std::uint32_t> duration_secs, std::uint8_t start_pct) {
    const double duration = duration_secs ? static_cast<double>(*duration_secs) : 180.0;
    const double fraction = std::clamp(static_cast<double>(start_pct) / 100.0, 0.1, 0.85);
    // At least four seconds remain to be heard: a 10 second track at 85 percent would start at 8.5
    // and is held to 6. Tracks of four seconds or less start at 0.
    return std::min(duration * fraction, std::max(duration - 4, 0.0));
}

// A copy, which stays valid after the preview ends or the queue changes, unlike the pointer from
// playing_entry.
std::optional<QueueItem> Playback::playing_item() const {
    const QueueItem* entry = playing_entry();
    return entry ? std::optional(*entry) : std::nullopt;
}

// The preview hides the queue's current entry. The pointer leads into preview_ or queue_.items, so
// it must not be kept across a change to either.
const QueueItem* Playback::playing_entry() const {
    if (preview_) return &preview_->item;
    if (queue_.current && *queue_.current < queue_.items.size()) return &queue_.items[*queue_.current];
    return nullptr;
}

void Playback::start_preview(QueueItem item) {
    auto source = source_for_item(item);
    // Checked before anything is changed, so a refusal leaves the running track and any earlier
    // preview alone.
    if (!source) return notices_.set_server_status("Not signed in to Navidrome yet");
    PreviewState state{std::move(item)};
    if (preview_) {
        // A preview started from another preview inherits its way back, so returning leads to the
        // queue's track and not to the first preview.
        state.return_position_secs = preview_->return_position_secs;
        state.before = preview_->before;
    } else if (queue_.current && *queue_.current < queue_.items.size()) {
        // Read before start_track below moves the clock to the preview.
        state.return_position_secs = playback_clock_.position();
        state.before = status_.state == PlaybackState::Playing ? PreviewState::Before::Playing
                                                               : PreviewState::Before::Paused;
    }
    const std::uint32_t duration = state.item.duration_secs.value_or(180);
    const double start = preview_start_secs(state.item.duration_secs, preferences_.prefs().preview_start_pct);
    // Copied now because state is moved into preview_ before the clock and the toast need them.
    const std::string title = state.item.title;
    const std::string track_id = state.item.track_id;
    preview_ = std::move(state);
    // The interrupted track's tracker ends here and the preview gets none; end_preview starts one
    // if the track is kept while playing.
    tracker_ = {};
    const std::uint64_t request_id = request_counter_++;
    last_request_id_ = request_id;
    request_broke_ = false;
    engine_.send(command::Play{PlayRequest{start, *std::move(source), {}, request_id}});
    refresh_status();
    playback_clock_.start_track(PlaybackState::Playing, track_id, start, duration);
    emit now_playing_changed();
    notices_.show_toast(fmt::format("Previewing {} (Esc to return)", title));
}

// Without keep, the queue's track is played again from where it was left. With keep, the previewed
// item becomes the queue's current entry and no new Play is sent from here, so the sound goes on.
void Playback::end_preview(bool keep) {
    if (!preview_) return;
    // Cleared first, so that playing_entry and extend_queue_with_similar below see the queue and
    // no preview.
    PreviewState ended = *std::exchange(preview_, std::nullopt);
    if (!keep) {
        if (ended.before == PreviewState::Before::Nothing) return stop_playback();
        // A changed request id is the sign that play_current started something, and it picks
        // between the toast and the bare signal.
        const std::uint64_t before = last_request_id_;
        const bool playing = ended.before == PreviewState::Before::Playing;
        play_current(ended.return_position_secs, playing);
        if (last_request_id_ != before) {
            notices_.show_toast(playing ? "Resumed previous track" : "Returned to previous track");
        } else {
            // Nothing could be played again, but the previewed track is no longer what the views show.
            emit now_playing_changed();
        }
        return;
    }
    refresh_status();
    const PlaybackState state = status_.state;
    // Taken before the insertion, since it decides how the new entry becomes current.
    const bool had_current = queue_.current && *queue_.current < queue_.items.size();
    if (queue_.items.empty()) {
        queue_.items = {ended.item};
        queue_.current = 0;
        queue_.reshuffle(next_seed());
        similar_seed_.reset();
    } else {
        queue_.insert_next({ended.item});
        if (!had_current) {
            // Appended at the end: it is what plays now, not something under "Nothing playing".
            queue_.current = queue_.items.size() - 1;
        } else {
            // Repeat One is lifted for this single step, so that advance moves on to the entry
            // just inserted, and is then put back.
            const RepeatMode repeat = queue_.repeat;
            if (repeat == RepeatMode::One) queue_.repeat = RepeatMode::Off;
            queue_.advance();
            queue_.repeat = repeat;
        }
    }
    if (state != PlaybackState::Stopped) queue_.push_history(ended.item);
    persist_queue();
    refresh_prefetch();
    if (state == PlaybackState::Playing) {
        const double duration = ended.item.duration_secs ? static_cast<double>(*ended.item.duration_secs) : 0;
        // The kept track counts as a play from here on. An unknown length goes in as 0, not as the
        // 180 assumed for the start.
        tracker_ = ScrobbleTracker::start(ended.item.track_id, duration);
        emit scrobble_wanted(QString::fromStdString(ended.item.track_id), false);
        extend_queue_with_similar();
    }
    emit now_playing_changed();
    const std::string& title = ended.item.title;
    switch (state) {
        case PlaybackState::Stopped: return notices_.show_toast(fmt::format("Added \"{}\" to queue", title));
        case PlaybackState::Paused: return notices_.show_toast(fmt::format("Kept \"{}\" in queue", title));
        case PlaybackState::Playing: return notices_.show_toast(fmt::format("Playing {}", title));
    }
}

}  // namespace vantor
