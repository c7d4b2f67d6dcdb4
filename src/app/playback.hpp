#pragma once

#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/playback_clock.hpp"
#include "app/preferences.hpp"
#include "app/saver.hpp"
#include "app/scrobble_tracker.hpp"
#include "app/sleep_timer.hpp"

#include <QObject>

#ifndef Q_MOC_RUN
#include "library/library.hpp"
#include "library/nav_target.hpp"
#include "player/engine/engine.hpp"
#include "player/queue/play_queue.hpp"
#include "server/subsonic_client.hpp"
#endif

#include <functional>
#include <unordered_map>

namespace vantor {

/// An audition of one track from a point inside it, and what to go back to afterwards.
struct PreviewState {
    enum class Before : std::uint8_t { Paused, Playing, Nothing };
    QueueItem item;
    double return_position_secs = 0;
    Before before = Before::Nothing;
};

/// Where a preview of a track of `duration_secs` (unknown: 180 s) starts, at `start_pct` percent
/// (held to 10..85) and never in its last four seconds.
double preview_start_secs(std::optional<std::uint32_t> duration_secs, std::uint8_t start_pct);

/// The queue and the engine: every way of playing music ends in one of these operations, and the
/// tick keeps the queue, the clock and the play reports in step with what the engine says.
///
/// Main thread only. Decisions read the status copy, refreshed after every command and tick.
class Playback : public QObject {
    Q_OBJECT
    Q_PROPERTY(int repeat READ repeat NOTIFY queue_changed)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY queue_changed)
    Q_PROPERTY(float volume READ volume NOTIFY queue_changed)

  public:
    static constexpr std::chrono::milliseconds playing_tick{33};
    static constexpr std::chrono::milliseconds idle_tick{200};

    Playback(const Clock& clock, Notices& notices, Saver& saver, Preferences& preferences,
             EngineHandle& engine, PlaybackClock& playback_clock, PlayQueue queue, QObject* parent = nullptr);

    const PlayQueue& queue() const { return queue_; }
    PlaybackClock& clock() { return playback_clock_; }
    const PlaybackStatus& status() const { return status_; }
    std::uint64_t last_request_id() const { return last_request_id_; }

    /// Signed in: the stream URLs come from this. None while signed out.
    void set_subsonic_client(std::optional<SubsonicClient> client);
    /// Whether the signed-in server is known to be away just now.
    void set_server_gone_check(std::function<bool()> server_gone) { server_gone_ = std::move(server_gone); }
    /// The server was found away: the similar tracks added while it answered that aren't kept make
    /// way for a mix of kept ones.
    void keep_mix_playable();
    /// The downloaded files of the current account, by track id. The prefetch follows a change of
    /// the next entry's file.
    void set_kept_files(std::unordered_map<std::string, Path> kept_files);
    const std::unordered_map<std::string, Path>& kept_files() const { return kept_files_; }

    std::optional<PlaySource> source_for_item(const QueueItem& item) const;

    void play_items(std::vector<QueueItem> items, std::size_t start_index, bool shuffle);
    void play_current(std::optional<double> start_at, bool autoplay);
    /// Once per run, as soon as the current entry has a source: the saved queue is loaded paused
    /// at its saved position. Its failure never skips.
    void resume_restored_queue();
    /// Where similar tracks and albums come from; album commands wait here for their tracks.
    void use_library(LibraryStore& library);
    /// At the last entry, with the queue set to go on with similar music: appends tracks like it,
    /// once per entry.
    void extend_queue_with_similar();

    /// Forgets the queue, its history and what plays, whose ids belong to the server left behind.
    void reset_for_switch();
    /// Entries of these tracks take their newest details; the prefetch follows.
    void refresh_entries(const std::vector<Track>& tracks, const Library& library);
    void queue_track(QueueItem item);
    void queue_next(QueueItem item);
    /// Puts the items at the end of the queue, or right after the current entry; says nothing.
    void add_items(std::vector<QueueItem> items, bool next);
    /// An album's tracks are loaded first when they are not known; the command then waits.
    void play_album(const std::string& album_id, std::size_t start_index, bool shuffle);
    void queue_album(const std::string& album_id);
    void queue_album_next(const std::string& album_id);
    /// A queue of tracks like this one; the album shuffled when no tracks are known.
    void play_similar(const std::string& track_id, const std::string& album_id);
    /// A random album of `candidates` (positions in the library in use), or of the whole library
    /// when there are none. It is opened through `navigate_wanted`, and played with `play`.
    void surprise_album(bool play, const std::vector<std::size_t>& candidates = {});

