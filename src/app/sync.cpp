/*
 * Signs in to the server and brings over its library in two background stages, albums and then
 * tracks, and handles a connect from the form. A stage takes copies of its cancel flag, the cache
 * generation and the edit stamps when it starts. Its completion returns early if the flag was
 * stopped; otherwise it puts back edits made meanwhile, saves the cache again where needed and
 * installs the result. An applied album stage starts the track stage. A submitted connect stops
 * both stages, and a saved one enters the album stage with the session it was given.
 */
#include "app/sync.hpp"

#include "app/qt_text.hpp"
#include "app/server_url.hpp"
#include "base/overloaded.hpp"

#include <QPointer>

#include <utility>

namespace vantor {

Sync::Sync(Session& session, Saver& saver, LibraryStore& library, Edits& edits, Playback& playback,
           Notices& notices, SyncFiles files, Path config_file, QObject* parent)
    : QObject(parent),
      session_(session),
      saver_(saver),
      library_(library),
      edits_(edits),
      playback_(playback),
      notices_(notices),
      files_(std::move(files)),
      config_file_(std::move(config_file)) {
    // Another program here may have used up the sign-ins the server allows: say how long we wait.
    session_.native_sessions()->set_wait_notice([this](std::chrono::seconds wait) {
        // Sign-ins run in background tasks, so the text is set through a queued call on this
        // object's thread. Qt discards the call if the object is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, wait] {
                if (wait.count() > 0) notices_.set_server_status(sign_in_wait_text(wait));
            },
            Qt::QueuedConnection);
    });
}

std::string sign_in_wait_text(std::chrono::seconds wait) {
    return fmt::format("Navidrome limits sign-ins: trying again in {} s", wait.count());
}

Sync::~Sync() {
    // The handler captures `this`, so it is taken away before anything else ends.
    session_.native_sessions()->set_wait_notice({});
    // A sign-in waiting for the server's limit ends now, so that quitting doesn't wait for it.
    session_.native_sessions()->stop_waiting();
    connect_cancel_.cancel();
    // As a quit does: what a stage is writing still lands.
    album_cancel_.stop();
    track_cancel_.stop();
}

// Signals only a real change, so cancel_library_sync can clear the state without checking whether
// a stage was running.
void Sync::set_tracks_syncing(bool syncing) {
    if (tracks_syncing_ == syncing) return;
    tracks_syncing_ = syncing;
    emit tracks_syncing_changed();
}

void Sync::set_signing_in(bool signing_in) {
    if (signing_in_ == signing_in) return;
    signing_in_ = signing_in;
    emit signing_in_changed();
}

void Sync::cancel_library_sync() {
    // Renewed as well as dropped: the next stage copies this member, and with a stopped flag its
    // completion would return without applying anything.
    album_cancel_.drop_and_renew();
    track_cancel_.drop_and_renew();
    set_signing_in(false);
    set_tracks_syncing(false);
}

void Sync::stop_for_quit() {
    // The completions will find their flags stopped and return early, so the two states have to be
    // cleared here.
    album_cancel_.stop();
    track_cancel_.stop();
    set_signing_in(false);
    set_tracks_syncing(false);
}

void Sync::resync_library() {
    // This and the signal don't depend on a configuration; only the server work below does.
    library_.forget_loaded_albums();
    emit resync_started();
    if (!session_.config()) return;
    cancel_library_sync();
    start_sign_in();
}

void Sync::retry_sign_in() {
    // A sign-in under way is left alone. A track stage under way is not: it is cancelled below and
    // starts over once the new album stage goes through.
    if (!session_.config() || signing_in_) return;
    cancel_library_sync();
    start_sign_in();
}

