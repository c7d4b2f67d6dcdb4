// The edits of the playlists: each runs its server part through the session's runner and applies
// the answer here. Removals, moves and deletes show at once and hold the playlist's mark until
// their answer; adds, creates and renames take no mark.

#include "app/playlist_tasks.hpp"
#include "app/playlists.hpp"
#include "player/queue/play_queue.hpp"

#include <fmt/format.h>

namespace vantor {

namespace {

// Shared wordings. Each is a string_view over a literal, so it costs nothing to keep and is turned
// into a std::string at the point where a toast takes it.
constexpr std::string_view still_saving = "Still saving the previous change…";
constexpr std::string_view entry_gone = "That track is no longer in the playlist";
constexpr std::string_view sign_in_to_update = "Sign in to Navidrome to update playlists";

// Keeps order and duplicates, so index i in the result is the same entry as index i in the tracks.
// The move below relies on that when it counts places in the id list.
std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
    std::vector<std::string> ids;
    ids.reserve(tracks.size());
    for (const Track& track : tracks) ids.emplace_back(track.id);
    return ids;
}

}  // namespace

// For loose tracks, 1 gives "Added track to", while 0 or 5 gives the plural with its number.
std::string Playlists::added_toast(AddedAs as, std::size_t count, std::string_view name) {
    // An album is counted in one form, one track or none included.
    if (as == AddedAs::Album) return fmt::format("Added {} album tracks to \"{}\"", count, name);
    return count == 1 ? fmt::format("Added track to \"{}\"", name)
                      : fmt::format("Added {} tracks to \"{}\"", count, name);
}

std::string Playlists::add_failed_toast(AddedAs as, std::string_view error) {
    return as == AddedAs::Album ? fmt::format("Couldn't add album to playlist: {}", error)
                                : fmt::format("Couldn't add to playlist: {}", error);
}

// With 200 of 450 album tracks stored, this reads "Added only 200 of 450 album tracks to" followed
// by the name and the error. The error part stays empty when cut_short holds none.
std::string Playlists::cut_short_toast(AddedAs as, const TracksAdded& added, std::string_view name) {
    const std::string error = added.cut_short ? added.cut_short->text() : std::string();
    return fmt::format("Added only {} of {} {}tracks to \"{}\": {}", added.added, added.asked,
                       as == AddedAs::Album ? "album " : "", name, error);
}

// The result carries a raw pointer from writes_.get(). Callers that send it into a task therefore
// capture a copy of writes_ as journal beside it, which keeps the object alive as long as the
// task. Without a config the result is a default one.
NotedAs Playlists::noted_as(const std::string& name) const {
    const auto& config = session_.config();
    if (!config) return {};
    return {writes_.get(), config->account_key(), name};
}

// Returns true when the edit must not go on, and has then already told the user, so callers just
// return.
bool Playlists::refuse_while_pending(std::string_view playlist_id) {
    if (!pending_.contains(playlist_id)) return false;
    notices_.show_toast(std::string(still_saving));
    return true;
}

// Takes the playlist's mark, or returns false after the toast if another edit holds it. Whoever
// gets true must see that clear_pending runs on each way out, or later removals, moves and deletes
// of this playlist stay refused.
bool Playlists::mark_pending(const std::string& playlist_id) {
    if (refuse_while_pending(playlist_id)) return false;
    pending_.insert(playlist_id);
    return true;
}

// Applies one read of the listing, which may arrive out of order. The smart ids and the shown list
// have separate counters, since a read can carry one without the other. With newest_read_ at 7 and
// newest_smart_read_ at 4, a read of order 5 still updates the smart ids but leaves the shown list
// alone.
void Playlists::install_summaries_read(SummariesRead summaries) {
    // The newest native listing says which playlists are smart, whether or not its list is shown.
    if (summaries.smart && summaries.order >= newest_smart_read_) {
        newest_smart_read_ = summaries.order;
        smart_ids_ = *std::move(summaries.smart);
    }
    // An equal order is let through; just a strictly older read is dropped, so a slow answer can't
    // bring back a list that a newer one replaced.
    if (!summaries.list || summaries.order < newest_read_) return;
    newest_read_ = summaries.order;
    // Must follow the update of smart_ids_ above. When this read brought no smart ids, the ones
    // kept from before mark its list.
    summaries.mark_smart(smart_ids_);
    install_summaries(*std::move(summaries.list));
}

