/*
 * Turns user commands into queue changes and engine commands. Starting an entry goes through
 * play_current, which finds its source, sends a numbered request along with the entries that
 * follow, and sets the playback clock. While the engine has not yet reached that request, the
 * clock holds the state the user asked for, and asked_state reads it there instead of from
 * status_. Changes of repeat, shuffle or entry details are saved and refresh the prefetch, while a
 * new volume is saved after a delay.
 */
#include "app/playback.hpp"

#include "app/engine_prefs.hpp"
#include "app/play_source.hpp"
#include "app/prefs_change.hpp"
#include "app/queue_entry.hpp"

#include <cmath>

namespace vantor {

Playback::Playback(const Clock& clock, Notices& notices, Saver& saver, Preferences& preferences,
                   EngineHandle& engine, PlaybackClock& playback_clock, PlayQueue queue, QObject* parent)
    : QObject(parent),
      clock_(clock),
      notices_(notices),
      saver_(saver),
      preferences_(preferences),
      engine_(engine),
      playback_clock_(playback_clock),
      queue_(std::move(queue)),
      last_queue_save_(clock.now()) {
    store_volume(engine_.cells(), queue_.volume);
    // A queue saved muted must not make silence the level that un-muting restores; the default of
    // full level then stays.
    if (queue_.volume > 0.01F) remembered_volume_ = queue_.volume;
    apply_engine_prefs(
        engine_.cells(), [this](EngineCommand command) { engine_.send(std::move(command)); },
        preferences_.prefs(),
        prefs_effect::replay_gain | prefs_effect::equaliser | prefs_effect::output_device);
    connect(&saver_, &Saver::queue_save_due, this, [this] { persist_queue(); });
    connect(&saver_, &Saver::quit_queue_wanted, this, [this] {
        refresh_status();
        // A stopped engine has no position worth saving, so the one already in the queue survives
        // the quit.
        if (status_.state != PlaybackState::Stopped) queue_.position_secs = status_.position_secs;
        saver_.write_queue_now(queue_);
    });
    connect(&preferences_, &Preferences::prefs_changed, this,
            [this](quint64 effects) { apply_prefs(effects); });
}

void Playback::apply_prefs(std::uint64_t effects) {
    apply_engine_prefs(
        engine_.cells(), [this](EngineCommand command) { engine_.send(std::move(command)); },
        preferences_.prefs(), effects);
    if ((effects & prefs_effect::prefetch) != 0) refresh_prefetch();
}

void Playback::set_subsonic_client(std::optional<SubsonicClient> client) {
    client_ = std::move(client);
}

void Playback::set_kept_files(std::unordered_map<std::string, Path> kept_files) {
    // Taken before the files are replaced, as the comparison needs the sources the old files gave.
    const std::vector<PlaySource> before = following_sources();
    kept_files_ = std::move(kept_files);
    // A following entry's kept file may have come or gone: the prefetch follows.
    if (following_sources() != before) refresh_prefetch();
    emit kept_files_changed();
}

std::optional<PlaySource> Playback::source_for_item(const QueueItem& item) const {
    return vantor::source_for_item(item, kept_files_, client_);
}

void Playback::persist_queue() {
    saver_.save_queue(queue_);
    emit queue_changed();
}

void Playback::refresh_prefetch() {
    // The preview's request carries no successor; the queue's waits for its return.
    if (preview_) return;
    engine_.prefetch(following_sources());
}

std::vector<PlaySource> Playback::following_sources() const {
    std::vector<PlaySource> following;
    if (!preferences_.prefs().prefetch_enabled || !queue_.current) return following;
    for (const QueueItem& item : queue_.peek_following(following_reach_secs, following_most)) {
        auto source = source_for_item(item);
        if (!source) break;
        following.push_back(*std::move(source));
    }
    return following;
}

void Playback::refresh_status() {
    status_ = engine_.status();
}

void Playback::store_resume_position() {
    if (status_.state == PlaybackState::Stopped) return;
    queue_.position_secs = status_.position_secs;
    last_queue_save_ = clock_.now();
    persist_queue();
}

std::uint64_t Playback::next_seed() const {
    return shuffle_seed(clock_.unix_ns());
}

void Playback::play_current(std::optional<double> start_at, bool autoplay) {
    if (!queue_.current || *queue_.current >= queue_.items.size()) return stop_playback();
    const QueueItem item = queue_.items[*queue_.current];
    auto source = source_for_item(item);
    if (!source) {
        // The saved position stays for the play that can happen once signed in.
        notices_.set_server_status("Not signed in to Navidrome yet");
        return;
    }
    // Without start_at this is a fresh play: the saved position goes, and the entry joins the
    // history unless a preview runs. With one, even 0, it resumes an entry, so neither happens.
    if (!start_at) queue_.position_secs.reset();
    std::vector<PlaySource> following = following_sources();
    notices_.clear_server_status_starting(playback_error_prefix);
    if (!start_at && !preview_) {
        queue_.push_history(item);
        persist_queue();
    }
    // The number tells this request from earlier ones, and a changed last_request_id_ is how
    // resume_restored_queue sees that a play went out.
    const std::uint64_t request_id = request_counter_++;
    last_request_id_ = request_id;
    request_broke_ = false;
    engine_.send(command::Play{PlayRequest{start_at, *std::move(source), std::move(following), request_id}});
    if (!autoplay) engine_.send(command::Pause{});
    refresh_status();
    playback_clock_.start_track(autoplay ? PlaybackState::Playing : PlaybackState::Paused, item.track_id,
                                start_at.value_or(0), item.duration_secs.value_or(0));
    emit now_playing_changed();
    if (autoplay) extend_queue_with_similar();
}

namespace {

/// Within the track and short of its very end; from the start when the track is shorter.
double restore_position(std::optional<double> saved, std::optional<std::uint32_t> duration_secs) {
    // With a 200 s track, 199.6 becomes 199, while 201 is past the end and gives 0. An unknown
    // length gives 0 as well, since nothing bounds the position.
    if (!saved || !duration_secs || !std::isfinite(*saved) || *saved > *duration_secs) return 0;
    return std::clamp(*saved, 0.0, std::max(0.0, static_cast<double>(*duration_secs) - 1));
}

}  // namespace

void Playback::resume_restored_queue() {
    if (queue_restored_ || !queue_.current || *queue_.current >= queue_.items.size()) return;
    const QueueItem& item = queue_.items[*queue_.current];
    if (!source_for_item(item)) return;
    // Set only once a source exists, so a call before sign-in leaves the restore to a later call.
    queue_restored_ = true;
    refresh_status();
    if (status_.state != PlaybackState::Stopped || !queue_.position_secs) return;
    const std::uint64_t before = last_request_id_;
    play_current(restore_position(queue_.position_secs, item.duration_secs), false);
    if (last_request_id_ != before) restore_request_id_ = last_request_id_;
}

void Playback::reset_for_switch() {
    // Moves past the id of the last request sent, so that one no longer counts as the last. With
    // last at 4 and the counter at 5, last becomes 5 and the counter 6, so the next play can't
    // reuse 5.
    ++last_request_id_;
    request_counter_ = std::max(request_counter_, last_request_id_ + 1);
    queue_.items.clear();
    queue_.order.clear();
    queue_.history.clear();
    queue_.current.reset();
    queue_.position_secs.reset();
    engine_.send(command::Stop{});
    tracker_ = {};
    restore_request_id_.reset();
    // Ends the once-per-run restore, so entries queued later aren't loaded paused by it.
    queue_restored_ = true;
    refresh_status();
    persist_queue();
    emit now_playing_changed();
}

void Playback::refresh_entries(const std::vector<Track>& tracks, const Library& library) {
    // The queue is small and the track list large: index the queue, walk the tracks once.
    StringMap<std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < queue_.items.size(); ++i) positions[queue_.items[i].track_id].push_back(i);
    bool changed = false;
    for (const Track& track : tracks) {
        const auto found = positions.find(track.id);
        if (found == positions.end()) continue;
        const QueueItem fresh = queue_item_from_entry(library, track);
        for (const std::size_t i : found->second) {
            if (queue_.items[i] == fresh) continue;
            queue_.items[i] = fresh;
            changed = true;
        }
    }
    if (!changed) return;
    persist_queue();
    refresh_prefetch();
}

