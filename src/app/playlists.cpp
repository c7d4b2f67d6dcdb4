/*
 * Holds an account's playlist summaries and track lists and serves them to pages, the play queue,
 * cover tiles and the "Add to playlist" submenus. A track list is read through `start_load`,
 * passes `absorb_entries`, which trades marks and names with the library, and ends in `put_load`,
 * which stores it and signals the change. Readers go through `playlist_tracks`, which picks
 * between the stored load and the kept offline copy. The sets `loading_` and `pending_` steer
 * these paths: the first stops a second read of the same playlist, the second keeps a list that is
 * being edited from being dropped or overwritten by a play's read.
 */
#include "app/playlists.hpp"

#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "base/unicode.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor {

namespace {

constexpr std::size_t cover_tiles = 4;
constexpr std::uint32_t cover_size = 300;

}  // namespace

Playlists::Playlists(Session& session, LibraryStore& library, Edits& edits, Covers& covers,
                     Playback& playback, Notices& notices, QObject* parent)
    : QObject(parent),
      session_(session),
      library_(library),
      edits_(edits),
      covers_(covers),
      playback_(playback),
      notices_(notices) {
    // Runs at each `client_set`, so the handler itself has to cope with a missing config or client
    // and with nothing to resume.
    connect(&session_, &Session::client_set, this, &Playlists::resume_playlist_writes);
}

void Playlists::resume_playlist_writes() {
    const auto& config = session_.config();
    if (!config || !session_.subsonic_client()) return;
    const std::string account = config->account_key();
    if (writes_->pending(account).empty()) return;
    struct Resumed {
        std::vector<std::string> told;
        SummariesRead summaries;
    };
    // The task gets copies of the client and account and a share of `writes_`, so it uses nothing
    // of this object while it runs; only the second lambda touches members.
    session_.run<Resumed>(
        [client = *session_.subsonic_client(), writes = writes_, account, native = native_access()] {
            // The `vantor::` is needed: without it the name finds this class's own member, which
            // takes no arguments. The summaries are read after the writes are finished, so they
            // already count the tracks just sent.
            Resumed resumed{vantor::resume_playlist_writes(client, *writes, account), {}};
            resumed.summaries = read_summaries(client, native);
            return resumed;
        },
        [this](Resumed resumed) {
            install_summaries_read(std::move(resumed.summaries));
            // Told long enough to be read: it is news of an earlier run.
            for (std::string& text : resumed.told)
                notices_.show_toast(std::move(text), Notices::toast_lifetime * 4);
        });
}

void Playlists::install_summaries(std::vector<PlaylistSummary> summaries) {
    summaries_ = std::move(summaries);
    emit summaries_changed();
}

std::optional<PlaylistSummary> Playlists::summary(std::string_view playlist_id) const {
    for (const PlaylistSummary& summary : summaries_) {
        if (summary.id == playlist_id) return summary;
    }
    // While signed in, a playlist the summaries lack is reported as unknown, even if a copy of it
    // is kept offline.
    if (signed_in() || !kept_summaries_) return std::nullopt;
    for (PlaylistSummary& summary : kept_summaries_()) {
        if (summary.id == playlist_id) return std::move(summary);
    }
    return std::nullopt;
}

// Sorts on a lowercased key made once per playlist, with the id breaking ties: "Jazz" and "jazz"
// share the key "jazz", so the lower id comes first. Summaries that came from the server are
// returned in their own order.
std::vector<PlaylistSummary> Playlists::index_source() const {
    if (!summaries_.empty() || signed_in() || !kept_summaries_) return summaries_;
    std::vector<std::pair<std::string, PlaylistSummary>> keyed;
    for (PlaylistSummary& summary : kept_summaries_()) {
        // The key is made before the summary is moved into the pair, which would empty its name.
        std::string key = to_lower(summary.name);
        keyed.emplace_back(std::move(key), std::move(summary));
    }
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
    });
    std::vector<PlaylistSummary> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, summary] : keyed) sorted.push_back(std::move(summary));
    return sorted;
}