    /// Hears `item` from a point inside it without touching the queue. A preview started during
    /// another returns to where the first began.
    void start_preview(QueueItem item);
    /// Back to what played before, or with `keep` carries on with the previewed track in the queue.
    Q_INVOKABLE void end_preview(bool keep);
    const std::optional<PreviewState>& preview() const { return preview_; }
    Q_INVOKABLE bool previewing() const { return preview_.has_value(); }
    /// The previewed track while a preview runs, else the queue's current entry.
    std::optional<QueueItem> playing_item() const;
    /// The same without a copy, for what looks on every tick; valid until the queue or preview changes.
    const QueueItem* playing_entry() const;

    /// A seek surface, the volume slider or the speed fader began a drag; the release commits it.
    Q_INVOKABLE void mark_seek_drag() { seek_drag_ = true; }
    Q_INVOKABLE void mark_volume_drag() { volume_drag_ = true; }
    Q_INVOKABLE void mark_speed_drag() { speed_drag_ = true; }
    /// At the button's release: the seek drag seeks once, the volume drag saves the queue.
    Q_INVOKABLE void apply_clock_requests();
    /// The entry the user saw at `index`, found again by its track id if it moved.
    Q_INVOKABLE void play_queue_item(int index, const QString& track_id);
    Q_INVOKABLE void remove_queue_item(int index, const QString& track_id);
    /// A dragged entry dropped on another: it lands directly above that one. Playback goes on.
    Q_INVOKABLE void move_queue_item(int from_index, const QString& from_id, int onto_index,
                                     const QString& onto_id);
    Q_INVOKABLE void move_queue_item_to_top(int index, const QString& track_id);
    /// Empties the queue and stops what plays; the history stays.
    Q_INVOKABLE void clear_queue();
    Q_INVOKABLE void clear_history();
    Q_INVOKABLE void toggle_play_pause();
    /// Pauses whatever the state, keeping the position for the next start.
    void pause();
    void resume_or_play();
    void stop_playback();
    Q_INVOKABLE void previous_track();
    Q_INVOKABLE void next_track();
    Q_INVOKABLE void seek_to(double seconds);
    Q_INVOKABLE void seek_relative(double delta_secs);
    Q_INVOKABLE void cycle_repeat();
    /// 0 off, 1 all, 2 one; any other number leaves the mode as it is.
    void set_repeat(int mode);
    Q_INVOKABLE void toggle_shuffle();
    /// 0..1; saved with the queue half a second after the last change.
    Q_INVOKABLE void set_volume(float volume);
    /// The volume slider: as `set_volume`, and a level above 0.01 is what un-muting brings back.
    /// A level that is not a number is full level and leaves the remembered one alone.
    Q_INVOKABLE void slide_volume(float volume);
    /// Silence, or back to the remembered level (full level when none is worth restoring).
    Q_INVOKABLE void toggle_mute();

    /// 0.84..1.16; with `snap`, close to 1 is 1.
    Q_INVOKABLE void set_speed(bool snap, float speed);
    /// A step of the pitch keys, with a toast of the new speed.
    Q_INVOKABLE void nudge_speed(float step);
    /// How far one press of a pitch key or an arrow on the speed fader moves the speed.
    static constexpr float speed_key_step = 0.005F;
    /// Normal speed again; `announce` says so in a toast.
    Q_INVOKABLE void reset_speed(bool announce);
    /// Minutes, the end of the track, or off (no minutes, or 0).
    void set_sleep_timer(std::optional<std::uint32_t> minutes, bool end_of_track);
    /// The same for the views: `minutes` of 0 or less is no minutes timer.
    Q_INVOKABLE void choose_sleep_timer(int minutes, bool end_of_track) {
        set_sleep_timer(minutes > 0 ? std::optional<std::uint32_t>(minutes) : std::nullopt, end_of_track);
    }
    const SleepTimer& sleep_timer() const { return sleep_; }