void Playback::stop_playback() {
    engine_.send(command::Stop{});
    tracker_ = {};
    refresh_status();
    emit now_playing_changed();
}

PlaybackState Playback::asked_state() const {
    return playback_clock_.awaits(status_) ? static_cast<PlaybackState>(playback_clock_.state())
                                           : status_.state;
}

void Playback::toggle_play_pause() {
    // Judged by what was asked, so a second press during a slow start resumes instead of pausing
    // again.
    if (asked_state() != PlaybackState::Playing) return resume_or_play();
    pause();
}

void Playback::pause() {
    engine_.send(command::Pause{});
    refresh_status();
    // A slow stream keeps the engine on the track before: the window shows the pause meanwhile.
    if (playback_clock_.awaits(status_)) playback_clock_.set_state(PlaybackState::Paused);
    // During a preview the engine's position belongs to the previewed track, not to the queue's
    // entry.
    if (!preview_) store_resume_position();
    emit now_playing_changed();
}

void Playback::resume_or_play() {
    // The engine is not yet on the requested track, so its pause is simply undone; going by
    // status_ would act on the track before it.
    if (playback_clock_.awaits(status_)) {
        if (asked_state() == PlaybackState::Playing) return;
        engine_.send(command::Resume{});
        refresh_status();
        playback_clock_.set_state(PlaybackState::Playing);
        emit now_playing_changed();
        return;
    }
    switch (status_.state) {
        case PlaybackState::Stopped:
            if (!queue_.items.empty() && (!queue_.current || *queue_.current >= queue_.items.size())) {
                queue_.current = 0;
                persist_queue();
            }
            // Must come before play_current, which leaves the history alone while a preview is
            // set.
            end_preview_silently();
            return play_current(queue_.position_secs, true);
        case PlaybackState::Paused:
            queue_.position_secs.reset();
            engine_.send(command::Resume{});
            refresh_status();
            emit now_playing_changed();
            return extend_queue_with_similar();
        case PlaybackState::Playing: return;
    }
}

