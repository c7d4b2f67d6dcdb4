#pragma once

#include "app/prefs.hpp"
#include "app/save_slot.hpp"
#include "app/task_runner.hpp"
#include "base/clock.hpp"
#include "base/text.hpp"
#include "library/album.hpp"
#include "library/track.hpp"
#include "player/queue/play_queue.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace vantor {

/// The files the player writes by itself, never asking the user to save.
struct SavePaths {
    Path queue;
    Path prefs;
    Path tracks;
    Path library;

    /// Under `$HOME`.
    static SavePaths standard();
};

/// The three saves that wait for a burst of changes to end.
enum class Debounced : std::uint8_t { Queue, Tracks, Prefs };

/// Debounced, generation-guarded writes of `queue.json`, `prefs.json` and the two library caches,
/// and the flush at quit. The owners of the data hand it copies; the writes run on the runner.
///
/// Main thread only. The slots are shared with the write tasks, which outlive nothing: the runner
/// is joined before the `Saver` goes.
class Saver : public QObject {
    Q_OBJECT

  public:
    static constexpr Seconds debounce{0.5};

    Saver(const Clock& clock, TaskRunner& runner, SavePaths paths, QObject* parent = nullptr);

    /// The save is due `debounce` after now; an earlier arming is replaced.
    void arm(Debounced save);
    void disarm(Debounced save);
    bool armed(Debounced save) const;

    /// The tick's first step: asks for each due save, in the order queue, tracks, prefs.
    void fire_due_saves();

    /// Start a write of the copy in the background; a newer request overtakes it.
    void save_queue(const PlayQueue& queue);
    void save_prefs(const Prefs& prefs);
    /// Nothing at all for an empty list. `starred` decides every track's favourite mark.
    void save_tracks(std::vector<Track> tracks, StringSet starred, CancelFlag cancel);
    /// Also for an empty library.
    void save_library(std::vector<Album> albums, CancelFlag cancel);

    /// The same, with the copy taken on the writer's thread by `take`, which must not touch the
    /// main thread's state.
    using TracksCopy = std::function<std::pair<std::vector<Track>, StringSet>()>;
    using AlbumsCopy = std::function<std::vector<Album>()>;
    void save_tracks_from(TracksCopy take, CancelFlag cancel);
    void save_library_from(AlbumsCopy take, CancelFlag cancel);

    /// A write on the calling thread, which still waits for a background write of the file in
    /// progress and voids the ones not yet begun.
    void write_prefs_now(const Prefs& prefs);
    void write_queue_now(const PlayQueue& queue);
    void write_tracks_now(std::vector<Track> tracks, const StringSet& starred, const CancelFlag& cancel);

    /// Voids every cache save already requested, for a server switch; also drops the tracks
    /// deadline. A sync notes `cache_generation` when it starts and compares it at its end.
    void void_cache_saves();
    std::uint64_t tracks_generation() const { return slots_->tracks.generation(); }
    std::uint64_t library_generation() const { return slots_->library.generation(); }

    /// While the mini player is open, quit always writes the preferences.
    void set_mini_player_open(bool open) { mini_player_open_ = open; }

    /// At quit, on the main thread: asks for the pending tracks cache, the queue and the pending
    /// preferences, in that order, as synchronous writes, then waits for the writes in progress.
    void flush_on_quit();

    /// The track list with each favourite mark taken from `starred`, as the cache keeps it.
    static void mark_starred(std::vector<Track>& tracks, const StringSet& starred);

  signals:
    /// Due: answer with `save_queue`, `save_tracks` or `save_prefs`.
    void queue_save_due();
    void tracks_save_due();
    void prefs_save_due();

    /// At quit: answer with a `write_*_now`. The queue's owner stores the position first.
    void quit_tracks_wanted();
    void quit_queue_wanted();
    void quit_prefs_wanted();

  private:
    struct Slots {
        SaveSlot queue;
        SaveSlot prefs;
        SaveSlot tracks;
        SaveSlot library;
    };

    std::optional<Instant>& deadline(Debounced save);
    bool take_due(Debounced save, Instant now);

    const Clock& clock_;
    TaskRunner& runner_;
    SavePaths paths_;
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
    std::optional<Instant> queue_deadline_;
    std::optional<Instant> tracks_deadline_;
    std::optional<Instant> prefs_deadline_;
    bool mini_player_open_ = false;
};

}  // namespace vantor
