#include "app/library_store.hpp"

#include "base/overloaded.hpp"
#include "server/subsonic_client.hpp"

#include <QPointer>

#include <cassert>
#include <future>
#include <mutex>

namespace vantor {

LoadedLibrary library_part(const LoadedLibrary& full, std::uint32_t library_id) {
    return *library_part(full, library_id, CancelFlag());
}

std::optional<LoadedLibrary> library_part(const LoadedLibrary& full, std::uint32_t library_id,
                                          const CancelFlag& stop) {
    Library library = full.library.subset_for_library(library_id);
    TrackIndex tracks = tracks_for_library(full.tracks.tracks, full.library, library_id, &stop);
    if (stop.cancelled()) return std::nullopt;
    std::optional<LoadedLibrary> part = index_library(std::move(library), std::move(tracks.tracks), stop);
    // Favourites are the account's, whichever library is shown.
    if (part) part->starred_tracks = full.starred_tracks;
    return part;
}

/// One published state: the whole library and what of it is shown.
struct LibraryStore::Views {
    std::shared_ptr<const LoadedLibrary> full = std::make_shared<const LoadedLibrary>();
    std::shared_ptr<const LoadedLibrary> shown = full;
    std::vector<LibraryRef> libraries;
    std::optional<std::uint32_t> selected;
};

/// What the builds share: the newest state built, the epoch that a clear ends, and the stop that
/// ends them all at quit.
struct LibraryStore::Chain {
    std::mutex lock;
    Views latest;
    std::uint64_t epoch = 0;
    CancelFlag stopped;
};

namespace {

/// The choice the server can honour: a library it has, when it has several.
std::optional<std::uint32_t> honoured(const std::vector<LibraryRef>& libraries,
                                      std::optional<std::uint32_t> wanted) {
    if (!wanted || libraries.size() < 2) return std::nullopt;
    const bool known =
        std::ranges::any_of(libraries, [&](const LibraryRef& ref) { return ref.id == *wanted; });
    return known ? wanted : std::nullopt;
}

}  // namespace

LibraryStore::LibraryStore(Session& session, Preferences& preferences, Notices& notices, QObject* parent)
    : QObject(parent),
      session_(session),
      preferences_(preferences),
      notices_(notices),
      chain_(std::make_shared<Chain>()) {}

LibraryStore::~LibraryStore() {
    stop_builds();
    builder_.wait_for_idle();
}

void LibraryStore::stop_builds() {
    chain_->stopped.cancel();
    stop_reading_tracks_.cancel();
}

std::optional<std::uint32_t> LibraryStore::wanted_library() const {
    if (!session_.config()) return std::nullopt;
    return preferences_.prefs().selected_library(session_.config()->account_key());
}

std::optional<LibraryStore::Views> LibraryStore::next_views(const Views& from, const FullBuild& build,
                                                            std::optional<std::uint32_t> wanted,
                                                            const CancelFlag& stop, const PartCheck& part) {
    Views next = from;
    bool full_changed = false;
    if (build) {
        if (auto built = build(*from.full)) {
            next.full = std::make_shared<const LoadedLibrary>(*std::move(built));
            next.libraries = libraries_in(next.full->library.albums);
            full_changed = true;
        }
    }
    next.selected = honoured(next.libraries, wanted);
    if (!full_changed && next.selected == from.selected) return std::nullopt;
    // A change of one record is made in the part shown as well, rather than the part cut out and
    // indexed again, wherever that shows the same.
    if (full_changed && part && next.selected && next.selected == from.selected && from.shown != from.full) {
        switch (part(*from.full, *next.selected)) {
            case PartReach::Changed:
                if (auto changed = build(*from.shown)) {
                    // Favourites are the account's, whichever library is shown.
                    changed->starred_tracks = next.full->starred_tracks;
                    next.shown = std::make_shared<const LoadedLibrary>(*std::move(changed));
                    return next;
                }
                break;
            case PartReach::Untouched:
                next.shown = from.shown->starred_tracks == next.full->starred_tracks
                                 ? from.shown
                                 : std::make_shared<const LoadedLibrary>(
                                       with_favourites(*from.shown, next.full->starred_tracks));
                return next;
            case PartReach::Recut: break;
        }
    }
    if (!next.selected) {
        next.shown = next.full;
        return next;
    }
    std::optional<LoadedLibrary> cut = library_part(*next.full, *next.selected, stop);
    if (!cut) return std::nullopt;
    next.shown = std::make_shared<const LoadedLibrary>(*std::move(cut));
    return next;
}

void LibraryStore::rebuild(FullBuild build, std::optional<std::uint32_t> wanted, bool announce_choice,
                           PartCheck part) {
    const std::uint64_t request = ++builds_requested_;
    std::uint64_t epoch = 0;
    {
        const std::scoped_lock held(chain_->lock);
        epoch = chain_->epoch;
    }
    builder_.run([self = QPointer<LibraryStore>(this), chain = chain_, epoch, request, wanted,
                  announce_choice, build = std::move(build), part = std::move(part)] {
        if (chain->stopped.cancelled()) return;
        Views from;
        {
            const std::scoped_lock held(chain->lock);
            if (chain->epoch != epoch) return;
            from = chain->latest;
        }
        auto next = next_views(from, build, wanted, chain->stopped, part);
        // A build that the quit gave up holds nothing whole, and one that ended as it came is not wanted.
        if (chain->stopped.cancelled()) return;
        if (next) {
            const std::scoped_lock held(chain->lock);
            if (chain->epoch != epoch) return;
            chain->latest = *next;
        }
        if (self.isNull()) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, request, changed = next.has_value(), views = next.value_or(from), announce_choice] {
                if (self) self->publish(request, views, changed && announce_choice);
            },
            Qt::QueuedConnection);
    });
}