void Playback::previous_track() {
    // More than 3 seconds in, going back means the start of this track; so does having nowhere to
    // step back to.
    if (status_.position_secs > 3 || !queue_.current) return seek_to(0);
    const std::size_t before = *queue_.current;
    if (!queue_.step_back()) return seek_to(0);
    const std::size_t now = *queue_.current;
    // step_back has already moved current. The old index is put back so that make_current_and_play
    // makes the move itself.
    queue_.current = before;
    make_current_and_play(now);
}

void Playback::next_track() {
    if (!queue_.current) return;
    const RepeatMode repeat = queue_.repeat;
    // Asking for the next track moves on even under repeat One.
    if (repeat == RepeatMode::One) queue_.repeat = RepeatMode::Off;
    const auto next = queue_.advance();
    // Put back at once, before anything can save the queue, so that the temporary Off isn't kept
    // even when advance finds nothing.
    queue_.repeat = repeat;
    if (next) make_current_and_play(*queue_.current);
}

void Playback::seek_to(double seconds) {
    const double target = std::isnan(seconds) ? 0 : std::max(seconds, 0.0);
    engine_.send(command::Seek{target});
    // The copy is set by hand rather than read back, so the next decision sees the target even if
    // the engine hasn't carried out the seek.
    if (status_.state != PlaybackState::Stopped) {
        status_.position_secs = target;
        playback_clock_.set_position(target);
    }
    emit now_playing_changed();
}

void Playback::seek_relative(double delta_secs) {
    std::optional<double> item_secs;
    if (const auto item = playing_item(); item && item->duration_secs) item_secs = *item->duration_secs;
    const double duration = effective_duration(playback_clock_.duration(), item_secs);
    // Without a known length there's no range to hold the target in, so the press is ignored. In a
    // 200 s track, 10 s back from 4 s gives 0.
    if (duration <= 0) return;
    seek_to(std::clamp(playback_clock_.position() + delta_secs, 0.0, duration));
}