// The pointer leads into the map: it holds until the entry is erased, and a new load for the same
// playlist replaces what it points at.
const PlaylistLoad* Playlists::load(std::string_view playlist_id) const {
    const auto found = loads_.find(playlist_id);
    return found != loads_.end() ? &found->second : nullptr;
}

const std::vector<Track>* Playlists::loaded_entries(std::string_view playlist_id) const {
    const PlaylistLoad* stored = load(playlist_id);
    return stored != nullptr ? stored->loaded() : nullptr;
}

// For changing a stored list in place; null when nothing is stored or the load failed. A change
// made through it emits nothing, so the caller has to signal it.
std::vector<Track>* Playlists::loaded_list(std::string_view playlist_id) {
    const auto found = loads_.find(playlist_id);
    return found != loads_.end() ? std::get_if<std::vector<Track>>(&found->second.value) : nullptr;
}

void Playlists::store_loaded(const std::string& playlist_id, std::vector<Track> entries) {
    put_load(playlist_id, {std::move(entries)});
}

// `entries_loaded` goes out after the list is stored, so a listener can fetch it at once with
// `loaded_entries`.
void Playlists::install_entries(const std::string& playlist_id, std::vector<Track> entries) {
    put_load(playlist_id, {std::move(entries)});
    emit entries_loaded(qt(playlist_id));
}

void Playlists::put_load(const std::string& playlist_id, PlaylistLoad load) {
    // Every list shown, an edit's re-read too, names its songs as the library does.
    const auto& loaded = library_.full_library();
    if (auto* entries = std::get_if<std::vector<Track>>(&load.value); entries && loaded)
        name_as_library(*entries, loaded->library, loaded->tracks);
    loads_.insert_or_assign(playlist_id, std::move(load));
    emit tracks_changed(qt(playlist_id));
}

void Playlists::drop_load(const std::string& playlist_id) {
    if (loads_.erase(playlist_id) > 0) emit tracks_changed(qt(playlist_id));
}

PlaylistTracks Playlists::playlist_tracks(std::string_view playlist_id) const {
    if (const PlaylistLoad* stored = load(playlist_id)) {
        if (const auto* entries = stored->loaded()) return {entries};
        // Signed out, a stored failure falls through to the kept copy below.
        if (signed_in()) return {*stored->failed()};
    }
    if (kept_copy_) {
        if (auto copy = kept_copy_(playlist_id)) {
            // The copy is parked in a member because the result carries only a pointer. A later
            // call for the same playlist overwrites that list, so the pointer should not be held
            // across calls.
            auto& lent = kept_lent_[std::string(playlist_id)];
            lent = *std::move(copy);
            // The copy holds the names of the server's reply it was refreshed from.
            if (const auto& loaded = library_.full_library())
                name_as_library(lent, loaded->library, loaded->tracks);
            return {&lent};
        }
    }
    return {};
}

void Playlists::ensure_playlist_tracks(const std::string& playlist_id) {
    // A stored failure counts as present here, so a page doesn't ask again and again;
    // `forget_failed_load` clears the way for another try.
    if (loads_.contains(playlist_id) || loading_.contains(playlist_id) || !signed_in()) return;
    start_load(playlist_id,
               [this, playlist_id](ServerResult<std::vector<Track>> result, const Edits::Stamps& stamps) {
                   if (!result) return put_load(playlist_id, {result.error().text()});
                   absorb_entries(*result, stamps);
                   install_entries(playlist_id, *std::move(result));
               });
}

