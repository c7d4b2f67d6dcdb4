/*
 * Keeps a JSON list on disk of the playlist writes that take several requests, so that one cut
 * short by a quit can be finished at a later sign-in. A write is noted before its first request,
 * advanced after each batch the server takes, and forgotten once it has ended. On resuming, the
 * server's own list is compared with the noted ids to decide where to go on, and the sending loop
 * used for new writes sends the rest. Each public method of PlaylistWrites holds `lock_` over its
 * whole read and change of the file.
 */
#include "app/playlist_writes.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "server/http/client.hpp"

#include <algorithm>
#include <span>

namespace vantor {

Path playlist_writes_path() {
    return support_folder() / "playlist-writes.json";
}

// The caller must hold `lock_`. A file that can't be read or parsed counts as an empty list, so
// the callers need no error path.
std::vector<PlaylistWrite> PlaylistWrites::read_locked() const {
    const auto text = read_file(path_);
    if (!text) return {};
    auto writes = json::parse<std::vector<PlaylistWrite>>(*text);
    return writes ? *std::move(writes) : std::vector<PlaylistWrite>{};
}

void PlaylistWrites::write_locked(const std::vector<PlaylistWrite>& writes) const {
    if (writes.empty()) {
        std::error_code ignored;
        // An empty list is stored as no file at all. The error is ignored because the file may not
        // be there to begin with.
        std::filesystem::remove(path_, ignored);
        return;
    }
    // A failed save is logged and not returned: the playlist write itself goes on, without an
    // up-to-date note to resume from.
    if (auto saved = save_file(path_, json::to_text(writes, json::Layout::Compact)); !saved)
        log_error("couldn't save {}: {}", path_text(path_), saved.error());
}

std::uint64_t PlaylistWrites::note(std::string account, std::string name, std::vector<std::string> song_ids) {
    return note(PlaylistWrite{
        .account = std::move(account), .name = std::move(name), .song_ids = std::move(song_ids)});
}

std::uint64_t PlaylistWrites::note(PlaylistWrite write) {
    const std::scoped_lock locked(lock_);
    auto writes = read_locked();
    write.id = 1;
    // Takes one more than the highest id still noted: with 2 and 5 in the file the new id is 6,
    // and with none it is 1. An id can come back once its write is forgotten, so it names a write
    // only while that is noted.
    for (const PlaylistWrite& other : writes) write.id = std::max(write.id, other.id + 1);
    // Copied out first, as `write` is moved into the list on the next line.
    const std::uint64_t id = write.id;
    writes.push_back(std::move(write));
    write_locked(writes);
    return id;
}

// Called after the server took a batch, so a quit in between leaves `sent` behind the truth.
// Resuming therefore takes its start from the server's list and not from this number. An id that
// is no longer noted changes nothing.
void PlaylistWrites::advance(std::uint64_t id, const std::string& playlist_id, std::size_t sent) {
    const std::scoped_lock locked(lock_);
    auto writes = read_locked();
    const auto found = std::ranges::find(writes, id, &PlaylistWrite::id);
    if (found == writes.end()) return;
    found->playlist_id = playlist_id;
    found->sent = sent;
    write_locked(writes);
}

void PlaylistWrites::forget(std::uint64_t id) {
    const std::scoped_lock locked(lock_);
    auto writes = read_locked();
    if (std::erase_if(writes, [&](const PlaylistWrite& write) { return write.id == id; }) != 0)
        write_locked(writes);
}

std::vector<PlaylistWrite> PlaylistWrites::pending(std::string_view account) const {
    const std::scoped_lock locked(lock_);
    auto writes = read_locked();
    std::erase_if(writes, [&](const PlaylistWrite& write) { return write.account != account; });
    return writes;
}

// Gives the number of ids the server already has, or no start and a message when the write can't
// be continued. `write.sent` plays no part in it.
WriteResume plan_write_resume(const PlaylistWrite& write,
                              const std::optional<std::vector<std::string>>& held) {
    const std::size_t wanted = write.song_ids.size();
    if (!held) {
        // Never made, as far as anyone can tell: made now.
        if (write.playlist_id.empty()) return {0, {}};
        if (write.adds)
            return {std::nullopt, fmt::format("\"{}\" is no longer on the server: adding {} tracks to it "
                                              "didn't finish",
                                              write.name, wanted)};
        return {std::nullopt,
                fmt::format("\"{}\" is no longer on the server: its save of {} tracks didn't finish",
                            write.name, wanted)};
    }
    const std::vector<std::string>& before = write.before;
    const std::size_t count = held->size();
    // The server's list must be what was there before, followed by the first few of the noted ids.
    // With before {x}, ids {a, b, c} and held {x, a} sending goes on from 1; with {x, a, b, c} it
    // starts at 3, so nothing is left to send. The size tests come first: they keep the
    // subtraction from wrapping and both comparisons inside their ranges.
    if (count >= before.size() && count - before.size() <= wanted &&
        std::equal(before.begin(), before.end(), held->begin()) &&
        std::equal(held->begin() + static_cast<std::ptrdiff_t>(before.size()), held->end(),
                   write.song_ids.begin()))
        return {count - before.size(), {}};
    if (write.adds)
        return {std::nullopt,
                fmt::format("Adding {} tracks to \"{}\" didn't finish: the playlist holds {} tracks, "
                            "{} before",
                            wanted, write.name, count, before.size())};
    return {std::nullopt, fmt::format("Saving \"{}\" didn't finish: the server holds {} of its {} tracks",
                                      write.name, count, wanted)};
}

// Sends what is left of `write` and updates its `playlist_id` and `sent` in place, so that after
// an error the caller still sees how far it came. The summary returned is empty when the playlist
// existed already and tracks were just appended.
ServerResult<std::optional<PlaylistSummary>> send_playlist_write(const SubsonicClient& client,
                                                                 PlaylistWrite& write,
                                                                 PlaylistWrites& writes) {
    const std::span<const std::string> ids(write.song_ids);
    std::optional<PlaylistSummary> created;
    if (write.playlist_id.empty()) {
        const auto first = ids.first(std::min(playlist_ids_per_request, ids.size()));
        auto made = client.create_playlist(write.name, {first.begin(), first.end()});
        if (!made) return fail_with(made.error());
        // The later batches are addressed by id, so the write can't go on without one.
        if (!*made) return fail_with(ServerError::unexpected("server did not return the new playlist's id"));
        created = **made;
        write.playlist_id = created->id;
        write.sent = first.size();
        // The id is noted at once; a quit after this point is resumed by id instead of by a search
        // for the name.
        writes.advance(write.id, write.playlist_id, write.sent);
    }
    while (write.sent < ids.size()) {
        const auto batch =
            ids.subspan(write.sent, std::min(playlist_ids_per_request, ids.size() - write.sent));
        if (auto added = client.add_to_playlist(write.playlist_id, {batch.begin(), batch.end()}); !added)
            return fail_with(added.error());
        write.sent += batch.size();
        writes.advance(write.id, write.playlist_id, write.sent);
    }
    return created;
}

namespace {

/// What the server holds of the playlist that the write made: its entries, none when it is not
/// there, or that more than one playlist may be it.
struct Held {
    std::optional<std::vector<std::string>> entries;
    bool ambiguous = false;
};

ServerResult<Held> held_by_server(const SubsonicClient& client, PlaylistWrite& write) {
    if (write.playlist_id.empty()) {
        // Cut short before the server named it: a playlist of that name may be the one.
        auto listed = client.get_playlists();
        if (!listed) return fail_with(listed.error());
        std::vector<std::string> named;
        for (const PlaylistSummary& summary : *listed) {
            if (summary.name == write.name) named.push_back(summary.id);
        }
        if (named.empty()) return Held{};
        if (named.size() > 1) return Held{{}, true};
        // A single match by name is taken as a candidate. plan_write_resume still compares its
        // entries with the noted ids before anything is added to it.
        write.playlist_id = named.front();
    }
    auto entries = client.get_playlist_shown(write.playlist_id);
    if (!entries) {
        // Unreached, it is asked again at the next sign-in; refused, it is taken as gone.
        if (entries.error().kind == ServerError::Network) return fail_with(entries.error());
        return Held{};
    }
    std::vector<std::string> ids;
    for (const Track& track : entries->entries) ids.emplace_back(track.id);
    // Entries hidden for their missing files count too: hidden ones that weren't before make the
    // list no longer what the write left.
    if (entries->song_count && *entries->song_count != ids.size() + write.hidden) ids.emplace_back();
    return Held{std::move(ids)};
}

}  // namespace

namespace {

std::string could_not_finish(const PlaylistWrite& write, const ServerError& error) {
    if (write.adds)
        return fmt::format("Couldn't finish adding tracks to \"{}\": {}", write.name, error.text());
    return fmt::format("Couldn't finish saving \"{}\": {}", write.name, error.text());
}

}  // namespace

AddEnded add_noted(const SubsonicClient& client, PlaylistWrites* writes, PlaylistWrite write) {
    // One request either goes through or fails as a whole, so it needs no note and no read of the
    // playlist beforehand.
    if (writes == nullptr || write.song_ids.size() <= playlist_ids_per_request) {
        if (auto added = client.add_to_playlist(write.playlist_id, write.song_ids); !added)
            return {added.error(), 0};
        return {std::nullopt, write.song_ids.size()};
    }
    // What the playlist held before, for the next sign-in to know what this write left.
    auto shown = client.get_playlist_shown(write.playlist_id);
    // Without knowing what was there before, a later resume couldn't tell its own tracks from the
    // others, so the add stops with nothing sent.
    if (!shown) return {shown.error(), 0};
    write.adds = true;
    write.sent = 0;
    write.before.clear();
    for (const Track& track : shown->entries) write.before.emplace_back(track.id);
    const std::size_t count = shown->song_count.value_or(write.before.size());
    // Guarded because the sizes are unsigned: a count below the number of entries shown would
    // otherwise wrap to a huge number.
    write.hidden = count > write.before.size() ? count - write.before.size() : 0;
    write.id = writes->note(write);
    auto sent = send_playlist_write(client, write, *writes);
    // The note outlives a failure only when the quit caused it. After another failure the caller
    // is told how many went in, and a resume at the next sign-in could add the rest a second time
    // if the user had repeated the add.
    if (sent || !http::all_transfers_ended()) writes->forget(write.id);
    if (!sent) return {sent.error(), write.sent};
    return {std::nullopt, write.sent};
}

std::vector<std::string> resume_playlist_writes(const SubsonicClient& client, PlaylistWrites& writes,
                                                std::string_view account) {
    std::vector<std::string> told;
    // Goes over a copy of the list, so forgetting and advancing entries in the file doesn't
    // disturb the loop.
    for (PlaylistWrite write : writes.pending(account)) {
        // A quit leaves this write and the ones after it noted for another time.
        if (http::all_transfers_ended()) break;
        auto held = held_by_server(client, write);
        if (!held) {
            // The note stays after a failed request, here and after sending below, so the write is
            // tried again. Where the state on the server rules out going on, the write is reported
            // once and forgotten.
            told.push_back(could_not_finish(write, held.error()));
            continue;
        }
        if (held->ambiguous) {
            told.push_back(fmt::format(
                "Saving \"{}\" didn't finish: the server has several playlists of that name", write.name));
            writes.forget(write.id);
            continue;
        }
        const WriteResume resume = plan_write_resume(write, held->entries);
        if (!resume.send_from) {
            told.push_back(resume.told);
            writes.forget(write.id);
            continue;
        }
        // Replaces the noted progress with what the server really holds, so that no batch is sent
        // twice or left out.
        write.sent = *resume.send_from;
        if (!held->entries) write.playlist_id.clear();
        if (auto sent = send_playlist_write(client, write, writes); !sent) {
            told.push_back(could_not_finish(write, sent.error()));
            continue;
        }
        told.push_back(
            write.adds ? fmt::format("Finished adding {} tracks to \"{}\"", write.song_ids.size(), write.name)
                       : fmt::format("Finished saving \"{}\": the server holds its {} tracks", write.name,
                                     write.song_ids.size()));
        writes.forget(write.id);
    }
    return told;
}

}  // namespace vantor