void Playback::cycle_repeat() {
    set_repeat((static_cast<int>(queue_.repeat) + 1) % 3);
}

void Playback::set_repeat(int mode) {
    if (mode < 0 || mode > 2 || mode == static_cast<int>(queue_.repeat)) return;
    queue_.repeat = static_cast<RepeatMode>(mode);
    persist_queue();
    refresh_prefetch();
    extend_queue_with_similar();
}

void Playback::toggle_shuffle() {
    queue_.shuffle = !queue_.shuffle;
    queue_.reshuffle(next_seed());
    persist_queue();
    refresh_prefetch();
    extend_queue_with_similar();
}

void Playback::set_volume(float volume) {
    queue_.volume = std::isnan(volume) ? 1.0F : std::clamp(volume, 0.0F, 1.0F);
    store_volume(engine_.cells(), queue_.volume);
    // A slider sends many levels, so the save is delayed; queue_save_due later brings it to
    // persist_queue.
    saver_.arm(Debounced::Queue);
    emit queue_changed();
}

void Playback::slide_volume(float volume) {
    const float level = std::isnan(volume) ? 1.0F : std::clamp(volume, 0.0F, 1.0F);
    // Sliding down to 0 leaves the last level above 0.01 remembered, so un-muting has something to
    // return to.
    if (!std::isnan(volume) && level > 0.01F) remembered_volume_ = level;
    set_volume(level);
}

void Playback::toggle_mute() {
    if (queue_.volume > 0.001F) {
        remembered_volume_ = queue_.volume;
        return set_volume(0);
    }
    // Muting at 0.6 brings back 0.6. Muting at 0.005 stores that level, but it is too faint to
    // restore, so un-muting gives full level.
    const bool worth_restoring = std::isfinite(remembered_volume_) && remembered_volume_ > 0.01F;
    remembered_volume_ = worth_restoring ? std::min(remembered_volume_, 1.0F) : 1.0F;
    set_volume(remembered_volume_);
}

void Playback::store_speed_everywhere(float speed) {
    store_speed(engine_.cells(), speed);
    status_.speed = speed;
    playback_clock_.set_speed(speed);
}

void Playback::set_speed(bool snap, float speed) {
    float value = std::isnan(speed) ? 1.0F : std::clamp(speed, 0.84F, 1.16F);
    // Holds a fader released near the middle at exact normal speed: 1.004 becomes 1, 1.005 stays.
    if (snap && std::abs(value - 1.0F) < 0.0045F) value = 1.0F;
    store_speed_everywhere(value);
}

void Playback::nudge_speed(float step) {
    float value = std::clamp(engine_.cells().speed.load() + step, 0.84F, 1.16F);
    // Steps land on multiples of 0.005, which also stops float error from building up: 1.013 plus
    // 0.005 is 1.018 and becomes 1.02. The clamp below catches a rounding that leaves the range.
    value = std::abs(value - 1.0F) < 0.002F ? 1.0F : std::round(value * 200.0F) / 200.0F;
    store_speed_everywhere(std::clamp(value, 0.84F, 1.16F));
    const float percent = (value - 1.0F) * 100.0F;
    notices_.show_toast(std::abs(value - 1.0F) < 0.0005F
                            ? std::string("Speed: 1.0x")
                            : fmt::format("Speed: {}{:.1f}%", percent > 0 ? "+" : "", percent));
}

void Playback::reset_speed(bool announce) {
    store_speed_everywhere(1.0F);
    if (announce) notices_.show_toast("Speed: 1.0x");
}

std::chrono::milliseconds Playback::tick_interval() const {
    return status_.state == PlaybackState::Playing ? playing_tick : idle_tick;
}

void Playback::apply_clock_requests() {
    // Cleared as they're read, so a second release without a new drag does nothing.
    const bool seek = std::exchange(seek_drag_, false);
    const bool volume = std::exchange(volume_drag_, false);
    // set_speed takes effect at once, so the release of the fader has nothing to commit.
    speed_drag_ = false;
    if (seek) {
        if (const auto position = playback_clock_.finish_seek_drag()) seek_to(*position);
    }
    if (volume) persist_queue();
}

}  // namespace vantor