// The caller must have checked that the player is signed in, as the client is dereferenced without
// a test.
void Playlists::start_load(const std::string& playlist_id, LoadDone done) {
    loading_.insert(playlist_id);
    // Taken before the request goes out, so that a favourite changed during the read can be told
    // from one the reply already includes.
    const Edits::Stamps stamps = edits_.stamps();
    session_.run<ServerResult<std::vector<Track>>>(
        [client = *session_.subsonic_client(), playlist_id] { return client.get_playlist(playlist_id); },
        [this, playlist_id, stamps, done = std::move(done)](ServerResult<std::vector<Track>> result) {
            // Cleared before `done` runs, so whatever `done` signals finds the playlist no longer
            // loading.
            loading_.erase(playlist_id);
            done(std::move(result), stamps);
        });
}

void Playlists::absorb_entries(std::vector<Track>& entries, const Edits::Stamps& stamps) {
    if (const auto& loaded = library_.full_library())
        name_as_library(entries, loaded->library, loaded->tracks);
    // Favourites changed while the list was on its way keep the newer mark.
    edits_.apply_to_tracks(entries, stamps);
    library_.note_loaded_starred(entries);
    library_.merge_tracks(entries);
}

void Playlists::forget_loaded_tracks() {
    std::vector<std::string> dropped;
    for (auto it = loads_.begin(); it != loads_.end();) {
        if (pending_.contains(it->first)) {
            ++it;
            continue;
        }
        dropped.push_back(it->first);
        it = loads_.erase(it);
    }
    // Signalled only after the loop: a slot that starts or stores a load would otherwise change
    // `loads_` under the iterator.
    for (const std::string& id : dropped) emit tracks_changed(qt(id));
}

void Playlists::forget_failed_load(std::string_view playlist_id) {
    const auto found = loads_.find(playlist_id);
    // A list that did load stays; only a stored error text is dropped.
    if (found == loads_.end() || found->second.loaded() != nullptr) return;
    loads_.erase(found);
    emit tracks_changed(qt(playlist_id));
}

void Playlists::clear_for_switch() {
    connection_.cancel_and_renew();
    summaries_.clear();
    loads_.clear();
    loading_.clear();
    pending_.clear();
    kept_lent_.clear();
    submenu_.clear();
    emit summaries_changed();
    emit tracks_changed(QString());
}

void Playlists::play_playlist(const QString& playlist_id, bool shuffle, int mode) {
    // `Play` is the highest value, so 0 to 2 pass and anything else, such as 3, is ignored before
    // the cast.
    if (mode < 0 || mode > static_cast<int>(PlaylistPlay::Play)) return;
    play_playlist(playlist_id.toStdString(), shuffle, static_cast<PlaylistPlay>(mode));
}

void Playlists::play_playlist(const std::string& playlist_id, bool shuffle, PlaylistPlay mode) {
    // An empty list still counts as known, since only a null pointer goes on to a read. A stored
    // failure gives null too, so pressing play tries the server again.
    if (const auto* entries = playlist_tracks(playlist_id).entries()) return act_on(*entries, shuffle, mode);
    if (!signed_in()) return notices_.show_toast("Sign in to Navidrome to play playlists");
    // A load under way, the page's or an earlier play's, plays nothing for this request.
    if (loading_.contains(playlist_id)) return;
    start_load(playlist_id, [this, playlist_id, shuffle, mode](ServerResult<std::vector<Track>> result,
                                                               const Edits::Stamps& stamps) {
        if (!result) {
            notices_.show_toast(fmt::format("Couldn't load playlist: {}", result.error().text()));
            // An edit in flight keeps its own list in place.
            if (!pending_.contains(playlist_id)) put_load(playlist_id, {result.error().text()});
            return;
        }
        absorb_entries(*result, stamps);
        // Queued before the list is stored, because storing moves the entries out of `result`.
        // With an edit in flight the tracks still play, but the edit's own list stays.
        act_on(*result, shuffle, mode);
        if (!pending_.contains(playlist_id)) install_entries(playlist_id, *std::move(result));
    });
}

