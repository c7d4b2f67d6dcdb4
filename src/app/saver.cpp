/*
 * Decides when the queue, preferences, track and library files are written, and keeps their writes
 * in order. A debounced save is armed with a deadline; `fire_due_saves` turns a passed deadline
 * into a signal and writes nothing itself. The save methods then hand a task to the runner, while
 * the `write_..._now` methods write on the calling thread. Both take a number from the file's slot
 * first, and a save whose number is no longer the newest is dropped.
 */
#include "app/saver.hpp"

#include "base/paths.hpp"
#include "library/cache_files.hpp"
#include "player/queue/saved_queue.hpp"

namespace vantor {

SavePaths SavePaths::standard() {
    return {queue_json_path(), prefs_path(), tracks_cache_path(), library_cache_path()};
}

Saver::Saver(const Clock& clock, TaskRunner& runner, SavePaths paths, QObject* parent)
    : QObject(parent), clock_(clock), runner_(runner), paths_(std::move(paths)) {}

// The one mapping from a kind of save to its deadline. The library has none: its saves go straight
// to the runner.
std::optional<Instant>& Saver::deadline(Debounced save) {
    switch (save) {
        case Debounced::Queue: return queue_deadline_;
        case Debounced::Tracks: return tracks_deadline_;
        case Debounced::Prefs: return prefs_deadline_;
    }
    std::abort();
}

void Saver::arm(Debounced save) {
    // Arming again replaces the deadline, so a burst of changes ends in one save: armed at 0 s and
    // again at 1 s, it falls due at 1 s plus `debounce`.
    deadline(save) = clock_.now() + std::chrono::duration_cast<Instant::duration>(debounce);
}

void Saver::disarm(Debounced save) {
    deadline(save).reset();
}

bool Saver::armed(Debounced save) const {
    return const_cast<Saver*>(this)->deadline(save).has_value();
}

bool Saver::take_due(Debounced save, Instant now) {
    auto& due = deadline(save);
    if (!due || *due > now) return false;
    // Cleared before the caller emits, so a receiver that arms the same save again keeps its new
    // deadline.
    due.reset();
    return true;
}

void Saver::fire_due_saves() {
    const Instant now = clock_.now();
    if (take_due(Debounced::Queue, now)) emit queue_save_due();
    if (take_due(Debounced::Tracks, now)) emit tracks_save_due();
    if (take_due(Debounced::Prefs, now)) emit prefs_save_due();
}

void Saver::save_queue(const PlayQueue& queue) {
    // Taken here and not in the task, so the order of calls decides, not the order in which tasks
    // run. If saves 4 and 5 are waiting and 5 runs first, 4 finds the newer number and writes
    // nothing. The task captures the queue by value and doesn't use `this`.
    const std::uint64_t generation = slots_->queue.request();
    runner_.run([shared = slots_, path = paths_.queue, generation, queue] {
        // A queue that can't be written leaves the previous file; the next save tries again.
        shared->queue.write_if_current(generation, std::nullopt,
                                       [&] { static_cast<void>(vantor::save_queue(path, queue)); });
    });
}

void Saver::save_prefs(const Prefs& prefs) {
    const std::uint64_t generation = slots_->prefs.request();
    runner_.run([shared = slots_, path = paths_.prefs, generation, prefs] {
        shared->prefs.write_if_current(generation, std::nullopt, [&] { vantor::save_prefs(path, prefs); });
    });
}

// `starred` decides: a track outside it loses its star, and one inside it that is already starred
// keeps the value it has.
void Saver::mark_starred(std::vector<Track>& tracks, const StringSet& starred) {
    for (Track& track : tracks) {
        if (!starred.contains(track.id)) {
            track.set_starred(std::nullopt);
        } else if (!track.is_starred()) {
            track.set_starred("");
        }
    }
}

void Saver::save_tracks(std::vector<Track> tracks, StringSet starred, CancelFlag cancel) {
    // Returns before the request, so an empty list neither replaces the cache nor voids a save
    // still waiting.
    if (tracks.empty()) return;
    const std::uint64_t generation = slots_->tracks.request();
    runner_.run([shared = slots_, path = paths_.tracks, generation, tracks = std::move(tracks),
                 starred = std::move(starred), cancel = std::move(cancel)]() mutable {
        shared->tracks.write_if_current(generation, cancel, [&] {
            mark_starred(tracks, starred);
            static_cast<void>(write_tracks_cache(path, tracks));
        });
    });
}

void Saver::save_library(std::vector<Album> albums, CancelFlag cancel) {
    const std::uint64_t generation = slots_->library.request();
    runner_.run([shared = slots_, path = paths_.library, generation, albums = std::move(albums),
                 cancel = std::move(cancel)] {
        shared->library.write_if_current(generation, cancel,
                                         [&] { static_cast<void>(write_library_cache(path, albums)); });
    });
}

void Saver::save_tracks_from(TracksCopy take, CancelFlag cancel) {
    const std::uint64_t generation = slots_->tracks.request();
    runner_.run([shared = slots_, path = paths_.tracks, generation, take = std::move(take),
                 cancel = std::move(cancel)] {
        shared->tracks.write_if_current(generation, cancel, [&] {
            // `take` runs inside the task with the slot's lock held, so a superseded save never
            // makes the copy. It must not write through the same slot, whose mutex isn't
            // recursive. An empty result leaves the file alone, though the request has already
            // voided earlier saves.
            auto [tracks, starred] = take();
            if (tracks.empty()) return;
            mark_starred(tracks, starred);
            static_cast<void>(write_tracks_cache(path, tracks));
        });
    });
}

void Saver::save_library_from(AlbumsCopy take, CancelFlag cancel) {
    const std::uint64_t generation = slots_->library.request();
    runner_.run([shared = slots_, path = paths_.library, generation, take = std::move(take),
                 cancel = std::move(cancel)] {
        shared->library.write_if_current(generation, cancel,
                                         [&] { static_cast<void>(write_library_cache(path, take())); });
    });
}

void Saver::write_prefs_now(const Prefs& prefs) {
    // The new request voids tasks that haven't begun writing, and the slot's lock waits for one
    // that has, so an older background save can't land on top of this one.
    slots_->prefs.write_if_current(slots_->prefs.request(), std::nullopt,
                                   [&] { vantor::save_prefs(paths_.prefs, prefs); });
}

void Saver::write_queue_now(const PlayQueue& queue) {
    slots_->queue.write_if_current(slots_->queue.request(), std::nullopt,
                                   [&] { static_cast<void>(vantor::save_queue(paths_.queue, queue)); });
}

void Saver::write_tracks_now(std::vector<Track> tracks, const StringSet& starred, const CancelFlag& cancel) {
    if (tracks.empty()) return;
    slots_->tracks.write_if_current(slots_->tracks.request(), cancel, [&] {
        mark_starred(tracks, starred);
        static_cast<void>(write_tracks_cache(paths_.tracks, tracks));
    });
}

void Saver::void_cache_saves() {
    // Requests with no write behind them: waiting tasks find their number outdated and skip. A
    // write already under way still finishes, and this doesn't wait for it.
    slots_->library.request();
    slots_->tracks.request();
    tracks_deadline_.reset();
}

void Saver::flush_on_quit() {
    // Read before the deadlines are cleared below, or nothing would seem pending. An open mini
    // player counts as a pending preferences save because its moves are stored without arming one.
    const bool tracks_pending = tracks_deadline_.has_value();
    const bool prefs_pending = prefs_deadline_.has_value() || mini_player_open_;
    queue_deadline_.reset();
    tracks_deadline_.reset();
    prefs_deadline_.reset();
    if (tracks_pending) emit quit_tracks_wanted();
    emit quit_queue_wanted();
    if (prefs_pending) emit quit_prefs_wanted();
    // Comes last so that it also covers tasks started by direct receivers of the signals above.
    runner_.wait_for_idle();
}

}  // namespace vantor