void LibraryStore::publish(std::uint64_t request, const Views& views, bool announce_choice) {
    // Only the newest build is shown; it holds every earlier one's change. One that changed
    // nothing still shows what the builds before it made.
    if (request != builds_requested_) return;
    builds_shown_ = request;
    // The pages that said the tracks are on their way say so no longer, even for a cache without any.
    const bool arrived = arriving_from_ && request >= *arriving_from_;
    if (arrived) arriving_from_.reset();
    if (full_ == views.full && shown_ == views.shown) {
        if (arrived) emit library_changed();
        return;
    }
    std::shared_ptr<const LoadedLibrary> old_full = std::exchange(full_, views.full);
    std::shared_ptr<const LoadedLibrary> old_shown = std::exchange(shown_, views.shown);
    libraries_ = views.libraries;
    selected_ = views.selected;
    ++revision_;
    emit library_changed();
    retire(std::move(old_full), std::move(old_shown));
    if (!announce_choice) return;
    std::string name = "All libraries";
    for (const LibraryRef& ref : views.libraries) {
        if (views.selected == ref.id) name = ref.name;
    }
    notices_.show_toast(fmt::format("Library: {}", name));
}

void LibraryStore::show_cached(LoadedLibrary cached) {
    assert(builds_requested_ == 0 && "the caches come first");
    // Tracks read from the cache are the server's whole list, as the last sync left it.
    if (!cached.tracks.tracks.empty()) complete_from_ = 0;
    const auto views = next_views(
        {}, [&cached](const LoadedLibrary&) { return std::optional(std::move(cached)); }, wanted_library(),
        chain_->stopped);
    // Only a quit stops the cut, and none comes before the caches are shown.
    if (!views) return;
    {
        const std::scoped_lock held(chain_->lock);
        chain_->latest = *views;
    }
    publish(0, *views, false);
}