void Sync::start_sign_in() {
    set_signing_in(true);
    const Config config = *session_.config();
    // Read before the task starts. When the stage ends, a different generation means that a save
    // was asked for meanwhile, and the stamps let the edits made since be put back.
    const std::uint64_t library_generation = saver_.library_generation();
    const Edits::Stamps stamps = edits_.stamps();
    // The task keeps a reference to this store, so the store must outlive it.
    PasswordStore& passwords = session_.passwords();
    session_.run<LibrarySyncOutcome>(
        [config, &passwords, sessions = session_.native_sessions(), cancel = album_cancel_, files = files_] {
            return library_sync_task(
                *sessions, config.server_url, config.username,
                [&](const std::string& username) { return passwords.password(username); }, cancel, files);
        },
        [this, library_generation, stamps, cancel = album_cancel_](LibrarySyncOutcome outcome) {
            // A std::function needs a copyable callable, which the shared pointer gives whatever
            // the outcome holds. The flag is checked inside, so a completion that was held back
            // and cancelled while it waited is dropped too.
            complete([this, library_generation, stamps, cancel,
                      outcome = std::make_shared<LibrarySyncOutcome>(std::move(outcome))] {
                // A sync that was stopped or replaced says nothing.
                if (cancel.stopped()) return;
                apply_library_sync(library_generation, stamps, std::move(*outcome));
            });
        });
}

void Sync::hold_completions() {
    holding_ = true;
}

void Sync::release_completions() {
    holding_ = false;
    // `holding_` is cleared and the list emptied before the loop. A completion that leads to
    // another `complete` call therefore runs it at once and never grows the vector being walked.
    // The held ones run in the order they came.
    for (auto& held : std::exchange(held_, {})) held();
}

void Sync::complete(std::function<void()> complete) {
    if (holding_) {
        held_.push_back(std::move(complete));
    } else {
        complete();
    }
}

void Sync::apply_library_sync(std::uint64_t library_generation, const Edits::Stamps& stamps,
                              LibrarySyncOutcome outcome) {
    // Settled before set_signing_in signals, because listeners of that signal may read
    // album_failure. A cancelled outcome leaves the earlier failure standing.
    if (const auto* failed = std::get_if<LibrarySyncOutcome::Failed>(&outcome.value)) {
        album_failure_ = failed->kind;
    } else if (std::holds_alternative<LibrarySyncOutcome::Synced>(outcome.value)) {
        album_failure_.reset();
    }
    set_signing_in(false);
    std::visit(Overloaded{
                   [](LibrarySyncOutcome::Cancelled&) {},
                   [&](LibrarySyncOutcome::Failed& failed) {
                       notices_.set_server_status(failed.text);
                       emit albums_failed(failed.unreached);
                   },
                   [&](LibrarySyncOutcome::Synced& synced) {
                       // The sync wrote the server's albums; edits made meanwhile, and saves asked
                       // for, must not be lost.
                       const bool edited = edits_.apply_to_albums(synced.albums, stamps);
                       const auto albums =
                           std::make_shared<const std::vector<Album>>(std::move(synced.albums));
                       // Either case leaves the file that the stage wrote out of date. If the
                       // stage began at generation 7 and the saver is now at 8, the merged albums
                       // are written again even though no edit was put back.
                       if (edited || saver_.library_generation() != library_generation) {
                           // The list is const and shared, so the saver can copy it while the
                           // library installs the same one.
                           saver_.save_library_from([albums] { return *albums; }, album_cancel_.drop_flag());
                       }
                       edits_.shown_from_albums(stamps);
                       // Before the views hear of the new albums, so that the covers they ask for
                       // again are asked about.
                       emit art_synced(synced.art);
                       library_.install_albums(albums);
                       library_.forget_loaded_albums();
                       // Playback must have the client before resume_restored_queue loads the
                       // queue.
                       session_.set_subsonic_client(synced.client);
                       edits_.set_subsonic_client(synced.client);
                       playback_.set_subsonic_client(synced.client);
                       playback_.resume_restored_queue();
                       if (synced.playlists.list) emit playlists_fetched(synced.playlists);
                       notices_.set_server_status(std::nullopt);
                       emit albums_synced();
                       // Tracks follow only once the albums are in place, on the session that the
                       // album stage handed back.
                       start_track_sync(std::move(synced.session));
                   },
               },
               outcome.value);
}