// Called on failed edits with whatever error came back. Errors of another kind, and ids already
// known as smart, change nothing.
void Playlists::learn_refusal(const std::string& playlist_id, const ServerError& error) {
    // Releases before 0.60.2 mark no smart playlist read-only, and a read whose native listing
    // failed didn't tell a new one: the server's refusal of its tracks tells it until the next
    // listing does.
    if (error.kind != ServerError::NotAllowed ||
        std::ranges::find(smart_ids_, playlist_id) != smart_ids_.end())
        return;
    // Kept even when the playlist isn't in the current list, so that the next installed list is
    // marked with it. The check above keeps the id from being added twice.
    smart_ids_.push_back(playlist_id);
    const auto found = std::ranges::find(summaries_, playlist_id, &PlaylistSummary::id);
    if (found == summaries_.end() || found->readonly) return;
    found->readonly = true;
    emit summaries_changed();
}

void Playlists::add_tracks_to_playlist(const std::string& playlist_id, const std::string& name,
                                       std::vector<std::string> track_ids) {
    send_tracks(playlist_id, name, std::move(track_ids), AddedAs::Tracks);
}

// Shared by the loose-track add and by albums whose tracks are at hand; the value of as changes
// the wording of the toasts and nothing else.
void Playlists::send_tracks(const std::string& playlist_id, const std::string& name,
                            std::vector<std::string> track_ids, AddedAs as) {
    // An empty list ends silently, before the sign-in check, so it neither asks for a sign-in nor
    // starts a request.
    if (track_ids.empty()) return;
    if (!signed_in()) return notices_.show_toast(std::string(sign_in_to_update));
    // Read before the ids are moved into the task below, after which track_ids no longer holds
    // them.
    const std::size_t count = track_ids.size();
    // Taken before the request starts, so that the answer is absorbed against the state of the
    // edits at sending time and not at arrival.
    const Edits::Stamps stamps = edits_.stamps();
    session_.run<ServerResult<TracksAdded>>(
        [client = *session_.subsonic_client(), playlist_id, ids = std::move(track_ids), journal = writes_,
         noted = noted_as(name), native = native_access()] {
            return add_tracks_to_playlist_task(client, playlist_id, ids, noted, native);
        },
        [this, playlist_id, name, count, stamps, as](ServerResult<TracksAdded> outcome) {
            if (!outcome) {
                // Batches before the failing one stayed on the server.
                drop_load(playlist_id);
                learn_refusal(playlist_id, outcome.error());
                return notices_.show_toast(add_failed_toast(as, outcome.error().text()));
            }
            install_summaries_read(std::move(outcome->summaries));
            if (outcome->entries) {
                // Has to come before install_entries, which takes the entries by move.
                absorb_entries(*outcome->entries, stamps);
                install_entries(playlist_id, *std::move(outcome->entries));
            } else {
                // The add went through but the entries couldn't be read back, so the loaded copy
                // lacks the new tracks and is dropped.
                drop_load(playlist_id);
            }
            notices_.show_toast(outcome->cut_short ? cut_short_toast(as, *outcome, name)
                                                   : added_toast(as, count, name));
        });
}

