#include "app/playback.hpp"

#include "app/engine_prefs.hpp"
#include "app/play_source.hpp"
#include "app/prefs_change.hpp"
#include "app/queue_entry.hpp"
#include "base/overloaded.hpp"
#include "base/random.hpp"
#include "library/query/similar_tracks.hpp"

#include <cmath>

namespace vantor {

namespace {

constexpr std::string_view playback_error_prefix = "Playback error:";

}  // namespace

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
    if (queue_.volume > 0.01F) remembered_volume_ = queue_.volume;
    apply_engine_prefs(
        engine_.cells(), [this](EngineCommand command) { engine_.send(std::move(command)); },
        preferences_.prefs(),
        prefs_effect::replay_gain | prefs_effect::equaliser | prefs_effect::output_device);
    connect(&saver_, &Saver::queue_save_due, this, [this] { persist_queue(); });
    connect(&saver_, &Saver::quit_queue_wanted, this, [this] {
        refresh_status();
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
    const auto next = queue_.current ? queue_.peek_next() : std::nullopt;
    const auto before = next ? source_for_item(*next) : std::nullopt;
    kept_files_ = std::move(kept_files);
    // The next entry's kept file may have come or gone: the prefetch follows.
    if (next && source_for_item(*next) != before) refresh_prefetch();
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
    std::optional<PlaySource> next;
    if (preferences_.prefs().prefetch_enabled && queue_.current) {
        if (const auto item = queue_.peek_next()) next = source_for_item(*item);
    }
    engine_.prefetch(std::move(next));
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
    if (!start_at) queue_.position_secs.reset();
    std::optional<PlaySource> next;
    if (preferences_.prefs().prefetch_enabled) {
        if (const auto following = queue_.peek_next()) next = source_for_item(*following);
    }
    notices_.clear_server_status_starting(playback_error_prefix);
    if (!start_at && !preview_) {
        queue_.push_history(item);
        persist_queue();
    }
    const std::uint64_t request_id = request_counter_++;
    last_request_id_ = request_id;
    request_broke_ = false;
    engine_.send(command::Play{PlayRequest{start_at, *std::move(source), std::move(next), request_id}});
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
    if (!saved || !duration_secs || !std::isfinite(*saved) || *saved > *duration_secs) return 0;
    return std::clamp(*saved, 0.0, std::max(0.0, static_cast<double>(*duration_secs) - 1));
}

}  // namespace

void Playback::resume_restored_queue() {
    if (queue_restored_ || !queue_.current || *queue_.current >= queue_.items.size()) return;
    const QueueItem& item = queue_.items[*queue_.current];
    if (!source_for_item(item)) return;
    queue_restored_ = true;
    refresh_status();
    if (status_.state != PlaybackState::Stopped || !queue_.position_secs) return;
    const std::uint64_t before = last_request_id_;
    play_current(restore_position(queue_.position_secs, item.duration_secs), false);
    if (last_request_id_ != before) restore_request_id_ = last_request_id_;
}

void Playback::extend_queue_with_similar() {
    if (library_ == nullptr || preview_ || preferences_.prefs().queue_end != QueueEnd::PlaySimilar ||
        sleep_.mode == SleepMode::EndOfTrack || !queue_.current || queue_.repeat != RepeatMode::Off ||
        queue_.peek_next()) {
        return;
    }
    const auto library = library_->library();
    if (library->tracks.tracks.empty() || !library->album_keys || !library->track_keys) return;
    const std::string& seed_id = queue_.items[*queue_.current].track_id;
    if (similar_seed_ == seed_id) return;
    similar_seed_ = seed_id;
    StringSet excluded;
    for (const QueueItem& item : queue_.items) excluded.insert(item.track_id);
    for (const QueueItem& item : queue_.history) excluded.insert(item.track_id);
    const TrackPositions found =
        similar_tracks(library->tracks, library->library, *library->album_keys, library->track_keys->albums(),
                       SimilarSeed{seed_id, std::nullopt, next_seed(), &excluded});
    if (found.empty()) return;
    std::vector<QueueItem> added;
    for (const auto position : found) {
        added.push_back(queue_item_from_entry(library->library, library->tracks.tracks[position]));
    }
    const std::size_t count = added.size();
    queue_.append(std::move(added));
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(fmt::format("Added {} similar tracks", count));
}

void Playback::reset_for_switch() {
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

void Playback::play_items(std::vector<QueueItem> items, std::size_t start_index, bool shuffle) {
    if (items.empty()) return;
    const std::uint64_t seed = next_seed();
    // A clock in microseconds makes the seed itself a multiple of 1000; one step mixes it.
    const std::size_t start =
        shuffle ? Xorshift(seed).below(items.size()) : std::min(start_index, items.size() - 1);
    queue_.shuffle = shuffle;
    queue_.items = std::move(items);
    queue_.current = start;
    queue_.reshuffle(seed);
    similar_seed_.reset();
    auto_skip_count_ = 0;
    persist_queue();
    end_preview_silently();
    play_current(std::nullopt, true);
}

void Playback::queue_track(QueueItem item) {
    const std::string title = item.title;
    queue_.append({std::move(item)});
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(fmt::format("Queued: {}", title));
}

void Playback::queue_next(QueueItem item) {
    const std::string title = item.title;
    queue_.insert_next({std::move(item)});
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(fmt::format("Next: {}", title));
}

void Playback::add_items(std::vector<QueueItem> items, bool next) {
    if (next) {
        queue_.insert_next(std::move(items));
    } else {
        queue_.append(std::move(items));
    }
    persist_queue();
    refresh_prefetch();
}

std::optional<std::size_t> Playback::find_entry(std::size_t index, const std::string& track_id) {
    const auto found = find_nearest_queue_entry(queue_.items, track_id, index);
    if (!found) notices_.show_toast("That track is no longer in the queue");
    return found;
}

void Playback::make_current_and_play(std::size_t index) {
    queue_.current = index;
    persist_queue();
    end_preview_silently();
    play_current(std::nullopt, true);
}

void Playback::play_queue_item(int index, const QString& track_id) {
    if (const auto found = find_entry(static_cast<std::size_t>(std::max(index, 0)), track_id.toStdString())) {
        make_current_and_play(*found);
    }
}

void Playback::remove_queue_item(int index, const QString& track_id) {
    const auto found = find_entry(static_cast<std::size_t>(std::max(index, 0)), track_id.toStdString());
    if (!found) return;
    if (!queue_.remove(*found)) {
        persist_queue();
        refresh_prefetch();
        extend_queue_with_similar();
        return;
    }
    if (status_.state == PlaybackState::Playing) {
        persist_queue();
        end_preview_silently();
        return play_current(std::nullopt, true);
    }
    // The saved position belonged to the entry that is gone.
    queue_.position_secs.reset();
    persist_queue();
    stop_playback();
}

void Playback::move_entry(std::size_t from, std::size_t to) {
    queue_.move_item(from, to);
    persist_queue();
    refresh_prefetch();
    extend_queue_with_similar();
}

void Playback::move_queue_item(int from_index, const QString& from_id, int onto_index,
                               const QString& onto_id) {
    const auto from = find_nearest_queue_entry(queue_.items, from_id.toStdString(),
                                               static_cast<std::size_t>(std::max(from_index, 0)));
    const auto onto = find_nearest_queue_entry(queue_.items, onto_id.toStdString(),
                                               static_cast<std::size_t>(std::max(onto_index, 0)));
    if (!from || !onto) return notices_.show_toast("That track is no longer in the queue");
    // Above the entry dropped on: past it when coming from above, since the entry leaves first.
    const std::size_t to = *from < *onto ? *onto - 1 : *onto;
    if (to == *from) return;
    move_entry(*from, to);
}

void Playback::move_queue_item_to_top(int index, const QString& track_id) {
    const auto found = find_entry(static_cast<std::size_t>(std::max(index, 0)), track_id.toStdString());
    if (!found || *found == 0) return;
    move_entry(*found, 0);
}

void Playback::clear_queue() {
    queue_.items.clear();
    queue_.current.reset();
    queue_.order.clear();
    queue_.position_secs.reset();
    similar_seed_.reset();
    end_preview_silently();
    stop_playback();
    persist_queue();
}

void Playback::clear_history() {
    queue_.history.clear();
    persist_queue();
}

void Playback::toggle_play_pause() {
    if (status_.state != PlaybackState::Playing) return resume_or_play();
    pause();
}

void Playback::pause() {
    engine_.send(command::Pause{});
    refresh_status();
    if (!preview_) store_resume_position();
    emit now_playing_changed();
}

void Playback::resume_or_play() {
    switch (status_.state) {
        case PlaybackState::Stopped:
            if (!queue_.items.empty() && (!queue_.current || *queue_.current >= queue_.items.size())) {
                queue_.current = 0;
                persist_queue();
            }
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
    if (status_.position_secs > 3 || !queue_.current) return seek_to(0);
    const std::size_t before = *queue_.current;
    if (!queue_.step_back()) return seek_to(0);
    const std::size_t now = *queue_.current;
    queue_.current = before;
    make_current_and_play(now);
}

void Playback::next_track() {
    if (!queue_.current) return;
    const RepeatMode repeat = queue_.repeat;
    // Asking for the next track moves on even under repeat One.
    if (repeat == RepeatMode::One) queue_.repeat = RepeatMode::Off;
    const auto next = queue_.advance();
    queue_.repeat = repeat;
    if (next) make_current_and_play(*queue_.current);
}

void Playback::seek_to(double seconds) {
    const double target = std::isnan(seconds) ? 0 : std::max(seconds, 0.0);
    engine_.send(command::Seek{target});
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
    if (duration <= 0) return;
    seek_to(std::clamp(playback_clock_.position() + delta_secs, 0.0, duration));
}

void Playback::cycle_repeat() {
    queue_.repeat = static_cast<RepeatMode>((static_cast<int>(queue_.repeat) + 1) % 3);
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
    saver_.arm(Debounced::Queue);
    emit queue_changed();
}

void Playback::slide_volume(float volume) {
    const float level = std::isnan(volume) ? 1.0F : std::clamp(volume, 0.0F, 1.0F);
    if (!std::isnan(volume) && level > 0.01F) remembered_volume_ = level;
    set_volume(level);
}

void Playback::toggle_mute() {
    if (queue_.volume > 0.001F) {
        remembered_volume_ = queue_.volume;
        return set_volume(0);
    }
    const bool worth_restoring = std::isfinite(remembered_volume_) && remembered_volume_ > 0.01F;
    remembered_volume_ = worth_restoring ? std::min(remembered_volume_, 1.0F) : 1.0F;
    set_volume(remembered_volume_);
}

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
    notices_.set_server_status(fmt::format("Playback error: {}", message));
}

void Playback::on_track_failed(const std::string& message) {
    request_broke_ = true;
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

void Playback::on_handover_failed(const std::string& message) {
    request_broke_ = true;
    tracker_ = {};
    refresh_status();
    if (sleep_.mode == SleepMode::EndOfTrack) {
        sleep_.mode = SleepMode::Off;
        notices_.show_toast("Sleep timer finished");
        return;
    }
    if (auto_skip_count_ < 255) ++auto_skip_count_;
    if (auto_skip_count_ > 2 || !queue_.advance()) return show_playback_error(message);
    persist_queue();
    play_current(std::nullopt, true);
}

void Playback::on_output_failed(const event::OutputFailed& failed) {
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
                               on_track_failed(other.message);
                           } else {
                               on_handover_failed(other.message);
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
    if (now.state != status_.state || now.track_id != status_.track_id) {
        refresh = true;
        emit now_playing_changed();
    } else if (now.state == PlaybackState::Playing && run % 15 == 0) {
        emit now_playing_changed();
    }
    refresh = refresh || now.state == PlaybackState::Playing;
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
}

SleepDisplay Playback::sleep_display() const {
    switch (sleep_.mode) {
        case SleepMode::EndOfTrack: return {"End", std::nullopt};
        case SleepMode::Minutes:
            return {sleep_label(std::chrono::duration<float>(sleep_.deadline - clock_.now()).count()),
                    sleep_.minutes};
        case SleepMode::Off: break;
    }
    return {};
}

SleepDisplay Playback::run_sleep_timer() {
    if (sleep_.mode != SleepMode::Minutes) return sleep_display();
    const float remaining = std::chrono::duration<float>(sleep_.deadline - clock_.now()).count();
    if (remaining <= 0) {
        engine_.send(command::Pause{});
        sleep_ = {};
        refresh_status();
        // The fade ends in silence; the listener's volume returns only once nothing sounds.
        restore_volume_when_paused_ = true;
        notices_.show_toast("Sleep timer paused playback");
        return {};
    }
    if (remaining <= 5) {
        sleep_.fading = true;
        // From the volume as it is now, so that a change during the fade is heard and kept.
        store_volume(engine_.cells(), faded_volume(remaining, queue_.volume));
    }
    return sleep_display();
}

void Playback::set_sleep_timer(std::optional<std::uint32_t> minutes, bool end_of_track) {
    if (sleep_.mode == SleepMode::Minutes && sleep_.fading) store_volume(engine_.cells(), queue_.volume);
    if (end_of_track) {
        sleep_ = {SleepMode::EndOfTrack};
        notices_.show_toast("Sleep timer: end of track");
    } else if (minutes && *minutes != 0) {
        sleep_ = {SleepMode::Minutes, *minutes, clock_.now() + std::chrono::minutes(*minutes)};
        notices_.show_toast(fmt::format("Sleep timer: {} min", *minutes));
    } else {
        sleep_ = {};
        notices_.show_toast("Sleep timer off");
    }
    playback_clock_.set_sleep(end_of_track ? SleepDisplay{"End", std::nullopt}
                              : sleep_.mode == SleepMode::Minutes
                                  ? SleepDisplay{fmt::format("{}m", sleep_.minutes), sleep_.minutes}
                                  : SleepDisplay{});
}

void Playback::store_speed_everywhere(float speed) {
    store_speed(engine_.cells(), speed);
    status_.speed = speed;
    playback_clock_.set_speed(speed);
}

void Playback::set_speed(bool snap, float speed) {
    float value = std::isnan(speed) ? 1.0F : std::clamp(speed, 0.84F, 1.16F);
    if (snap && std::abs(value - 1.0F) < 0.0045F) value = 1.0F;
    store_speed_everywhere(value);
}

void Playback::nudge_speed(float step) {
    float value = std::clamp(engine_.cells().speed.load() + step, 0.84F, 1.16F);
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

void Playback::use_library(LibraryStore& library) {
    library_ = &library;
    connect(library_, &LibraryStore::album_action_due, this,
            [this](const QString& album_id, PendingAlbumAction action) {
                run_album_action(album_id.toStdString(), action);
            });
}

void Playback::run_album_action(const std::string& album_id, const PendingAlbumAction& action) {
    switch (action.kind) {
        case PendingAlbumAction::Kind::Play: return play_album(album_id, action.start_index, action.shuffle);
        case PendingAlbumAction::Kind::PlayNext: return queue_album_next(album_id);
        case PendingAlbumAction::Kind::Queue: return queue_album(album_id);
    }
}

void Playback::play_album(const std::string& album_id, std::size_t start_index, bool shuffle) {
    if (library_ == nullptr) return;
    if (auto items = library_->album_queue_items(album_id))
        return play_items(*std::move(items), start_index, shuffle);
    library_->load_album_tracks(album_id, {PendingAlbumAction::Kind::Play, start_index, shuffle});
}

void Playback::queue_album(const std::string& album_id) {
    if (library_ == nullptr) return;
    auto items = library_->album_queue_items(album_id);
    if (!items) return library_->load_album_tracks(album_id, {PendingAlbumAction::Kind::Queue});
    const std::size_t count = items->size();
    queue_.append(*std::move(items));
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(fmt::format("Added {} tracks to queue", count));
}

void Playback::queue_album_next(const std::string& album_id) {
    if (library_ == nullptr) return;
    auto items = library_->album_queue_items(album_id);
    if (!items) return library_->load_album_tracks(album_id, {PendingAlbumAction::Kind::PlayNext});
    const std::size_t count = items->size();
    queue_.insert_next(*std::move(items));
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(fmt::format("Playing {} tracks next", count));
}

void Playback::play_similar(const std::string& track_id, const std::string& album_id) {
    if (library_ == nullptr) return;
    const auto library = library_->library();
    if (library->tracks.tracks.empty() || !library->album_keys || !library->track_keys) {
        return play_album(album_id, 0, true);
    }
    const StringSet excluded;
    const TrackPositions found = similar_tracks(
        library->tracks, library->library, *library->album_keys, library->track_keys->albums(),
        SimilarSeed{track_id, album_id.empty() ? std::nullopt : std::optional<std::string_view>(album_id),
                    next_seed(), &excluded});
    if (found.empty()) return notices_.show_toast("No similar tracks found");
    std::vector<QueueItem> items;
    items.reserve(found.size());
    for (const auto position : found) {
        items.push_back(queue_item_from_entry(library->library, library->tracks.tracks[position]));
    }
    const std::size_t count = items.size();
    play_items(std::move(items), 0, false);
    notices_.show_toast(fmt::format("Playing {} similar tracks", count));
}

void Playback::surprise_album(bool play, const std::vector<std::size_t>& candidates) {
    if (library_ == nullptr) return;
    const auto library = library_->library();
    const auto& albums = library->library.albums;
    const std::size_t count = candidates.empty() ? albums.size() : candidates.size();
    if (count == 0) return notices_.show_toast("Library is empty");
    // One step of the generator first: a clock that ticks in microseconds would pick the first.
    const std::size_t pick = Xorshift(next_seed()).below(count);
    const std::size_t position = candidates.empty() ? pick : candidates[pick];
    if (position >= albums.size()) return;
    const Album& album = albums[position];
    const std::string text = fmt::format("{} — {}", album.artist, album.name);
    emit navigate_wanted(NavTarget{AlbumPage{album.id}});
    if (!play) return notices_.show_toast(text);
    if (auto items = library_->album_queue_items(album.id)) {
        play_items(*std::move(items), 0, false);
        return notices_.show_toast(fmt::format("Playing {}", text));
    }
    library_->load_album_tracks(album.id, {PendingAlbumAction::Kind::Play, 0, false});
}

double preview_start_secs(std::optional<std::uint32_t> duration_secs, std::uint8_t start_pct) {
    const double duration = duration_secs ? static_cast<double>(*duration_secs) : 180.0;
    const double fraction = std::clamp(static_cast<double>(start_pct) / 100.0, 0.1, 0.85);
    return std::min(duration * fraction, std::max(duration - 4, 0.0));
}

std::optional<QueueItem> Playback::playing_item() const {
    if (preview_) return preview_->item;
    if (queue_.current && *queue_.current < queue_.items.size()) return queue_.items[*queue_.current];
    return std::nullopt;
}

void Playback::start_preview(QueueItem item) {
    auto source = source_for_item(item);
    if (!source) return notices_.set_server_status("Not signed in to Navidrome yet");
    PreviewState state{std::move(item)};
    if (preview_) {
        state.return_position_secs = preview_->return_position_secs;
        state.before = preview_->before;
    } else if (queue_.current && *queue_.current < queue_.items.size()) {
        state.return_position_secs = playback_clock_.position();
        state.before = status_.state == PlaybackState::Playing ? PreviewState::Before::Playing
                                                               : PreviewState::Before::Paused;
    }
    const std::uint32_t duration = state.item.duration_secs.value_or(180);
    const double start = preview_start_secs(state.item.duration_secs, preferences_.prefs().preview_start_pct);
    const std::string title = state.item.title;
    const std::string track_id = state.item.track_id;
    preview_ = std::move(state);
    tracker_ = {};
    const std::uint64_t request_id = request_counter_++;
    last_request_id_ = request_id;
    request_broke_ = false;
    engine_.send(command::Play{PlayRequest{start, *std::move(source), std::nullopt, request_id}});
    refresh_status();
    playback_clock_.start_track(PlaybackState::Playing, track_id, start, duration);
    emit now_playing_changed();
    notices_.show_toast(fmt::format("Previewing {} (Esc to return)", title));
}

void Playback::end_preview(bool keep) {
    if (!preview_) return;
    PreviewState ended = *std::exchange(preview_, std::nullopt);
    if (!keep) {
        if (ended.before == PreviewState::Before::Nothing) return stop_playback();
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

void Playback::apply_clock_requests() {
    const bool seek = std::exchange(seek_drag_, false);
    const bool volume = std::exchange(volume_drag_, false);
    speed_drag_ = false;
    if (seek) {
        if (const auto position = playback_clock_.finish_seek_drag()) seek_to(*position);
    }
    if (volume) persist_queue();
}

}  // namespace vantor