void LibraryStore::show_cached(LoadedLibrary albums, std::future<std::vector<Track>> tracks,
                               CancelFlag stop_reading) {
    show_cached(std::move(albums));
    stop_reading_tracks_ = std::move(stop_reading);
    // The first build of the chain: whatever is asked for later builds on the cached tracks.
    rebuild(
        [tracks = std::make_shared<std::future<std::vector<Track>>>(std::move(tracks)),
         stopped = chain_->stopped](const LoadedLibrary& from) -> std::optional<LoadedLibrary> {
            std::vector<Track> read = tracks->get();
            // A quit stopped the read, or came as it ended: the index would be built for nobody.
            if (read.empty()) return std::nullopt;
            return build_loaded_library(from.library.albums, std::move(read), stopped);
        },
        wanted_library(), false);
    complete_from_ = builds_requested_;
    arriving_from_ = builds_requested_;
}

void LibraryStore::install_albums(std::shared_ptr<const std::vector<Album>> albums) {
    rebuild(
        [albums = std::move(albums),
         stopped = chain_->stopped](const LoadedLibrary& from) -> std::optional<LoadedLibrary> {
            // A sync of an unchanged library keeps the one shown. Its twin would take a second to
            // build, and the arenas it was built in would keep pages that it left partly used.
            if (*albums == from.library.albums) return std::nullopt;
            return build_loaded_library(*albums, from.tracks.tracks, stopped);
        },
        wanted_library(), false);
}

void LibraryStore::install_tracks(std::shared_ptr<const std::vector<Track>> tracks) {
    rebuild(
        [tracks = std::move(tracks),
         stopped = chain_->stopped](const LoadedLibrary& from) -> std::optional<LoadedLibrary> {
            if (*tracks == from.tracks.tracks) return std::nullopt;
            return build_loaded_library(from.library.albums, *tracks, stopped);
        },
        wanted_library(), false);
    complete_from_ = builds_requested_;
}

namespace {

// The part of a library holds the albums and tracks of the full library that belong to it, in
// order; the full library's record of an id, the last one, is then the part's too when it belongs.

bool album_in_part(const LoadedLibrary& full, std::string_view album_id, std::uint32_t library_id) {
    const Album* album = full.library.album_by_id(album_id);
    return album != nullptr && album->library_id == library_id;
}

bool track_in_part(const LoadedLibrary& full, std::string_view track_id, std::uint32_t library_id) {
    const Track* track = full.tracks.track_by_id(track_id);
    return track != nullptr && in_music_library(*track, full.library, library_id);
}

}  // namespace

void LibraryStore::merge_tracks(std::vector<Track> tracks) {
    if (tracks.empty()) return;
    auto merged = std::make_shared<const std::vector<Track>>(std::move(tracks));
    PartCheck part = [merged](const LoadedLibrary& full, std::uint32_t library_id) {
        // The part learns just what the whole library learns while every album of the tracks that
        // the library holds lies in the part.
        const bool inside = std::ranges::all_of(*merged, [&](const Track& track) {
            return !track.albumId || full.library.album_by_id(*track.albumId) == nullptr ||
                   album_in_part(full, *track.albumId, library_id);
        });
        return inside ? PartReach::Changed : PartReach::Recut;
    };
    rebuild([merged](const LoadedLibrary& from) { return with_track_artists(from, *merged); }, selected_,
            false, std::move(part));
}

void LibraryStore::count_play(std::string track_id, std::int64_t now_secs) {
    PartCheck part = [track_id](const LoadedLibrary& full, std::uint32_t library_id) {
        if (track_in_part(full, track_id, library_id)) return PartReach::Changed;
        // The play counts for its album too, which may be in the part without the track.
        const Track* track = full.tracks.track_by_id(track_id);
        return track != nullptr && track->albumId && album_in_part(full, *track->albumId, library_id)
                   ? PartReach::Recut
                   : PartReach::Untouched;
    };
    rebuild([track_id = std::move(track_id),
             now_secs](const LoadedLibrary& from) { return with_play_counted(from, track_id, now_secs); },
            selected_, false, std::move(part));
}