// Takes one of two ways: a loaded album goes through send_tracks with its ids, and otherwise the
// task gets the album id and finds the tracks itself. An album loaded with no tracks takes the
// second way too, so an empty local answer isn't taken as final.
void Playlists::add_album_to_playlist(const std::string& playlist_id, const std::string& name,
                                      const std::string& album_id) {
    const AlbumTracks known = library_.album_tracks(album_id);
    // Tracks already at hand are sent as they are, and told as the album they are.
    if (const auto* tracks = known.loaded(); tracks != nullptr && !tracks->empty())
        return send_tracks(playlist_id, name, ids_of(*tracks), AddedAs::Album);
    if (!signed_in()) return notices_.show_toast(std::string(sign_in_to_update));
    session_.run<ServerResult<TracksAdded>>(
        [client = *session_.subsonic_client(), album_id, playlist_id, journal = writes_,
         noted = noted_as(name), native = native_access()] {
            return add_album_to_playlist_task(client, album_id, playlist_id, noted, native);
        },
        [this, playlist_id, name](ServerResult<TracksAdded> outcome) {
            if (!outcome) {
                // As with loose tracks, a failure can come after part of the album was stored, so
                // the loaded entries can't be kept.
                drop_load(playlist_id);
                learn_refusal(playlist_id, outcome.error());
                return notices_.show_toast(add_failed_toast(AddedAs::Album, outcome.error().text()));
            }
            install_summaries_read(std::move(outcome->summaries));
            if (outcome->entries) {
                install_entries(playlist_id, *std::move(outcome->entries));
            } else {
                drop_load(playlist_id);
            }
            // The number of tracks wasn't known when the request was sent, so the toast takes it
            // from the answer.
            notices_.show_toast(outcome->cut_short ? cut_short_toast(AddedAs::Album, *outcome, name)
                                                   : added_toast(AddedAs::Album, outcome->added, name));
        });
}

// Shared end of both ways to create a playlist. A freshly read list is preferred, as it goes
// through the order check; the single summary is appended just when there is no list.
void Playlists::apply_created(PlaylistCreated created) {
    if (created.summaries.list) {
        install_summaries_read(std::move(created.summaries));
    } else if (created.created) {
        // The playlist exists; the list that would show it couldn't be read.
        summaries_.push_back(*created.created);
        emit summaries_changed();
    }
    // Runs in both cases above, so that entries stored under this id are read anew. Moving the
    // summaries out left created.created untouched.
    if (created.created) drop_load(created.created->id);
}

// A note of 0 means that none was taken. Up to playlist_ids_per_request ids the task gets a null
// journal; above that it gets the journal together with the note's number.
void Playlists::create_playlist(const std::string& name, std::vector<std::string> track_ids) {
    if (!signed_in()) return notices_.show_toast("Sign in to Navidrome to manage playlists");
    // Noted before it starts when it takes several requests, so that no kill leaves it half done.
    const std::uint64_t note = track_ids.size() > playlist_ids_per_request && session_.config()
                                   ? writes_->note(session_.config()->account_key(), name, track_ids)
                                   : 0;
    session_.run<ServerResult<PlaylistCreated>>(
        [client = *session_.subsonic_client(), name, ids = std::move(track_ids), writes = writes_, note,
         native = native_access()] {
            return create_playlist_task(client, name, ids, note != 0 ? writes.get() : nullptr, note, native);
        },
        [this, name, note](ServerResult<PlaylistCreated> outcome) {
            // The note is forgotten on success and on failure alike, since either way an answer
            // has arrived and the create is no longer open.
            if (note != 0) writes_->forget(note);
            if (!outcome)
                return notices_.show_toast(
                    fmt::format("Couldn't create playlist: {}", outcome.error().text()));
            const std::size_t count = outcome->tracks;
            apply_created(*std::move(outcome));
            notices_.show_toast(count != 0 ? fmt::format("Created \"{}\" with {} tracks", name, count)
                                           : fmt::format("Created playlist \"{}\"", name));
        });
}

// When the album isn't loaded, or is loaded empty, ids stays without a value and the task works
// from album_id. A value is therefore never an empty list.
void Playlists::create_playlist_from_album(const std::string& name, const std::string& album_id) {
    if (!signed_in()) return notices_.show_toast("Sign in to Navidrome to manage playlists");
    std::optional<std::vector<std::string>> ids;
    const AlbumTracks known = library_.album_tracks(album_id);
    if (const auto* tracks = known.loaded(); tracks != nullptr && !tracks->empty()) ids = ids_of(*tracks);
    session_.run<ServerResult<PlaylistCreated>>(
        [client = *session_.subsonic_client(), album_id, name, ids = std::move(ids), journal = writes_,
         noted = noted_as(name), native = native_access()] {
            return create_playlist_from_album_task(client, album_id, name, ids, noted, native);
        },
        [this, name](ServerResult<PlaylistCreated> outcome) {
            if (!outcome)
                return notices_.show_toast(
                    fmt::format("Couldn't create playlist: {}", outcome.error().text()));
            // Copied out first, because the outcome is moved into apply_created before the toast
            // is built.
            const std::size_t count = outcome->tracks;
            // The album's playlist counts as not loaded already: nothing was stored under its id.
            outcome->created.reset();
            apply_created(*std::move(outcome));
            notices_.show_toast(fmt::format("Created \"{}\" ({} tracks)", name, count));
        });
}