    /// The periodic step: engine events, status, play reports and the periodic queue save.
    void tick(std::uint64_t run);
    /// How long the tick sleeps next.
    std::chrono::milliseconds tick_interval() const;

    int repeat() const { return static_cast<int>(queue_.repeat); }
    bool shuffle() const { return queue_.shuffle; }
    float volume() const { return queue_.volume; }

  signals:
    void queue_changed();
    /// A play report for the server: now playing, or a play heard long enough to count.
    void scrobble_wanted(const QString& track_id, bool submission);
    /// What plays, or how: a start, a seek, a pause, another entry.
    void now_playing_changed();
    /// Every half second while a track plays, for the system's now-playing position; nothing that
    /// the window shows changed.
    void now_playing_position_due();
    void kept_files_changed();
    /// A stream failed because nothing answered for the server.
    void server_unreached();
    /// A command wants this album's page shown.
    void navigate_wanted(const vantor::NavTarget& target);

  private:
    /// Starts the status line of a failed play; the next start clears it.
    static constexpr std::string_view playback_error_prefix = "Playback error:";

    void persist_queue();
    void refresh_prefetch();
    /// The entries that follow the current one, as far as the engine may join them before the
    /// listener reaches the first; none with prefetch off, and none past one without a source.
    std::vector<PlaySource> following_sources() const;
    void refresh_status();
    /// What was asked of the engine last: its state, or while it is still on the track before the
    /// one asked for, what the window shows.
    PlaybackState asked_state() const;
    void store_resume_position();
    std::uint64_t next_seed() const;
    std::optional<std::size_t> find_entry(std::size_t index, const std::string& track_id);
    void make_current_and_play(std::size_t index);
    /// Moves one entry with `current` and the shuffle order following it, then saves.
    void move_entry(std::size_t from, std::size_t to);
    void apply_prefs(std::uint64_t effects);

    void on_started(const event::TrackStarted& started, bool& refresh);
    void on_ended();
    void on_track_failed(const std::string& message, FailureKind kind);
    void on_handover_failed(const std::string& message, FailureKind kind);
    void on_output_failed(const event::OutputFailed& failed);
    void show_playback_error(const std::string& message);
    /// The tick's sleep step: what the pill shows now.
    SleepDisplay run_sleep_timer();
    SleepDisplay sleep_display() const;
    void store_speed_everywhere(float speed);

    const Clock& clock_;
    Notices& notices_;
    Saver& saver_;
    Preferences& preferences_;
    EngineHandle& engine_;
    PlaybackClock& playback_clock_;
    PlayQueue queue_;
    PlaybackStatus status_;
    std::optional<SubsonicClient> client_;
    std::unordered_map<std::string, Path> kept_files_;
    std::function<bool()> server_gone_;
    std::uint64_t request_counter_ = 1;
    std::uint64_t last_request_id_ = 0;
    std::optional<std::uint64_t> restore_request_id_;
    std::uint8_t auto_skip_count_ = 0;
    /// The current request failed or lost its device, so its end is no cue to go on.
    bool request_broke_ = false;
    bool queue_restored_ = false;
    QMetaObject::Connection restored_naming_;
    ScrobbleTracker tracker_;
    SleepTimer sleep_;
    void end_preview_silently() { preview_.reset(); }
    void run_album_action(const std::string& album_id, const PendingAlbumAction& action);
    /// The restored queue and history take the names of the library in view.
    void name_restored_entries();
    /// The album's tracks at the end of the queue, or after the current entry; loaded first if need be.
    void add_album(const std::string& album_id, bool next);

    LibraryStore* library_ = nullptr;
    std::optional<PreviewState> preview_;
    bool seek_drag_ = false;
    bool volume_drag_ = false;
    bool speed_drag_ = false;
    /// What un-muting restores; not saved.
    float remembered_volume_ = 1.0F;
    std::optional<std::string> similar_seed_;
    /// What the last similar-tracks mix added.
    StringSet mixed_ids_;
    /// The timer paused playback during its fade; the volume comes back once the engine is paused.
    bool restore_volume_when_paused_ = false;
    Instant last_queue_save_{};
};

}  // namespace vantor