void LibraryStore::mark_album(std::string album_id, std::optional<bool> starred,
                              std::optional<std::uint8_t> rating) {
    PartCheck part = [album_id](const LoadedLibrary& full, std::uint32_t library_id) {
        return album_in_part(full, album_id, library_id) ? PartReach::Changed : PartReach::Untouched;
    };
    rebuild([album_id = std::move(album_id), starred, rating](
                const LoadedLibrary& from) { return with_album_marked(from, album_id, starred, rating); },
            selected_, false, std::move(part));
}

void LibraryStore::mark_track(std::string track_id, std::optional<bool> starred,
                              std::optional<std::uint8_t> rating) {
    PartCheck part = [track_id](const LoadedLibrary& full, std::uint32_t library_id) {
        return track_in_part(full, track_id, library_id) ? PartReach::Changed : PartReach::Untouched;
    };
    rebuild([track_id = std::move(track_id), starred, rating](
                const LoadedLibrary& from) { return with_track_marked(from, track_id, starred, rating); },
            selected_, false, std::move(part));
}

void LibraryStore::remember_choice(std::optional<std::uint32_t> chosen) {
    if (!session_.config()) return;
    const std::string key = session_.config()->account_key();
    if (key.empty() || preferences_.prefs().selected_library(key) == chosen) return;
    preferences_.update_prefs([&](Prefs& prefs) {
        if (chosen) {
            prefs.selected_libraries[key] = *chosen;
        } else {
            prefs.selected_libraries.erase(key);
        }
    });
}

void LibraryStore::select_library(bool one, quint32 library_id) {
    const std::optional<std::uint32_t> chosen =
        honoured(libraries_, one ? std::optional<std::uint32_t>(library_id) : std::nullopt);
    remember_choice(chosen);
    // The choice shown, unless a build under way is about to change it.
    if (chosen == selected_ && builds_shown_ == builds_requested_) return;
    rebuild(nullptr, chosen, true);
}

void LibraryStore::clear() {
    {
        const std::scoped_lock held(chain_->lock);
        chain_->latest = Views{};
        ++chain_->epoch;
    }
    builds_shown_ = ++builds_requested_;
    std::shared_ptr<const LoadedLibrary> old_full =
        std::exchange(full_, std::make_shared<const LoadedLibrary>());
    std::shared_ptr<const LoadedLibrary> old_shown = std::exchange(shown_, full_);
    libraries_.clear();
    selected_.reset();
    loaded_albums_.clear();
    pending_loads_.clear();
    pending_action_.reset();
    loaded_starred_.clear();
    complete_from_.reset();
    arriving_from_.reset();
    ++revision_;
    emit library_changed();
    retire(std::move(old_full), std::move(old_shown));
}

void LibraryStore::retire(std::shared_ptr<const LoadedLibrary> full,
                          std::shared_ptr<const LoadedLibrary> shown) {
    retirer_.run([full = std::move(full), shown = std::move(shown)]() mutable {
        shown.reset();
        full.reset();
    });
}

const Track* LibraryStore::known_track(std::string_view track_id) const {
    if (const Track* track = full_->tracks.track_by_id(track_id)) return track;
    for (const auto& [album_id, load] : loaded_albums_) {
        const auto* tracks = std::get_if<std::vector<Track>>(&load);
        if (tracks == nullptr) continue;
        const auto found = std::ranges::find(*tracks, track_id, &Track::id);
        if (found != tracks->end()) return &*found;
    }
    return nullptr;
}

