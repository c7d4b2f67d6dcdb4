#include "app/sync.hpp"

#include "base/overloaded.hpp"

namespace vantor {

Sync::Sync(Session& session, Saver& saver, LibraryStore& library, Edits& edits, Playback& playback,
           Notices& notices, SyncFiles files, QObject* parent)
    : QObject(parent),
      session_(session),
      saver_(saver),
      library_(library),
      edits_(edits),
      playback_(playback),
      notices_(notices),
      files_(std::move(files)) {}

Sync::~Sync() {
    album_cancel_.cancel();
    track_cancel_.cancel();
}

void Sync::set_tracks_syncing(bool syncing) {
    if (tracks_syncing_ == syncing) return;
    tracks_syncing_ = syncing;
    emit tracks_syncing_changed();
}

void Sync::cancel_library_sync() {
    album_cancel_.cancel_and_renew();
    track_cancel_.cancel_and_renew();
    set_tracks_syncing(false);
}

void Sync::resync_library() {
    if (!session_.config()) return;
    cancel_library_sync();
    const Config config = *session_.config();
    const std::uint64_t library_generation = saver_.library_generation();
    const Edits::Stamps stamps = edits_.stamps();
    PasswordStore& passwords = session_.passwords();
    session_.run<LibrarySyncOutcome>(
        [config, &passwords, cancel = album_cancel_, files = files_] {
            return library_sync_task(
                config.server_url, config.username,
                [&](const std::string& username) { return passwords.password(username); }, cancel, files);
        },
        [this, library_generation, stamps, cancel = album_cancel_](LibrarySyncOutcome outcome) {
            // A sync that was cancelled or replaced says nothing.
            if (cancel.cancelled()) return;
            apply_library_sync(library_generation, stamps, std::move(outcome));
        });
}

void Sync::apply_library_sync(std::uint64_t library_generation, const Edits::Stamps& stamps,
                              LibrarySyncOutcome outcome) {
    std::visit(Overloaded{
                   [](LibrarySyncOutcome::Cancelled&) {},
                   [&](LibrarySyncOutcome::Failed& failed) { notices_.set_server_status(failed.text); },
                   [&](LibrarySyncOutcome::Synced& synced) {
                       // The sync wrote the server's albums; edits made meanwhile, and saves asked
                       // for, must not be lost.
                       const bool edited = edits_.apply_to_albums(synced.albums, stamps);
                       const auto albums =
                           std::make_shared<const std::vector<Album>>(std::move(synced.albums));
                       if (edited || saver_.library_generation() != library_generation) {
                           saver_.save_library_from([albums] { return *albums; }, album_cancel_);
                       }
                       edits_.shown_from_albums(stamps);
                       library_.install_albums(albums);
                       session_.set_subsonic_client(synced.client);
                       edits_.set_subsonic_client(synced.client);
                       playback_.set_subsonic_client(synced.client);
                       playback_.resume_restored_queue();
                       if (synced.playlists) {
                           playlists_ = std::move(synced.playlists);
                           emit playlists_changed();
                       }
                       notices_.set_server_status(std::nullopt);
                       emit albums_synced();
                       start_track_sync(std::move(synced.session));
                   },
               },
               outcome.value);
}

void Sync::start_track_sync(NdSession session) {
    track_cancel_.cancel_and_renew();
    set_tracks_syncing(true);
    const std::uint64_t tracks_generation = saver_.tracks_generation();
    const Edits::Stamps stamps = edits_.stamps();
    auto held = std::make_shared<NdSession>(std::move(session));
    session_.run<ServerResult<std::optional<std::vector<Track>>>>(
        [held, cancel = track_cancel_, files = files_] { return sync_library_tracks(*held, cancel, files); },
        [this, tracks_generation, stamps,
         cancel = track_cancel_](ServerResult<std::optional<std::vector<Track>>> outcome) {
            if (cancel.cancelled()) return;
            apply_track_sync(tracks_generation, stamps, std::move(outcome));
        });
}

void Sync::apply_track_sync(std::uint64_t tracks_generation, const Edits::Stamps& stamps,
                            ServerResult<std::optional<std::vector<Track>>> outcome) {
    set_tracks_syncing(false);
    if (!outcome) {
        notices_.set_server_status(fmt::format("Couldn't sync tracks: {}", outcome.error().text()));
        return;
    }
    if (!*outcome) return;
    std::vector<Track> tracks = std::move(**outcome);
    const bool edited = edits_.apply_to_tracks(tracks, stamps);
    edits_.shown_from_tracks(stamps);
    playback_.refresh_entries(tracks, library_.library()->library);
    // Copied for the cache and built into the library on other threads, never here.
    const auto shared = std::make_shared<const std::vector<Track>>(std::move(tracks));
    if (edited || saver_.tracks_generation() != tracks_generation) {
        saver_.save_tracks_from([shared] { return std::pair(*shared, starred_track_ids(*shared)); },
                                track_cancel_);
    }
    library_.install_tracks(shared);
    notices_.set_server_status(std::nullopt);
    emit tracks_synced();
}

}  // namespace vantor