// Shows the new name at once and puts the old one back if the server refuses. No mark is taken, so
// a rename can run beside another edit of the same playlist.
void Playlists::rename_playlist(const std::string& playlist_id, const std::string& name) {
    if (!signed_in()) return notices_.show_toast("Sign in to Navidrome to manage playlists");
    std::optional<std::string> old_name;
    if (auto found = std::ranges::find(summaries_, playlist_id, &PlaylistSummary::id);
        found != summaries_.end()) {
        // exchange stores the new name and hands back the old one. If the playlist isn't listed,
        // old_name stays empty and a failure has nothing to restore.
        old_name = std::exchange(found->name, name);
        emit summaries_changed();
    }
    session_.run<ServerResult<SummariesRead>>(
        [client = *session_.subsonic_client(), playlist_id, name, native = native_access()] {
            return rename_playlist_task(client, playlist_id, name, native);
        },
        [this, playlist_id, name, old_name](ServerResult<SummariesRead> outcome) {
            if (!outcome) {
                // Searched again by id, because the list may have been replaced or reordered while
                // the request ran and the earlier iterator may no longer be valid.
                auto found = std::ranges::find(summaries_, playlist_id, &PlaylistSummary::id);
                if (old_name && found != summaries_.end()) {
                    found->name = *old_name;
                    emit summaries_changed();
                }
                return notices_.show_toast(
                    fmt::format("Couldn't rename playlist: {}", outcome.error().text()));
            }
            install_summaries_read(*std::move(outcome));
            notices_.show_toast(fmt::format("Renamed playlist → \"{}\"", name));
        });
}

// Returns true once the delete has been sent, not once it has succeeded; the result comes later
// through playlist_deleted or a toast. False means that nothing was changed or sent.
bool Playlists::delete_playlist(const std::string& playlist_id, const std::string& name) {
    if (!signed_in()) {
        notices_.show_toast("Sign in to Navidrome to manage playlists");
        return false;
    }
    if (!mark_pending(playlist_id)) return false;
    std::optional<std::pair<PlaylistSummary, std::size_t>> taken;
    if (auto found = std::ranges::find(summaries_, playlist_id, &PlaylistSummary::id);
        found != summaries_.end()) {
        // Copies the summary and its place before the erase, as both are needed to put the row
        // back after a failure.
        taken.emplace(*found, static_cast<std::size_t>(found - summaries_.begin()));
        summaries_.erase(found);
        emit summaries_changed();
    }
    drop_load(playlist_id);
    session_.run<ServerResult<SummariesRead>>(
        [client = *session_.subsonic_client(), playlist_id, native = native_access()] {
            return delete_playlist_task(client, playlist_id, native);
        },
        [this, playlist_id, name, taken](ServerResult<SummariesRead> outcome) {
            // Cleared before the outcome is looked at, so success and failure both free the
            // playlist.
            clear_pending(playlist_id);
            if (!outcome) {
                if (taken) {
                    // The list may have shrunk in the meantime. A row taken from place 5 goes to
                    // the end, place 3, if three rows are left; without the limit the insert would
                    // be past the end.
                    const std::size_t at = std::min(taken->second, summaries_.size());
                    summaries_.insert(summaries_.begin() + static_cast<std::ptrdiff_t>(at), taken->first);
                    emit summaries_changed();
                }
                return notices_.show_toast(
                    fmt::format("Couldn't delete playlist: {}", outcome.error().text()));
            }
            install_summaries_read(*std::move(outcome));
            emit playlist_deleted(QString::fromStdString(playlist_id));
            notices_.show_toast(fmt::format("Deleted playlist \"{}\"", name));
        });
    return true;
}