void Sync::start_track_sync(NdSession session) {
    // A track stage from an earlier round may still be running. Its copy of the flag is stopped
    // here, so its completion won't overwrite what this one brings.
    track_cancel_.drop_and_renew();
    set_tracks_syncing(true);
    const std::uint64_t tracks_generation = saver_.tracks_generation();
    const Edits::Stamps stamps = edits_.stamps();
    // Behind a shared pointer the session can be changed by a lambda that isn't mutable, as when
    // the sync refreshes its token.
    auto held = std::make_shared<NdSession>(std::move(session));
    session_.run<ServerResult<std::optional<std::vector<Track>>>>(
        [held, sessions = session_.native_sessions(), cancel = track_cancel_, files = files_] {
            // Other failures still leave a session worth keeping, but one whose sign-in was
            // rejected must not be handed to later calls.
            auto tracks = sync_library_tracks(*held, cancel, files);
            // The refreshed token serves the next native call.
            if (tracks || tracks.error().kind != ServerError::SignInRejected) sessions->keep(*held);
            return tracks;
        },
        [this, tracks_generation, stamps,
         cancel = track_cancel_](ServerResult<std::optional<std::vector<Track>>> outcome) {
            if (cancel.stopped()) return;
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
    // No error and no tracks: the installed tracks, the cache and the status line stay as they
    // are.
    if (!*outcome) return;
    std::vector<Track> tracks = std::move(**outcome);
    // Edits go in first, so that the queue's entries, the cache and the library all get the same
    // merged tracks.
    const bool edited = edits_.apply_to_tracks(tracks, stamps);
    edits_.shown_from_tracks(stamps);
    // Needs `tracks` whole, so it comes before the list is moved into the shared pointer.
    playback_.refresh_entries(tracks, library_.full_library()->library);
    // Copied for the cache and built into the library on other threads, never here.
    const auto shared = std::make_shared<const std::vector<Track>>(std::move(tracks));
    if (edited || saver_.tracks_generation() != tracks_generation) {
        saver_.save_tracks_from([shared] { return std::pair(*shared, starred_track_ids(*shared)); },
                                track_cancel_.drop_flag());
    }
    library_.install_tracks(shared);
    library_.forget_loaded_albums();
    notices_.clear_lasting_server_status();
    emit tracks_synced();
}

void Sync::set_connecting(bool connecting) {
    if (connecting_ == connecting) return;
    connecting_ = connecting;
    emit connecting_changed();
}

namespace {

// submit_server_connect finds the status line again by this text, so the line that
// connect_out_of_sight writes must begin with it.
constexpr std::string_view connecting_status_prefix = "Connecting to ";

}  // namespace

void Sync::connect_out_of_sight() {
    // `connecting_to_` keeps its value after an attempt ends, so `connecting_` has to be asked as
    // well.
    if (!connecting_ || !connecting_to_) return;
    connect_unseen_ = true;
    notices_.set_server_status(fmt::format("{}{} as {}…", connecting_status_prefix,
                                           connecting_to_->server_url, connecting_to_->username));
}

void Sync::submit_server_connect(Config config, std::optional<std::string> password) {
    // A new attempt stops what is under way, the earlier attempt and the library's sync alike.
    connect_cancel_.cancel_and_renew();
    cancel_library_sync();
    set_connecting(true);
    // An abandoned attempt returns early from apply_server_connect and leaves its line standing,
    // so the line is removed here. Matching the prefix spares a message about something else.
    if (std::exchange(connect_unseen_, false))
        notices_.clear_server_status_starting(connecting_status_prefix);
    // Copied here, because the request takes the original by move.
    connecting_to_ = config;
    // The request holds a copy of the renewed flag, so the next submit cancels this attempt and
    // not its own.
    auto request = std::make_shared<const ConnectRequest>(
        ConnectRequest{std::move(config), std::move(password), connect_cancel_});
    PasswordStore& passwords = session_.passwords();
    // Not through `Session::run`: an outcome that was saved counts whatever changed meanwhile.
    auto outcome = std::make_shared<SaveOutcome>();
    // If this object is destroyed before the completion runs, the pointer reads null and the
    // outcome is left unapplied.
    QPointer<Sync> self(this);
    session_.run<int>(
        [request, &passwords, outcome, file = config_file_] {
            *outcome = save_server_connection(*request, passwords, file);
            // The result travels in `outcome`; this value is ignored.
            return 0;
        },
        [self, request, outcome](int) {
            if (self) self->apply_server_connect(request->cancel, std::move(*outcome));
        });
}

void Sync::apply_server_connect(const CancelFlag& cancel, SaveOutcome outcome) {
    auto* saved = std::get_if<SaveOutcome::Saved>(&outcome.value);
    // An abandoned attempt changes nothing, unless it got as far as storing its account.
    if (cancel.cancelled() && saved == nullptr) return;
    set_connecting(false);
    // Read and reset together, so that the next attempt starts as one whose form is in sight.
    const bool unseen = std::exchange(connect_unseen_, false);
    if (const auto* failed = std::get_if<SaveOutcome::Failed>(&outcome.value)) {
        notices_.show_toast(failed->text);
        // Nobody saw the attempt end: the line that said it went on now says how it ended.
        if (unseen) notices_.set_server_status(failed->text);
        emit connect_failed(qt(failed->text));
        return;
    }
    // Neither saved nor failed: the connecting state has ended, and nothing else changes.
    if (saved == nullptr) return;
    notices_.set_server_status(std::nullopt);
    // Compared while the session still holds the old configuration; after adopt_config or
    // switch_to there would be no difference left to see.
    const ServerIdentity identity = compare_server_identity(session_.config(), saved->config);
    if (identity != ServerIdentity::OtherAccount) {
        session_.adopt_config(saved->config);
        // The submit stopped the stages already, but a resync may have started them again while
        // the connect ran.
        cancel_library_sync();
        emit connected();
        start_album_sync(std::move(saved->session));
        notices_.show_toast("Connected — syncing library…");
        return;
    }
    session_.switch_to(saved->config);
    // Pending saves and both stages are stopped before the cache files are removed. Otherwise a
    // late write could bring back the old server's library at the next start.
    saver_.void_cache_saves();
    cancel_library_sync();
    playback_.reset_for_switch();
    // Playback and edits are without a client from here until start_album_sync gives them the new
    // one.
    playback_.set_subsonic_client(std::nullopt);
    edits_.set_subsonic_client(std::nullopt);
    edits_.clear();
    library_.clear();
    remove_library_caches(files_);
    emit server_switched();
    start_album_sync(std::move(saved->session));
    notices_.show_toast("Switched server — syncing library…");
}

// The album stage after a connect. The session is signed in already, so the clients are set before
// the albums arrive, whereas start_sign_in leaves that to apply_library_sync.
void Sync::start_album_sync(NdSession session) {
    set_signing_in(true);
    // Kept, and asked for its client, before it is moved into `held` below.
    session_.native_sessions()->keep(session);
    const SubsonicClient client = session.subsonic_client();
    session_.set_subsonic_client(client);
    edits_.set_subsonic_client(client);
    playback_.set_subsonic_client(client);
    const std::uint64_t library_generation = saver_.library_generation();
    const Edits::Stamps stamps = edits_.stamps();
    auto held = std::make_shared<NdSession>(std::move(session));
    session_.run<LibrarySyncOutcome>(
        [held, cancel = album_cancel_, files = files_] {
            // Moves the session out of its holder, so this task can run only once.
            return sync_library_albums(std::move(*held), cancel, files);
        },
        [this, library_generation, stamps, cancel = album_cancel_](LibrarySyncOutcome outcome) {
            if (cancel.stopped()) return;
            apply_library_sync(library_generation, stamps, std::move(outcome));
        });
}

}  // namespace vantor