AlbumTracks LibraryStore::album_tracks(std::string_view album_id) const {
    const auto found = loaded_albums_.find(album_id);
    // A kept album plays from its files while the server can't be reached: its indexed tracks stand.
    const bool failed = found != loaded_albums_.end() && std::holds_alternative<std::string>(found->second);
    const bool kept_failed =
        failed && kept_album_ && kept_album_(album_id) && !full_->tracks.tracks_of_album(album_id).empty();
    if (found != loaded_albums_.end() && !kept_failed) {
        return std::visit(
            Overloaded{
                [](const std::vector<Track>& tracks) { return AlbumTracks{tracks}; },
                [](const std::string& error) { return AlbumTracks{AlbumTracks::Failed{error}}; },
            },
            found->second);
    }
    const TrackIndex& index = full_->tracks;
    const auto positions = index.tracks_of_album(album_id);
    if (positions.empty()) return {};
    std::vector<Track> tracks;
    tracks.reserve(positions.size());
    for (const TrackPos position : positions) tracks.push_back(index.tracks[position]);
    sort_album_songs(tracks);
    return AlbumTracks{std::move(tracks)};
}

std::optional<std::vector<QueueItem>> LibraryStore::album_queue_items(std::string_view album_id) const {
    const Album* album = full_->library.album_by_id(album_id);
    if (album == nullptr) return std::nullopt;
    const AlbumTracks tracks = album_tracks(album_id);
    const auto* loaded = tracks.loaded();
    if (loaded == nullptr) return std::nullopt;
    std::vector<QueueItem> items;
    items.reserve(loaded->size());
    for (const Track& track : *loaded) items.push_back(QueueItem::from_album_track(*album, track));
    return items;
}

void LibraryStore::ensure_album_tracks(const std::string& album_id) {
    if (loaded_albums_.contains(album_id) || pending_loads_.contains(album_id)) return;
    const auto& client = session_.subsonic_client();
    if (!client) return;
    pending_loads_.insert(album_id);
    session_.run<ServerResult<std::vector<Track>>>(
        [client = *client, album_id] { return client.get_album(album_id); },
        [this, album_id](ServerResult<std::vector<Track>> result) {
            apply_album_tracks(album_id, std::move(result));
        });
}

void LibraryStore::apply_album_tracks(const std::string& album_id, ServerResult<std::vector<Track>> result) {
    pending_loads_.erase(album_id);
    if (result) {
        // The album's page names it and its songs as the rest of the library does.
        if (full_) name_as_library(*result, full_->library, full_->tracks);
        note_loaded_starred(*result);
        merge_tracks(*result);
        loaded_albums_[album_id] = *std::move(result);
    } else {
        loaded_albums_[album_id] = result.error().text();
    }
    emit album_tracks_changed(QString::fromStdString(album_id));
    if (!pending_action_ || pending_action_->first != album_id) return;
    const PendingAlbumAction action = std::exchange(pending_action_, std::nullopt)->second;
    if (!album_queue_items(album_id)) return notices_.show_toast("Couldn't load album tracks");
    emit album_action_due(QString::fromStdString(album_id), action);
}

void LibraryStore::load_album_tracks(const std::string& album_id, PendingAlbumAction action) {
    clear_album_load_error(album_id);
    ensure_album_tracks(album_id);
    if (pending_loads_.contains(album_id)) {
        pending_action_.emplace(album_id, action);
        notices_.show_toast("Loading album tracks…");
        return;
    }
    pending_action_.reset();
    notices_.show_toast(session_.subsonic_client() ? "Couldn't load album tracks"
                                                   : "Sign in to Navidrome to play albums");
}

void LibraryStore::clear_album_load_error(std::string_view album_id) {
    const auto found = loaded_albums_.find(album_id);
    if (found != loaded_albums_.end() && std::holds_alternative<std::string>(found->second)) {
        loaded_albums_.erase(found);
    }
}

std::optional<bool> LibraryStore::loaded_starred(std::string_view track_id) const {
    const auto found = loaded_starred_.find(track_id);
    if (found == loaded_starred_.end()) return std::nullopt;
    return found->second;
}

void LibraryStore::note_loaded_starred(const std::vector<Track>& tracks) {
    for (const Track& track : tracks) loaded_starred_[std::string(track.id)] = track.is_starred();
}

void LibraryStore::forget_loaded_albums() {
    loaded_albums_.clear();
    loaded_starred_.clear();
}

}  // namespace vantor