std::vector<QueueItem> Playlists::queue_items(const std::vector<Track>& entries) const {
    const Library& library = library_.full_library()->library;
    std::vector<QueueItem> items;
    items.reserve(entries.size());
    for (const Track& entry : entries) items.push_back(queue_item_from_entry(library, entry));
    return items;
}

void Playlists::act_on(const std::vector<Track>& entries, bool shuffle, PlaylistPlay mode) {
    std::vector<QueueItem> items = queue_items(entries);
    // Counted first, as the items are moved away before the toast is made.
    const std::size_t count = items.size();
    switch (mode) {
        case PlaylistPlay::Play: return playback_.play_items(std::move(items), 0, shuffle);
        case PlaylistPlay::Queue:
            playback_.add_items(std::move(items), false);
            return notices_.show_toast(fmt::format("Added {} playlist tracks to queue", count));
        case PlaylistPlay::Next:
            playback_.add_items(std::move(items), true);
            return notices_.show_toast(fmt::format("Playing {} playlist tracks next", count));
    }
}

std::vector<std::string> Playlists::cover_album_ids(std::string_view playlist_id) const {
    std::vector<std::string> ids;
    const auto* entries = playlist_tracks(playlist_id).entries();
    if (entries == nullptr) return ids;
    for (const Track& entry : *entries) {
        // Skips entries without an album and albums already taken: entries from albums a, a, none,
        // b give a, b. The search stays short because the list stops at four.
        if (!entry.albumId || entry.albumId->empty() || std::ranges::find(ids, *entry.albumId) != ids.end())
            continue;
        ids.push_back(*entry.albumId);
        if (ids.size() == cover_tiles) break;
    }
    return ids;
}

std::vector<Path> Playlists::cover_paths(std::string_view playlist_id,
                                         const std::optional<std::string>& cover_art) {
    std::vector<Path> paths;
    for (const std::string& album_id : cover_album_ids(playlist_id)) {
        // A cover that isn't at hand is left out, so the tile may get fewer than four; the
        // playlist's own art is tried only when no album gave one.
        if (auto path = covers_.cover_art(album_id, cover_size)) paths.push_back(*std::move(path));
    }
    if (!paths.empty()) return paths;
    // A playlist listed without cover art has none: newer servers name no image they know is absent,
    // and would answer the playlist's id with their placeholder. Only one not listed is asked by id.
    if (!cover_art && summary(playlist_id)) return paths;
    if (auto own = covers_.cover_art(cover_art.value_or(std::string(playlist_id)), cover_size))
        paths.push_back(*std::move(own));
    return paths;
}

QStringList Playlists::submenu_labels() {
    submenu_.clear();
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(summaries_.size()));
    for (const PlaylistSummary& summary : summaries_) {
        // Tracks can't be added to another user's playlist, nor to a smart one.
        if (summary.readonly) continue;
        // Grows in step with the labels, so a row's index fits both even where read-only playlists
        // are skipped: with A, read-only B and C, row 1 is C in each.
        submenu_.push_back({summary.id, summary.name});
        labels.push_back(qt(fmt::format("{}  ·  {}", summary.name, summary.songCount)));
    }
    return labels;
}

std::optional<SubmenuPlaylist> Playlists::submenu_pick(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= submenu_.size()) return std::nullopt;
    return submenu_[static_cast<std::size_t>(index)];
}

void Playlists::add_from_submenu(int index, std::vector<std::string> track_ids,
                                 std::optional<std::string> label) {
    if (index < 0) return emit new_playlist_requested(track_ids, label);
    // An index past the end of the menu does nothing.
    if (const auto picked = submenu_pick(index))
        add_tracks_to_playlist(picked->id, picked->name, std::move(track_ids));
}

void Playlists::add_album_from_submenu(int index, const std::string& album_id,
                                       const std::string& album_name) {
    if (index < 0) return emit new_album_playlist_requested(album_id, album_name);
    if (const auto picked = submenu_pick(index)) add_album_to_playlist(picked->id, picked->name, album_id);
}

}  // namespace vantor
