#pragma once

#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/playback.hpp"
#include "app/saver.hpp"
#include "app/server_connection.hpp"
#include "app/session.hpp"

#include <QObject>

#include <functional>
#include <vector>

#ifndef Q_MOC_RUN
#include "server/library_sync.hpp"
#endif

namespace vantor {

/// Keeps the library in step with the server in two stages, albums and playlists first, then
/// tracks, each a background task whose result is dropped when the server changed meanwhile.
/// After the first album stage the restored queue is loaded, paused at its saved place.
/// Main thread only.
/// What the status line says while a sign-in waits for the server's limit.
std::string sign_in_wait_text(std::chrono::seconds wait);

class Sync : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool tracks_syncing READ tracks_syncing NOTIFY tracks_syncing_changed)

  public:
    Sync(Session& session, Saver& saver, LibraryStore& library, Edits& edits, Playback& playback,
         Notices& notices, SyncFiles files = SyncFiles::standard(), Path config_file = config_path(),
         QObject* parent = nullptr);
    ~Sync() override;

    /// Starts again from the album stage; nothing without a stored configuration.
    Q_INVOKABLE void resync_library();
    /// Signs in and runs the album stage, unless one is under way: for a server that could not be
    /// reached when the player started and may answer now.
    void retry_sign_in();
    /// An album stage is under way.
    bool signing_in() const { return signing_in_; }
    /// How the last album stage failed, until one goes through.
    std::optional<ServerError::Kind> album_failure() const { return album_failure_; }
    /// Stops both stages; their results are dropped, and a cache that one is writing never lands.
    void cancel_library_sync();
    /// For a quit: stops both stages at their next step, but a cache that one is already writing
    /// still lands, so that the next start need not fetch a whole listing again.
    void stop_for_quit();

    /// Stops the library's sync and signs in with the form's values in the background, then
    /// stores them and syncs; a newer attempt abandons this one.
    void submit_server_connect(Config config, std::optional<std::string> password);
    bool connecting() const { return connecting_; }
    /// The attempt under way goes on with its form out of sight: the status line says so until it
    /// ends, and then tells a failure in its place.
    void connect_out_of_sight();
    /// The end of a connect: a failure is shown, the same account syncs again, another server
    /// first forgets everything of the old one.
    void apply_server_connect(const CancelFlag& cancel, SaveOutcome outcome);

    bool tracks_syncing() const { return tracks_syncing_; }

    /// Keeps the stages' completions waiting until `release_completions`, so that a window's first
    /// frame is drawn before what a sync brought is applied; the stages themselves go on.
    void hold_completions();
    void release_completions();

    /// The completions of the two stages: the generation of the cache file and the edit stamps
    /// as they stood when the stage started.
    void apply_library_sync(std::uint64_t library_generation, const Edits::Stamps& stamps,
                            LibrarySyncOutcome outcome);
    void apply_track_sync(std::uint64_t tracks_generation, const Edits::Stamps& stamps,
                          ServerResult<std::optional<std::vector<Track>>> outcome);

  signals:
    /// A resync begins: what was fetched on demand is fetched again.
    void resync_started();
    void connecting_changed();
    /// `signing_in` changed: a sign-in and its album stage began or ended, and with its end
    /// `album_failure`.
    void signing_in_changed();
    /// The text to show under the connection form.
    void connect_failed(const QString& text);
    /// Everything of the old server is gone; covers and the cover accent follow.
    void server_switched();
    /// The same account, or a first one, was connected.
    void connected();
    void tracks_syncing_changed();
    /// An album stage read the account's playlists; a stage that couldn't read them says nothing.
    void playlists_fetched(const vantor::PlaylistsRead& read);
    /// An album stage was applied.
    void albums_synced();
    /// An album stage failed; `unreached` when the server gave no answer of its own.
    void albums_failed(bool unreached);
    /// An album stage is about to be applied: what its records said of the covers kept from before.
    void art_synced(const vantor::SyncedArt& art);
    void tracks_synced();

  private:
    void start_track_sync(NdSession session);
    void start_album_sync(NdSession session);
    /// Signs in with the stored password and runs the album stage.
    void start_sign_in();
    void set_connecting(bool connecting);
    void set_signing_in(bool signing_in);
    void set_tracks_syncing(bool syncing);
    /// Runs `complete` now, or once the completions are released.
    void complete(std::function<void()> complete);

    Session& session_;
    Saver& saver_;
    LibraryStore& library_;
    Edits& edits_;
    Playback& playback_;
    Notices& notices_;
    SyncFiles files_;
    Path config_file_;
    SyncCancel album_cancel_;
    SyncCancel track_cancel_;
    bool tracks_syncing_ = false;
    bool signing_in_ = false;
    std::optional<ServerError::Kind> album_failure_;
    CancelFlag connect_cancel_;
    bool connecting_ = false;
    /// The attempt under way, with whether its form went out of sight.
    std::optional<Config> connecting_to_;
    bool connect_unseen_ = false;
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace vantor