// The index is a hint and the track id decides: a playlist can hold a track several times, and the
// page's index may be out of date. The plain checks stand before the mark, so their returns have
// none to clear.
void Playlists::remove_playlist_track(const QString& playlist_id, int index, const QString& track_id) {
    if (track_id.isEmpty() || index < 0) return;
    // Signed out, the entry stays, and the user hears why.
    if (!signed_in()) return notices_.show_toast(std::string(sign_in_to_update));
    const std::string id = playlist_id.toStdString();
    const std::string track = track_id.toStdString();
    if (!mark_pending(id)) return;
    auto position = static_cast<std::size_t>(index);
    std::optional<EntryCopy> copy;
    // If the entries aren't loaded, nothing is changed on screen; the request still goes out with
    // the given index and without a copy.
    if (std::vector<Track>* entries = loaded_list(id)) {
        const auto found = find_nearest_playlist_entry(*entries, track, position);
        if (!found) {
            clear_pending(id);
            return notices_.show_toast(std::string(entry_gone));
        }
        // Taken before the erase, since it describes the entry among the list's entries while it
        // is still there.
        copy = copy_of(*entries, *found);
        entries->erase(entries->begin() + static_cast<std::ptrdiff_t>(*found));
        // The server part gets the place where the entry was found. If the page said 5 and the
        // entry stood at 4, then 4 is sent.
        position = *found;
        emit tracks_changed(playlist_id);
    }
    session_.run<ServerResult<TrackRemoved>>(
        [client = *session_.subsonic_client(), native = native_access(), id, track, position, copy] {
            return remove_playlist_track_task(client, native, id, track, position, copy);
        },
        [this, id](ServerResult<TrackRemoved> outcome) {
            clear_pending(id);
            if (!outcome) {
                // The entry has already gone from the loaded list, so dropping that list undoes
                // the early change: the next load shows what the server has.
                drop_load(id);
                learn_refusal(id, outcome.error());
                return notices_.show_toast(fmt::format("Couldn't remove track: {}", outcome.error().text()));
            }
            // True when both the list and the entries were read back. It decides just the wording
            // at the end, as the removal itself succeeded either way.
            const bool fresh = outcome->summaries.list && outcome->entries;
            install_summaries_read(std::move(outcome->summaries));
            // The page shows what the server holds, also when the edit was refused.
            if (outcome->entries) install_entries(id, *std::move(outcome->entries));
            // Checked before removed, so that a refused edit isn't reported as a track that was
            // already gone.
            if (outcome->refused)
                return notices_.show_toast(fmt::format("Couldn't remove track: {}", places_unknown));
            if (!outcome->removed)
                return notices_.show_toast("That track was already gone from the playlist");
            notices_.show_toast(fresh ? "Removed track from playlist"
                                      : "Removed track, but couldn't refresh the playlist");
        });
}

