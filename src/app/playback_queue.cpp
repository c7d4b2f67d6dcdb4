// Queue commands: what to play, in what order, and the album commands that may wait for their tracks.

#include "app/playback.hpp"
#include "app/queue_entry.hpp"
#include "base/random.hpp"
#include "library/query/similar_tracks.hpp"

namespace vantor {

// Replaces the whole queue and starts it; an empty list leaves queue and playback as they are.
// With shuffle the start is drawn and start_index is ignored. Otherwise an index past the end is
// held to the last entry: 9 in a list of 4 starts at 3.
void Playback::play_items(std::vector<QueueItem> items, std::size_t start_index, bool shuffle) {
    if (items.empty()) return;
    const std::uint64_t seed = next_seed();
    // A clock in microseconds makes the seed itself a multiple of 1000; one step mixes it.
    const std::size_t start =
        shuffle ? Xorshift(seed).below(items.size()) : std::min(start_index, items.size() - 1);
    queue_.shuffle = shuffle;
    queue_.items = std::move(items);
    queue_.current = start;
    // Comes after the flag, the items and the current index are set, because it is given only the
    // seed and works on the queue as it stands.
    queue_.reshuffle(seed);
    // Both belong to the replaced queue. A seed left behind would stop extend_queue_with_similar
    // when the new queue ends with the same track.
    similar_seed_.reset();
    mixed_ids_.clear();
    auto_skip_count_ = 0;
    persist_queue();
    // A preview has to end before play_current, since playing_entry prefers it to the queue's
    // entry.
    end_preview_silently();
    play_current(std::nullopt, true);
}

void Playback::queue_track(QueueItem item) {
    // Copied because the item is moved into the queue before the toast names it.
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

// The silent form of the two commands above: it shows no toast, so the caller has to report what
// was added.
void Playback::add_items(std::vector<QueueItem> items, bool next) {
    if (next) {
        queue_.insert_next(std::move(items));
    } else {
        queue_.append(std::move(items));
    }
    persist_queue();
    refresh_prefetch();
}

// The index is a hint and the id decides, because the queue may have changed since the view was
// drawn. Of a track queued twice, the copy nearest to the index is taken. Callers need only return
// on nothing, as the toast is shown here.
std::optional<std::size_t> Playback::find_entry(std::size_t index, const std::string& track_id) {
    const auto found = find_nearest_queue_entry(queue_.items, track_id, index);
    if (!found) notices_.show_toast("That track is no longer in the queue");
    return found;
}

// The index must be valid, as one from find_entry is; it isn't checked here. Playback starts with
// no saved position.
void Playback::make_current_and_play(std::size_t index) {
    queue_.current = index;
    persist_queue();
    end_preview_silently();
    play_current(std::nullopt, true);
}

void Playback::play_queue_item(int index, const QString& track_id) {
    // A negative index is raised to 0 before the cast, which would otherwise wrap it to a huge
    // number.
    if (const auto found = find_entry(static_cast<std::size_t>(std::max(index, 0)), track_id.toStdString())) {
        make_current_and_play(*found);
    }
}

// There are three outcomes. Removing an entry other than the current one leaves playback running.
// Removing the current one while playing starts the entry the queue then calls current. Removing
// it in any other state stops playback.
void Playback::remove_queue_item(int index, const QString& track_id) {
    const auto found = find_entry(static_cast<std::size_t>(std::max(index, 0)), track_id.toStdString());
    if (!found) return;
    if (!queue_.remove(*found)) {
        persist_queue();
        refresh_prefetch();
        // The removed entry may have been the last one after the current track, which leaves room
        // for a mix.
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
    // A move can leave the current entry with nothing after it.
    extend_queue_with_similar();
}

// Both ends of a drag are looked up by id, with the index as a hint. Dragging entry 1 onto entry 4
// gives place 3, because the entries between close up first; dragging 4 onto 1 gives place 1.
void Playback::move_queue_item(int from_index, const QString& from_id, int onto_index,
                               const QString& onto_id) {
    // Searched directly and not through find_entry, so that two missing tracks give one toast.
    const auto from = find_nearest_queue_entry(queue_.items, from_id.toStdString(),
                                               static_cast<std::size_t>(std::max(from_index, 0)));
    const auto onto = find_nearest_queue_entry(queue_.items, onto_id.toStdString(),
                                               static_cast<std::size_t>(std::max(onto_index, 0)));
    if (!from || !onto) return notices_.show_toast("That track is no longer in the queue");
    // Above the entry dropped on: past it when coming from above, since the entry leaves first.
    const std::size_t to = *from < *onto ? *onto - 1 : *onto;
    // Dropping entry 2 onto entry 3 gives 2, its own place, so nothing is moved or saved.
    if (to == *from) return;
    move_entry(*from, to);
}

// The top is index 0 of the items, wherever the current entry stands.
void Playback::move_queue_item_to_top(int index, const QString& track_id) {
    const auto found = find_entry(static_cast<std::size_t>(std::max(index, 0)), track_id.toStdString());
    if (!found || *found == 0) return;
    move_entry(*found, 0);
}

// The history stays, as it has its own command. The seed and the mixed ids go with the entries
// they describe.
void Playback::clear_queue() {
    queue_.items.clear();
    queue_.current.reset();
    queue_.order.clear();
    queue_.position_secs.reset();
    similar_seed_.reset();
    mixed_ids_.clear();
    end_preview_silently();
    stop_playback();
    persist_queue();
}

void Playback::clear_history() {
    // The history also keeps tracks out of a similar mix, so clearing it lets them be picked
    // again.
    queue_.history.clear();
    persist_queue();
}

// Appends similar tracks when the current entry is the last to play. A next entry, a repeat mode,
// a preview or a sleep timer set to the end of the track each make it return early, so callers may
// call it after any change of the queue.
void Playback::extend_queue_with_similar() {
    if (library_ == nullptr || preview_ || preferences_.prefs().queue_end != QueueEnd::PlaySimilar ||
        sleep_.mode == SleepMode::EndOfTrack || !queue_.current || queue_.repeat != RepeatMode::Off ||
        queue_.peek_next()) {
        return;
    }
    const auto library = library_->library();
    // Returns before the seed is recorded, so a later call can try again once the library has
    // tracks and keys.
    if (library->tracks.tracks.empty() || !library->album_keys || !library->track_keys) return;
    // Refers into the queue's items, so it must not be used after the append below, which may move
    // them.
    const std::string& seed_id = queue_.items[*queue_.current].track_id;
    if (similar_seed_ == seed_id) return;
    // Recorded before the search, so a track that finds nothing isn't searched again until
    // similar_seed_ is reset or another track becomes the seed.
    similar_seed_ = seed_id;
    // Everything queued or in the history is kept out of the mix. The seed holds only a pointer to
    // this set, which therefore has to live until the search is done.
    StringSet excluded;
    for (const QueueItem& item : queue_.items) excluded.insert(item.track_id);
    for (const QueueItem& item : queue_.history) excluded.insert(item.track_id);
    SimilarSeed seed{seed_id, std::nullopt, next_seed(), &excluded};
    // Without the server, only what is kept can play.
    if (!client_ || (server_gone_ && server_gone_())) {
        seed.playable = [this](std::string_view id) { return kept_files_.contains(std::string(id)); };
    }
    const TrackPositions found = similar_tracks(library->tracks, library->library, *library->album_keys,
                                                library->track_keys->albums(), seed);
    if (found.empty()) return;
    std::vector<QueueItem> added;
    // Only the newest mix is remembered, and only once there is something to add.
    mixed_ids_.clear();
    for (const auto position : found) {
        added.push_back(queue_item_from_entry(library->library, library->tracks.tracks[position]));
        mixed_ids_.insert(added.back().track_id);
    }
    const std::size_t count = added.size();
    queue_.append(std::move(added));
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(fmt::format("Added {} similar tracks", count));
}

// Drops the mixed tracks after the current entry that have no kept file, then looks for others.
// Entries are matched by id, and those whose id isn't from the mix stay.
void Playback::keep_mix_playable() {
    if (mixed_ids_.empty() || !queue_.current) return;
    bool removed = false;
    // Runs from the end, so a removal doesn't shift the entries still to be visited, and stops
    // after the one that follows the current. With 6 items and current 2 it visits 5, 4 and 3.
    for (std::size_t i = queue_.items.size(); i-- > *queue_.current + 1;) {
        const std::string& id = queue_.items[i].track_id;
        if (!mixed_ids_.contains(id) || kept_files_.contains(id)) continue;
        queue_.remove(i);
        removed = true;
    }
    // One check per mix: further calls return at once until a new mix is added.
    mixed_ids_.clear();
    if (!removed) return;
    // Without this the current track would still count as searched, and the refill below would do
    // nothing.
    similar_seed_.reset();
    persist_queue();
    refresh_prefetch();
    extend_queue_with_similar();
}

void Playback::use_library(LibraryStore& library) {
    // Only the address is kept, so the library must live as long as it is used here. Until this
    // call, the album commands and similar mixes return without doing anything.
    library_ = &library;
    // The saved queue comes before the library; it takes the library's names as they arrive.
    restored_naming_ =
        connect(library_, &LibraryStore::library_changed, this, &Playback::name_restored_entries);
    // Brings back the commands that play_album, add_album and surprise_album handed over while an
    // album's tracks were still to be loaded.
    connect(library_, &LibraryStore::album_action_due, this,
            [this](const QString& album_id, PendingAlbumAction action) {
                run_album_action(album_id.toStdString(), action);
            });
}

void Playback::name_restored_entries() {
    const std::shared_ptr<const LoadedLibrary>& full = library_->full_library();
    if (!full) return;
    bool changed = name_entries_as_library(queue_.items, full->library, full->tracks);
    // The call stands before the "or", so the history is renamed even when the items have already
    // changed.
    changed = name_entries_as_library(queue_.history, full->library, full->tracks) || changed;
    // Entries made since are named from the library already, and a track sync renames those it
    // brings; the tracks' first arrival leaves nothing for later.
    if (!full->tracks.tracks.empty()) disconnect(restored_naming_);
    if (!changed) return;
    // The file keeps the names it holds until the queue's next save, which a start doesn't make.
    emit queue_changed();
    emit now_playing_changed();
}

// Runs the original command again, which now expects to find the album's tracks in the library.
void Playback::run_album_action(const std::string& album_id, const PendingAlbumAction& action) {
    switch (action.kind) {
        case PendingAlbumAction::Kind::Play: return play_album(album_id, action.start_index, action.shuffle);
        case PendingAlbumAction::Kind::PlayNext: return queue_album_next(album_id);
        case PendingAlbumAction::Kind::Queue: return queue_album(album_id);
    }
}

// Plays at once when the tracks are there. Otherwise the start index and shuffle travel with the
// pending action and come back through run_album_action.
void Playback::play_album(const std::string& album_id, std::size_t start_index, bool shuffle) {
    if (library_ == nullptr) return;
    if (auto items = library_->album_queue_items(album_id))
        return play_items(*std::move(items), start_index, shuffle);
    library_->load_album_tracks(album_id, {PendingAlbumAction::Kind::Play, start_index, shuffle});
}

void Playback::queue_album(const std::string& album_id) {
    add_album(album_id, false);
}

void Playback::queue_album_next(const std::string& album_id) {
    add_album(album_id, true);
}

void Playback::add_album(const std::string& album_id, bool next) {
    if (library_ == nullptr) return;
    auto items = library_->album_queue_items(album_id);
    if (!items) {
        return library_->load_album_tracks(
            album_id, {next ? PendingAlbumAction::Kind::PlayNext : PendingAlbumAction::Kind::Queue});
    }
    // Counted before the items are moved into the queue.
    const std::size_t count = items->size();
    if (next) {
        queue_.insert_next(*std::move(items));
    } else {
        queue_.append(*std::move(items));
    }
    persist_queue();
    refresh_prefetch();
    notices_.show_toast(next ? fmt::format("Playing {} tracks next", count)
                             : fmt::format("Added {} tracks to queue", count));
}

// Replaces the queue with tracks like the given one. Until the library has tracks and keys to
// compare, it plays the track's album shuffled instead.
void Playback::play_similar(const std::string& track_id, const std::string& album_id) {
    if (library_ == nullptr) return;
    const auto library = library_->library();
    if (library->tracks.tracks.empty() || !library->album_keys || !library->track_keys) {
        return play_album(album_id, 0, true);
    }
    // Left empty because the old queue is about to be replaced, so its tracks may be picked again.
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

// The candidates are positions in the library's albums, and an empty list means all of them. With
// candidates 4, 9 and 12, a pick of 1 opens album 9.
void Playback::surprise_album(bool play, const std::vector<std::size_t>& candidates) {
    if (library_ == nullptr) return;
    const auto library = library_->library();
    const auto& albums = library->library.albums;
    const std::size_t count = candidates.empty() ? albums.size() : candidates.size();
    if (count == 0) return notices_.show_toast("Library is empty");
    // One step of the generator first: a clock that ticks in microseconds would pick the first.
    const std::size_t pick = Xorshift(next_seed()).below(count);
    const std::size_t position = candidates.empty() ? pick : candidates[pick];
    // The candidates come from the caller and may not fit the albums the library holds now.
    if (position >= albums.size()) return;
    const Album& album = albums[position];
    const std::string text = fmt::format("{} — {}", album.artist, album.name);
    // The album's page opens whether or not it is to be played.
    emit navigate_wanted(NavTarget{AlbumPage{album.id}});
    if (!play) return notices_.show_toast(text);
    if (auto items = library_->album_queue_items(album.id)) {
        play_items(*std::move(items), 0, false);
        return notices_.show_toast(fmt::format("Playing {}", text));
    }
    // No toast here, since nothing plays until the tracks arrive.
    library_->load_album_tracks(album.id, {PendingAlbumAction::Kind::Play, 0, false});
}

}  // namespace vantor
