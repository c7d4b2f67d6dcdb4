#pragma once

#include "app/library_store.hpp"
#include "app/navigator.hpp"
#include "app/notices.hpp"
#include "app/playback.hpp"
#include "app/server_reach.hpp"
#include "app/session.hpp"
#include "app/task_runner.hpp"

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include "offline/keep_changes.hpp"
#include "offline/offline_lookups.hpp"
#endif

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vantor {

/// The question the confirm modal asks: keep one target, with what its download would cost.
struct KeepQuestion {
    KeepTarget target;
    /// The album title, label name or playlist name.
    std::string title;
    /// A playlist's summary and tracks, stored with it.
    std::optional<KeptPlaylist> playlist;
    DownloadEstimate estimate;
};

/// The question the confirm modal asks: delete everything the account keeps.
struct RemoveAllQuestion {
    std::uint64_t kept_bytes = 0;
    std::uint64_t kept_targets = 0;
    std::uint64_t kept_files = 0;
};

using OfflineConfirm = std::variant<KeepQuestion, RemoveAllQuestion>;

/// A download run as it shows: the track it is on, and how many of the run's tracks are handled.
struct SyncProgress {
    std::string title;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

/// Where the playlists come from: the server's summaries, and the tracks loaded for a playlist
/// (tracks or the text of a failed load; none when nothing was loaded).
struct PlaylistFeed {
    std::function<std::vector<PlaylistSummary>()> summaries = [] { return std::vector<PlaylistSummary>{}; };
    std::function<std::optional<LoadedTracks>(std::string_view id)> load = [](std::string_view) {
        return std::optional<LoadedTracks>();
    };
    /// A keep fetched a playlist's tracks: they count as loaded from now on.
    std::function<void(const std::string& id, const std::vector<Track>& tracks)> store_loaded =
        [](const std::string&, const std::vector<Track>&) {};
};

/// What the account keeps on this machine, and the commands that change it: keeping and releasing
/// albums, labels and playlists, the download run, clearing everything, and the plays that wait
/// for the server.
///
/// Main thread only. The account's store is shared with the background steps behind its own lock;
/// this object never takes it on the main thread, and reads only its copy of the plan. Every
/// background result is dropped when the account changed meanwhile, and a run's updates also when
/// a newer run, a cancel or an account change came.
class Offline : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 revision READ revision NOTIFY plan_changed)
    Q_PROPERTY(bool clearing READ clearing NOTIFY plan_changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY progress_changed)
    Q_PROPERTY(bool confirm_open READ confirm_open NOTIFY confirm_changed)

  public:
    /// The status line while the signed-in server is gone, and for a moment after it is back.
    static constexpr std::string_view server_gone_status = "Can't reach Navidrome — kept music still plays";
    static constexpr std::string_view server_back_status = "Navidrome is back";

    Offline(Session& session, LibraryStore& library, Playback& playback, Navigator& navigator,
            Notices& notices, QObject* parent = nullptr);
    /// Stops the run and waits for the background steps, whose answers then go nowhere.
    ~Offline() override;

    /// The view's copy of what the store holds.
    const OfflinePlan& plan() const { return plan_; }
    quint64 revision() const { return revision_; }
    bool clearing() const { return clearing_; }
    const std::optional<SyncProgress>& progress() const { return progress_; }
    bool downloading() const { return progress_.has_value(); }
    const std::optional<OfflineConfirm>& confirm() const { return confirm_; }
    bool confirm_open() const { return confirm_.has_value(); }

    /// Playlists take part once their controller is there.
    void use_playlists(PlaylistFeed feed);

    /// The account's store, opened on first use; none without a stored configuration.
    std::shared_ptr<SharedOfflineStore> offline_store();
    /// The store when it is open; never opens one.
    const std::shared_ptr<SharedOfflineStore>& open_store() const { return store_; }
    bool store_open() const { return store_ != nullptr; }

    Q_INVOKABLE bool album_kept(const QString& album_id) const;
    /// `label_key` is the label's fold key.
    Q_INVOKABLE bool label_kept(const QString& label_key) const;
    Q_INVOKABLE bool playlist_kept(const QString& playlist_id) const;

    /// Toggles: a kept target is released at once; another is estimated and asked about.
    Q_INVOKABLE void keep_album(const QString& album_id, const QString& title);
    /// `label_key` is the label's fold key; `name` is what the messages show.
    Q_INVOKABLE void keep_label(const QString& label_key, const QString& name);
    Q_INVOKABLE void keep_playlist(const QString& playlist_id);
    /// Drops the target and the files nothing else wants; `message` shows when that is done.
    void unkeep(const KeepTarget& target, std::string message);

    /// The modal's confirm: keeps the target asked about, or deletes everything.
    Q_INVOKABLE void confirm_offline();
    /// The modal's close; false when nothing was asked.
    Q_INVOKABLE bool close_offline_confirm();
    /// The settings page's remove button: asks about deleting everything, with what is kept now.
    Q_INVOKABLE void ask_remove_all();

    /// Brings the store in line with what is kept: refreshes the kept playlists, deletes what nothing
    /// wants and downloads what is missing, one track after another. A running one stops.
    void start_offline_sync(bool announce);
    /// After the sign-in: a run of downloads that a kill cut short goes on at once.
    void resume_downloads_after_sign_in();
    /// The library's track sync ended: a run starts once the library built from those tracks is
    /// shown, so that it plans with the releases the sync brought (a kept label's new one).
    void start_offline_sync_after_track_sync();
    /// The user's cancel of a run that shows.
    Q_INVOKABLE void cancel_offline_sync();
    /// A connection was made: stops any run, forgets the old account's state and loads the
    /// account's store in the background. Starts no download.
    void resume_offline_sync();
    /// A kept playlist's tracks were loaded or edited: its copy follows, and new tracks download.
    void refresh_kept_playlist(const std::string& playlist_id, std::vector<Track> tracks);

    /// A play made while signed out, to be sent later.
    void record_offline_play(const std::string& track_id, std::int64_t at_ms);
    /// Sends a play (`submission`) or a now-playing notice while signed in; a play that can't reach
    /// the server waits in the log. Plays are sent and logged one after another, in the order made.
    void scrobble(const SubsonicClient& client, const std::string& track_id, std::int64_t at_ms,
                  bool submission);
    /// After a sign-in, and when the server answers again after it could not be reached: sends the
    /// waiting plays, oldest first.
    void report_offline_plays();
    /// A library sync signed in: the server answers, and the waiting plays go.
    void signed_in();
    /// Whether the last call made while signed in found the server gone.
    bool server_gone() const { return reach_.gone(); }
    /// A library sync failed, and says why on the status line itself. Without an answer from
    /// the server, the probe tries the sign-in again now and then.
    void sign_in_failed(bool unreached);
    /// A stream found nothing answering for the signed-in server: it is gone until a probe reaches it.
    void stream_unreached() { note_reach(false); }
    /// The tick's step: while the server is gone, asks it now and then whether it is back; while
    /// not signed in, by signing in again.
    void probe_server(Instant now);
    /// A failed scrobble left the log this long.
    void set_unsent_plays(std::uint64_t count);

  signals:
    void plan_changed();
    /// The kept albums, labels or playlists changed.
    void kept_changed();
    void progress_changed();
    void confirm_changed();
    /// A call found the signed-in server gone; `server_back` follows once one reaches it again.
    void server_lost();
    void server_back();
    /// The server was gone before any sign-in, and a probe is due: the sign-in is the probe.
    void sign_in_wanted();

  private:
    struct Snapshot;
    class RunListener;

    /// Runs `work` on the offline worker and hands its result to `done`, unless the account
    /// changed meanwhile.
    template <class T>
    void in_background(std::function<T()> work, std::function<void(T)> done, TaskRunner* runner = nullptr);

    Snapshot snapshot() const;
    /// What a call found of the server: a loss or a return is announced, and a return sends the
    /// plays that waited for it.
    void note_reach(bool reached);
    /// What the lookups read, with the loads of `ids` and of the kept playlists.
    PlaylistSources playlist_sources(const std::vector<PlaylistSummary>& summaries,
                                     StringMap<LoadedTracks>& loads,
                                     std::optional<std::string_view> id) const;
    std::optional<PlaylistSummary> playlist_summary(std::string_view id) const;
    std::optional<LoadedTracks> playlist_tracks(std::string_view id) const;
    std::vector<KeptPlaylist> kept_playlists_snapshot() const;
    void install_plan(OfflinePlan plan);
    /// The plan a keep or a release came back with, shown unless a later one was asked meanwhile.
    void install_change(std::uint64_t change, OfflinePlan plan);
    /// Starts the run a change's answer wants, or one an earlier answer left to it, once the latest
    /// change has reached the store.
    void run_after_change(std::uint64_t change, bool wanted, bool announce);
    void set_progress(std::optional<SyncProgress> progress);
    void ask(OfflineConfirm question);
    /// Stops the run that shows: its flag set and renewed, its updates stale from now on.
    void stop_run();
    void replan_after_library_change();

    Session& session_;
    LibraryStore& library_;
    Playback& playback_;
    Navigator& navigator_;
    Notices& notices_;
    PlaylistFeed playlists_;
    std::shared_ptr<SharedOfflineStore> store_;
    OfflinePlan plan_;
    quint64 revision_ = 0;
    std::optional<SyncProgress> progress_;
    std::optional<OfflineConfirm> confirm_;
    bool clearing_ = false;
    CancelFlag run_cancel_;
    std::uint64_t run_generation_ = 0;
    /// Keeps and releases asked so far.
    std::uint64_t changes_asked_ = 0;
    /// An answer that a later change overtook wanted a run.
    bool run_owed_ = false;
    /// A plan after a library change is under way; another change asks for one more after it.
    bool replanning_ = false;
    bool replan_again_ = false;
    /// A track sync ended and its library is still being built.
    bool run_when_tracks_shown_ = false;
    /// Declared last, so destroyed first: they wait for the steps while everything they use is here.
    TaskRunner runner_{2};
    /// One thread, so that plays reach the log in the order they were made.
    TaskRunner plays_runner_{1};
    /// One thread, so that keeps and releases reach the store in the order they were asked.
    TaskRunner changes_runner_{1};
    ServerReach reach_;
};

}  // namespace vantor