// Moves an entry to stand right before the onto entry, or to the top when onto is empty. The
// loaded list changes first, then the server is told. Unlike a removal it needs the loaded
// entries, because the places are worked out from them.
void Playlists::move_playlist_track(std::string playlist_id, std::string track_id, std::size_t index,
                                    std::optional<std::pair<std::string, std::size_t>> onto) {
    const auto& config = session_.config();
    if (!config) return;
    if (!mark_pending(playlist_id)) return;
    // Each early return after the mark goes through here, so the mark can't be left behind. It
    // captures by reference and must not outlive this call; the answer below clears the mark
    // itself.
    const auto give_up = [&](std::optional<std::string_view> why) {
        clear_pending(playlist_id);
        if (why) notices_.show_toast(std::string(*why));
    };
    if (!signed_in()) return give_up(sign_in_to_update);
    std::vector<Track>* entries = loaded_list(playlist_id);
    if (entries == nullptr) return give_up("Playlist is reloading; try again");
    const auto source = find_nearest_playlist_entry(*entries, track_id, index);
    if (!source) return give_up(entry_gone);
    std::size_t destination = 0;
    if (onto) {
        const auto target = find_nearest_playlist_entry(*entries, onto->first, onto->second);
        if (!target) return give_up(entry_gone);
        // Taking the entry out shifts later ones up by one. Moving 1 onto 4 gives 3, with the
        // anchor right after at 4; moving 4 onto 1 gives 1, with the anchor at 2.
        destination = *source < *target ? *target - 1 : *target;
    }
    // Dropping an entry on itself, or on the one right after it, ends here: from 2 onto 3 gives 2
    // again. Nothing has changed, so the mark is freed without a toast.
    if (destination == *source) return give_up(std::nullopt);
    // Describes the entry as it stood before the move, matching from in the request, so it must be
    // taken before the list is reordered.
    const EntryCopy copy = copy_of(*entries, *source);
    move_playlist_entry(*entries, *source, destination);
    std::optional<EntryCopy> anchor_copy;
    if (onto) {
        // Among the others, the anchor now stands right behind the moved entry.
        std::vector<std::string> rest = ids_of(*entries);
        // Without the moved entry the anchor slides into its place. After moving 1 onto 4 the
        // moved entry is at 3 and the anchor at 4; erasing 3 puts the anchor at 3, which is
        // destination.
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(destination));
        anchor_copy = copy_of(rest, destination);
    }
    emit tracks_changed(QString::fromStdString(playlist_id));
    // Names both ends by id and copy as well as by place, so the entry and its anchor can be told
    // from other entries of the same track.
    TrackMove move{.playlist_id = playlist_id,
                   .track_id = track_id,
                   .from = *source,
                   .copy = copy,
                   .anchor_id = onto ? std::optional(onto->first) : std::nullopt,
                   .anchor_copy = anchor_copy,
                   .to = destination};
    session_.run<ServerResult<TrackMoved>>(
        [client = *session_.subsonic_client(), move = std::move(move), native = native_access()] {
            return move_playlist_track_task(client, move, native);
        },
        [this, playlist_id](ServerResult<TrackMoved> outcome) {
            clear_pending(playlist_id);
            if (!outcome) {
                drop_load(playlist_id);
                learn_refusal(playlist_id, outcome.error());
                return notices_.show_toast(fmt::format("Couldn't move track: {}", outcome.error().text()));
            }
            if (outcome->entries) {
                install_entries(playlist_id, *std::move(outcome->entries));
            } else {
                drop_load(playlist_id);
            }
            // Comes after the entries were installed or dropped, so the page no longer shows the
            // early move when the toast explains why.
            if (outcome->missing) notices_.show_toast(std::string(entry_gone));
            if (outcome->refused) notices_.show_toast(fmt::format("Couldn't move track: {}", places_unknown));
        });
}

// Bundles what the tasks need for the native side at the time of the call. The password isn't read
// here but when the callback is called. The callback holds a reference to the session's
// PasswordStore, which must outlive any task carrying it.
NativeAccess Playlists::native_access() const {
    const auto& config = session_.config();
    PasswordStore& passwords = session_.passwords();
    return {.sessions = session_.native_sessions(),
            .server_url = config ? config->server_url : std::string(),
            .username = config ? config->username : std::string(),
            .password = [&passwords](const std::string& username) { return passwords.password(username); },
            .connection = connection_};
}

void Playlists::move_playlist_track_onto(const QString& playlist_id, const QString& track_id, int index,
                                         const QString& onto_id, int onto_index) {
    // A negative index must stop here: cast to size_t, -1 would become the largest value instead
    // of a place in the list.
    if (index < 0 || onto_index < 0) return;
    move_playlist_track(playlist_id.toStdString(), track_id.toStdString(), static_cast<std::size_t>(index),
                        std::pair(onto_id.toStdString(), static_cast<std::size_t>(onto_index)));
}

// Passing no anchor makes the destination 0, so an entry already at the top is left alone.
void Playlists::move_playlist_track_to_top(const QString& playlist_id, const QString& track_id, int index) {
    if (index < 0) return;
    move_playlist_track(playlist_id.toStdString(), track_id.toStdString(), static_cast<std::size_t>(index),
                        std::nullopt);
}

}  // namespace vantor
