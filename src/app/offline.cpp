/*
 * Keeps chosen albums, labels and playlists as local audio and mirrors the store's state for the
 * main thread in `plan_`. A confirmed keep, or a release, shows the expected plan first, then
 * changes the store in the background, installs the plan that comes back and may start a download
 * run. Outdated results are told by numbers: `run_generation_` for a run's steps, `changes_asked_`
 * for keeps and releases, `revision_` for replans after a library change. Plays are logged and
 * counted here too, and go to the server when it can be reached again.
 */
#include "app/offline.hpp"

#include "base/log.hpp"
#include "base/system_words.hpp"
#include "library/fold_key.hpp"
#include "library/track_index.hpp"
#include "offline/play_log.hpp"
#include "offline/sync_run.hpp"
#include "server/write_backs.hpp"

#include <QPointer>

#include <algorithm>

namespace vantor {

/// What the background steps plan from, taken on the main thread without copying the library: the
/// whole library, never the chosen part of it, so that no other library's files count as unwanted.
struct Offline::Snapshot {
    // Shared ownership keeps this library alive for as long as a background step reads it,
    // whatever the main thread does with its own pointer.
    std::shared_ptr<const LoadedLibrary> full;
    StringMap<LoadedTracks> loaded_albums;
    bool tracks_loaded = false;
    std::vector<std::string> queue_track_ids;

    /// The library over the track list and `beyond`, the loaded albums' tracks that it lacks;
    /// `beyond` must outlive the result.
    OfflineLibrary library(std::vector<Track>& beyond) const {
        beyond = tracks_beyond(full->tracks, loaded_albums);
        return {full->library.albums, full->tracks.tracks, tracks_loaded, beyond};
    }
};

/// Forwards a run's steps from its thread to the drawing thread while the run is still the current one.
class Offline::RunListener final : public SyncListener {
  public:
    // Both numbers are fixed when the run starts, and `post` compares them with the live ones.
    RunListener(QPointer<Offline> self, std::uint64_t connection, std::uint64_t run, CancelFlag cancel)
        : self_(std::move(self)), connection_(connection), run_(run), cancel_(std::move(cancel)) {}

    void planned(const OfflinePlan& plan, const std::vector<Track>& missing) override {
        std::optional<SyncProgress> progress;
        // Progress starts at zero under the first missing track's title, so 12 missing tracks show
        // as 0 of 12. With nothing missing, or after a cancel, the empty value takes the progress
        // away.
        if (!missing.empty() && !cancel_.cancelled())
            progress = SyncProgress{std::string(missing.front().title), 0, missing.size()};
        post([plan, progress](Offline& offline) {
            offline.install_plan(plan);
            offline.set_progress(progress);
        });
    }

    void downloading(const Track& track, std::uint64_t done, std::uint64_t total) override {
        post([progress = SyncProgress{std::string(track.title), done, total}](Offline& offline) {
            offline.set_progress(progress);
        });
    }

    void saved(const Track& track, const TrackDownload& download, std::uint64_t done,
               std::uint64_t total) override {
        post([id = std::string(track.id), path = download.kept_path, bytes = download.kept_bytes,
              progress = SyncProgress{std::string(track.title), done, total}](Offline& offline) {
            // The copy is made when the step arrives on the main thread, not when it is posted, so
            // files saved one after another add up. Without a kept path only the byte total
            // changes.
            OfflinePlan plan = offline.plan_;
            if (path) plan.files.insert_or_assign(id, path_text(*path));
            plan.kept_bytes = bytes;
            offline.install_plan(std::move(plan));
            offline.set_progress(progress);
        });
    }

    /// The end of the run: its plan, and the toast that sums it up.
    void finished(SyncSummary summary, bool announce) {
        // The flag is read when the run ends, on the run's thread; a cancel that comes while this
        // step waits in the queue does not alter the summary.
        post([summary = std::move(summary), announce, cancelled = cancel_.cancelled()](Offline& offline) {
            if (!summary.final_plan) return;
            offline.set_progress(std::nullopt);
            offline.install_plan(*summary.final_plan);
            if (auto toast = sync_summary_toast(summary, announce, cancelled))
                offline.notices_.show_toast(std::move(*toast));
        });
    }

  private:
    template <class Update>
    void post(Update update) {
        if (self_.isNull()) return;
        // The check has to happen at delivery, on the main thread, because a new run can start
        // between posting and handling: a step of run 4 that is still queued when the number
        // becomes 5 does nothing.
        QMetaObject::invokeMethod(
            self_.data(),
            [self = self_, connection = connection_, run = run_, update = std::move(update)] {
                if (self && self->session_.connection_generation() == connection &&
                    self->run_generation_ == run) {
                    update(*self);
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<Offline> self_;
    std::uint64_t connection_;
    std::uint64_t run_;
    CancelFlag cancel_;
};

namespace {

std::string removed_message(std::string_view title) {
    return fmt::format("Removed \"{}\" from {}", title, system_words::this_computer);
}

std::string text(const QString& value) {
    return value.toStdString();
}

}  // namespace

Offline::Offline(Session& session, LibraryStore& library, Playback& playback, Navigator& navigator,
                 Notices& notices, QObject* parent)
    : QObject(parent),
      session_(session),
      library_(library),
      playback_(playback),
      navigator_(navigator),
      notices_(notices) {
    // The restored queue may play from kept files before the library is read: the first plan knows
    // the queue's tracks. Nothing shares the store yet, so nothing waits for its lock.
    if (session_.config()) {
        // Without a stored configuration `store_` stays null and the plan empty, until
        // `offline_store` or `resume_offline_sync` finds an account.
        store_ = shared_offline_store(session_.config()->account_key());
        const Snapshot start = snapshot();
        std::vector<Track> beyond;
        const OfflineLibrary offline_library = start.library(beyond);
        // `plan_` is still empty at this point, so any kept file counts as a change and is handed
        // to Playback at once.
        install_plan(store_->with([&](const OfflineStore& store) {
            return offline_keep_plan(store, offline_library, start.queue_track_ids);
        }));
    }
    connect(&library_, &LibraryStore::library_changed, this, &Offline::replan_after_library_change);
}

Offline::~Offline() {
    // Tells a run under way to stop. Results that arrive later find their `QPointer` empty and are
    // dropped.
    run_cancel_.cancel();
}

// Runs `work` on a runner, then `done` with its result if this object still lives and the session
// calls the result current. `work` leaves the main thread, so callers give it copies and the
// shared store, never `this`. A dropped result also drops the resets inside `done`, so flags such
// as `clearing_` and `replanning_` have to be reset elsewhere when the account changes;
// `resume_offline_sync` does that.
template <class T>
void Offline::in_background(std::function<T()> work, std::function<void(T)> done, TaskRunner* runner) {
    session_.run_on<T>(runner != nullptr ? *runner : runner_, std::move(work),
                       [self = QPointer<Offline>(this), done = std::move(done)](T result, bool current) {
                           if (self && current) done(std::move(result));
                       });
}

void Offline::use_playlists(PlaylistFeed feed) {
    playlists_ = std::move(feed);
}

// Opens the store on demand, where methods that test `store_` directly skip their work while it is
// null. Null here means that no account is configured.
std::shared_ptr<SharedOfflineStore> Offline::offline_store() {
    if (store_) return store_;
    if (!session_.config()) return nullptr;
    // The store object of the account is one per process: a load under way hands back this one.
    store_ = shared_offline_store(session_.config()->account_key());
    return store_;
}

Offline::Snapshot Offline::snapshot() const {
    return {library_.full_library(), library_.loaded_albums(), library_.tracks_complete(),
            queue_track_ids(playback_.queue().items)};
}

// Fills `loads` with what the feed has for the playlist `id`, if given, and for the kept ones; a
// playlist without a load is left out. The callers own `summaries` and `loads` and hold them for
// as long as they use the result.
PlaylistSources Offline::playlist_sources(const std::vector<PlaylistSummary>& summaries,
                                          StringMap<LoadedTracks>& loads,
                                          std::optional<std::string_view> id) const {
    const auto take = [&](std::string_view wanted) {
        if (auto load = playlists_.load(wanted))
            loads.insert_or_assign(std::string(wanted), std::move(*load));
    };
    if (id) take(*id);
    for (const KeepTarget& target : plan_.kept) {
        if (target.kind == KeepKind::Playlist) take(target.id);
    }
    return {summaries, loads, plan_.playlists, session_.subsonic_client().has_value()};
}

std::optional<PlaylistSummary> Offline::playlist_summary(std::string_view id) const {
    const auto summaries = playlists_.summaries();
    StringMap<LoadedTracks> loads;
    // The qualified name calls the free function; the bare one would find this member.
    return vantor::playlist_summary(playlist_sources(summaries, loads, id), id);
}

std::optional<LoadedTracks> Offline::playlist_tracks(std::string_view id) const {
    const auto summaries = playlists_.summaries();
    StringMap<LoadedTracks> loads;
    return vantor::playlist_tracks(playlist_sources(summaries, loads, id), id);
}

std::vector<KeptPlaylist> Offline::kept_playlists_snapshot() const {
    const auto summaries = playlists_.summaries();
    StringMap<LoadedTracks> loads;
    return vantor::kept_playlists_snapshot(playlist_sources(summaries, loads, std::nullopt), plan_.kept);
}

// The one place that replaces `plan_`; `set_unsent_plays` alone edits it in place. Both
// differences must be taken before the move overwrites the old plan. The raised revision makes a
// replan under way drop its result, and Playback gets new files before the signals go out.
void Offline::install_plan(OfflinePlan plan) {
    const bool kept_changed = plan.kept != plan_.kept;
    const bool files_changed = plan.files != plan_.files;
    plan_ = std::move(plan);
    ++revision_;
    // Playback hears of the files only when they change: a run that found nothing new to fetch
    // leaves it alone.
    if (files_changed) {
        std::unordered_map<std::string, Path> files;
        files.reserve(plan_.files.size());
        for (const auto& [id, path] : plan_.files) files.emplace(id, Path(path));
        playback_.set_kept_files(std::move(files));
    }
    emit plan_changed();
    if (kept_changed) emit this->kept_changed();
}

// With changes 7 and 8 asked, the plan of 7 is passed over and that of 8 is installed.
void Offline::install_change(std::uint64_t change, OfflinePlan plan) {
    // The changes reach the store one after another: a later one's plan holds this one too, and
    // this one's would take the later one back off the screen until its own plan came.
    if (change == changes_asked_) install_plan(std::move(plan));
}

// Called at the end of a keep or a release, also a failed one, so that a run owed by an earlier
// change is not forgotten.
void Offline::run_after_change(std::uint64_t change, bool wanted, bool announce) {
    // A run started before the latest change reaches the store would plan from what it held
    // before, and show again what that change took away.
    if (change != changes_asked_) {
        run_owed_ = run_owed_ || wanted;
        return;
    }
    // If change 7 wanted a run while 8 was pending and 8 then fails, 8 starts the run for both.
    // The exchange stands first because `||` would skip it when `wanted` is true, and the debt
    // would remain.
    if (std::exchange(run_owed_, false) || wanted) start_offline_sync(announce);
}

void Offline::set_progress(std::optional<SyncProgress> progress) {
    progress_ = std::move(progress);
    emit progress_changed();
}

bool Offline::album_kept(const QString& album_id) const {
    return plan_.keeps({KeepKind::Album, text(album_id)});
}

bool Offline::label_kept(const QString& label_key) const {
    return plan_.keeps({KeepKind::Label, text(label_key)});
}

bool Offline::playlist_kept(const QString& playlist_id) const {
    return plan_.keeps({KeepKind::Playlist, text(playlist_id)});
}

// One question stands at a time: a new one replaces one not yet answered. The store is not touched
// until `confirm_offline` takes the question.
void Offline::ask(OfflineConfirm question) {
    navigator_.close_palette();
    navigator_.close_shortcuts();
    confirm_ = std::move(question);
    emit confirm_changed();
}

// Works as a toggle: a kept album is released at once, without a question. Otherwise the size is
// estimated from the tracks at hand or, failing these, from a list fetched from the server, and
// the question follows once the estimate is there.
void Offline::keep_album(const QString& album_id, const QString& title) {
    const KeepTarget target{KeepKind::Album, text(album_id)};
    const std::string name = text(title);
    if (plan_.keeps(target)) return unkeep(target, removed_message(name));
    const AlbumTracks known = library_.album_tracks(target.id);
    if (const auto* tracks = known.loaded()) {
        return ask(KeepQuestion{target, name, std::nullopt, estimate_download(*tracks)});
    }
    const auto& client = session_.subsonic_client();
    if (!client) return notices_.show_toast("Sign in to Navidrome to download albums");
    notices_.show_toast("Calculating download size…");
    in_background<ServerResult<std::vector<Track>>>(
        [client = *client, id = target.id] { return client.get_album(id); },
        [this, target, name](ServerResult<std::vector<Track>> fetched) {
            if (!fetched) {
                return notices_.show_toast(
                    fmt::format("Couldn't load album tracks: {}", fetched.error().text()));
            }
            // Estimated first, since the next line moves the fetched list into the library.
            const DownloadEstimate estimate = estimate_download(*fetched);
            library_.store_loaded_album(target.id, *std::move(fetched));
            ask(KeepQuestion{target, name, std::nullopt, estimate});
        });
}

// Needs no server for the question: the estimate covers the tracks already known, so albums whose
// tracks have not been read yet add nothing to it.
void Offline::keep_label(const QString& label_key, const QString& name) {
    const KeepTarget target{KeepKind::Label, text(label_key)};
    const std::string shown = text(name);
    if (plan_.keeps(target)) return unkeep(target, removed_message(shown));
    const auto full = library_.full_library();
    std::vector<Track> tracks;
    StringSet albums;
    for (const Album& album : full->library.albums) {
        // Spellings that fold to the same key count as one label, so `label_key` has to arrive
        // already folded.
        const bool on_label = std::ranges::any_of(
            album.labels, [&](const std::string& label) { return fold_key(label) == target.id; });
        if (!on_label) continue;
        albums.insert(album.id);
        for (const TrackPos position : full->tracks.tracks_of_album(album.id))
            tracks.push_back(full->tracks.tracks[position]);
    }
    // Albums loaded one by one may hold tracks that the main list lacks. Insertion fails for an id
    // already seen: with a and b in the list and b and c loaded, only c is added, and the estimate
    // counts three tracks.
    StringSet seen;
    for (const Track& track : tracks) seen.emplace(track.id);
    for (const auto& [album_id, loaded] : library_.loaded_albums()) {
        const auto* fetched = std::get_if<std::vector<Track>>(&loaded);
        if (fetched == nullptr || !albums.contains(album_id)) continue;
        for (const Track& track : *fetched) {
            if (seen.emplace(track.id).second) tracks.push_back(track);
        }
    }
    ask(KeepQuestion{target, shown, std::nullopt, estimate_download(tracks)});
}

void Offline::keep_playlist(const QString& playlist_id) {
    const KeepTarget target{KeepKind::Playlist, text(playlist_id)};
    const auto summary = playlist_summary(target.id);
    const std::string name = summary ? summary->name : "Playlist";
    // Checked before the missing summary, so a kept playlist that can no longer be found can still
    // be released, under the stand-by name.
    if (plan_.keeps(target)) return unkeep(target, removed_message(name));
    if (!summary) return notices_.show_toast("Playlist not found");
    if (const auto known = playlist_tracks(target.id)) {
        // A load that holds no track list falls through to the request to the server.
        if (const auto* tracks = std::get_if<std::vector<Track>>(&*known)) {
            return ask(
                KeepQuestion{target, name, KeptPlaylist{*summary, *tracks}, estimate_download(*tracks)});
        }
    }
    const auto& client = session_.subsonic_client();
    if (!client) return notices_.show_toast("Sign in to Navidrome to download playlists");
    notices_.show_toast("Calculating download size…");
    in_background<ServerResult<std::vector<Track>>>(
        [client = *client, id = target.id] { return client.get_playlist(id); },
        [this, target, name, summary = *summary](ServerResult<std::vector<Track>> fetched) {
            if (!fetched) {
                return notices_.show_toast(
                    fmt::format("Couldn't load playlist tracks: {}", fetched.error().text()));
            }
            // The library, the playlist feed and the question all take this same list, so the
            // names are settled before any of them gets it.
            if (const auto& loaded = library_.full_library())
                name_as_library(*fetched, loaded->library, loaded->tracks);
            library_.merge_tracks(*fetched);
            playlists_.store_loaded(target.id, *fetched);
            const DownloadEstimate estimate = estimate_download(*fetched);
            ask(KeepQuestion{target, name, KeptPlaylist{summary, *std::move(fetched)}, estimate});
        });
}

bool Offline::close_offline_confirm() {
    if (!confirm_) return false;
    confirm_.reset();
    emit confirm_changed();
    return true;
}

void Offline::ask_remove_all() {
    if (clearing_) return;
    ask(RemoveAllQuestion{plan_.kept_bytes, plan_.kept.size(), plan_.files.size()});
}

// The flag tells the worker to stop, and the new number shuts out steps it has already queued,
// which could otherwise bring the progress back after it is cleared. Renewing the flag leaves the
// next run with one that is not cancelled.
void Offline::stop_run() {
    run_cancel_.cancel_and_renew();
    ++run_generation_;
    set_progress(std::nullopt);
}

void Offline::confirm_offline() {
    if (!confirm_) return;
    // Taken out before anything is done, so a second confirmation finds no question and does
    // nothing.
    const OfflineConfirm question = *std::exchange(confirm_, std::nullopt);
    emit confirm_changed();
    if (std::holds_alternative<RemoveAllQuestion>(question)) {
        if (clearing_) return;
        const auto store = offline_store();
        if (!store) return;
        // Stopped before the clearing starts, so that a queued step of the run cannot put its
        // files back into the shown plan.
        stop_run();
        // Stays set until the task reports back; meanwhile a second removal is neither asked nor
        // started.
        clearing_ = true;
        emit plan_changed();
        in_background<Result<void>>([store] { return clear_offline_audio(*store); },
                                    [this](Result<void> cleared) {
                                        clearing_ = false;
                                        if (!cleared) {
                                            emit plan_changed();
                                            return notices_.show_toast(fmt::format(
                                                "Couldn't clear offline audio: {}", cleared.error()));
                                        }
                                        install_plan({});
                                        notices_.show_toast("Removed all offline audio");
                                    });
        return;
    }
    const KeepQuestion& keep = std::get<KeepQuestion>(question);
    const auto store = offline_store();
    if (!store) return notices_.show_toast("Connect to a Navidrome server first");
    // The target shows as kept before the store knows of it. Files and byte total stay as they
    // were until the store's own plan replaces this one.
    OfflinePlan shown = plan_;
    // Tested again because the plan can change while the question is open; the target must not be
    // listed twice.
    if (!shown.keeps(keep.target)) shown.kept.push_back(keep.target);
    if (keep.playlist) shown.playlists.insert_or_assign(keep.playlist->summary.id, *keep.playlist);
    install_plan(std::move(shown));
    // A run under way plans without this change: its steps are no longer shown, and the change
    // starts the next one.
    stop_run();
    // Raised on the main thread when the change is asked, so a result can tell whether a later
    // change has been asked since.
    const std::uint64_t change = ++changes_asked_;
    in_background<Result<OfflinePlan>>(
        [store, target = keep.target, playlist = keep.playlist, inputs = snapshot()]() mutable {
            std::vector<Track> beyond;
            return keep_offline_target(*store, target, std::move(playlist), inputs.library(beyond),
                                       inputs.queue_track_ids);
        },
        [this, change, title = keep.title](Result<OfflinePlan> kept) {
            if (!kept) {
                notices_.show_toast(fmt::format("Couldn't save offline keep: {}", kept.error()));
                // Wants no run of its own, yet still lets an owed one start.
                return run_after_change(change, false, false);
            }
            install_change(change, *std::move(kept));
            // When no client is signed in, the announced start below replaces this toast with the
            // one saying that the download waits for a connection.
            notices_.show_toast(fmt::format("Keeping \"{}\" on {}", title, system_words::this_computer));
            run_after_change(change, true, true);
        },
        &changes_runner_);
}

// Releases a target without a question. It leaves the shown plan at once; the store then works out
// its own plan and whether downloads are owed.
void Offline::unkeep(const KeepTarget& target, std::string message) {
    const auto store = offline_store();
    if (!store) return;
    OfflinePlan shown = plan_;
    std::erase(shown.kept, target);
    if (target.kind == KeepKind::Playlist) shown.playlists.erase(target.id);
    install_plan(std::move(shown));
    // A run under way plans without this change: its steps are no longer shown, and the change
    // starts the next one.
    stop_run();
    const std::uint64_t change = ++changes_asked_;
    // The playlists are gathered after the shown plan was installed, so a playlist being released
    // is no longer among the kept ones that the task receives.
    in_background<Result<ReleaseOutcome>>(
        [store, target, inputs = snapshot(), playlists = kept_playlists_snapshot()] {
            std::vector<Track> beyond;
            return release_offline_target(*store, target, inputs.library(beyond), playlists,
                                          inputs.queue_track_ids);
        },
        [this, change, message = std::move(message)](Result<ReleaseOutcome> released) {
            if (!released) {
                notices_.show_toast(fmt::format("Couldn't remove offline files: {}", released.error()));
                return run_after_change(change, false, false);
            }
            install_change(change, std::move(released->plan));
            if (!message.empty()) notices_.show_toast(message);
            // A release asks for a run only when downloads are owed and a client is there to fetch
            // them.
            run_after_change(change, released->downloads_owed && session_.subsonic_client(), false);
        },
        &changes_runner_);
}

// Starts a download run in place of any earlier one. Without a client it starts nothing, and says
// so only when `announce` is set.
void Offline::start_offline_sync(bool announce) {
    const auto store = offline_store();
    if (!store) return;
    const auto& client = session_.subsonic_client();
    if (!client) {
        if (announce) notices_.show_toast("Kept — will download once connected to Navidrome");
        return;
    }
    // Unlike `stop_run`, this leaves the old progress on screen until the new run reports its own.
    run_cancel_.cancel_and_renew();
    const std::uint64_t run = ++run_generation_;
    // Takes its copy of the flag after the renewal; one taken before would already be cancelled.
    auto listener = std::make_shared<RunListener>(QPointer<Offline>(this), session_.connection_generation(),
                                                  run, run_cancel_);
    // Goes to the runner directly because a run reports many times, not once; the listener makes
    // the checks that `in_background` makes for a single result.
    runner_.run([listener, announce, inputs = snapshot(), client = *client, store,
                 playlists = kept_playlists_snapshot(), cancel = run_cancel_] {
        // Lives in the task itself, so that it lasts until the run has returned.
        std::vector<Track> beyond;
        SyncInputs sync{.client = client,
                        .library = inputs.library(beyond),
                        .queue_track_ids = inputs.queue_track_ids,
                        .kept_playlists = playlists,
                        .store = store,
                        .cancel = cancel,
                        .names = inputs.full};
        listener->finished(run_offline_sync(std::move(sync), *listener), announce);
    });
}

void Offline::cancel_offline_sync() {
    // Without progress on screen there is nothing to cancel: the call neither stops a run nor
    // shows a toast.
    if (!progress_) return;
    stop_run();
    notices_.show_toast("Offline downloads cancelled");
}

// Starts over for the account now configured. What belonged to the one before is dropped first,
// including flags whose tasks may never deliver, and the new store and plan are then loaded in the
// background.
void Offline::resume_offline_sync() {
    stop_run();
    reach_ = ServerReach{};
    clearing_ = false;
    if (confirm_) {
        confirm_.reset();
        emit confirm_changed();
    }
    // Empties the plan before the load, so Playback lets go of the former files even when no
    // account follows.
    install_plan({});
    store_.reset();
    replanning_ = replan_again_ = run_owed_ = false;
    if (!session_.config()) return;
    in_background<OfflineAccount>(
        [key = session_.config()->account_key(), inputs = snapshot()] {
            std::vector<Track> beyond;
            return load_offline_account(key, inputs.library(beyond), inputs.queue_track_ids);
        },
        [this](OfflineAccount account) {
            // The store and its plan arrive together, so the plan shown belongs to the store that
            // later changes go to.
            store_ = std::move(account.store);
            install_plan(std::move(account.plan));
        });
}

// Brings a kept playlist's track list up to date, on screen first and then in the store, and
// fetches what it newly needs. Does nothing for a playlist that is not kept.
void Offline::refresh_kept_playlist(const std::string& playlist_id, std::vector<Track> tracks) {
    if (!plan_.keeps({KeepKind::Playlist, playlist_id}) || !store_) return;
    if (const auto entry = plan_.playlists.find(playlist_id); entry != plan_.playlists.end()) {
        OfflinePlan shown = plan_;
        // Looked up again because `entry` points into `plan_`, not into the copy being edited.
        shown.playlists.find(playlist_id)->second.tracks = tracks;
        install_plan(std::move(shown));
    }
    in_background<int>(
        [store = store_, playlist_id, tracks = std::move(tracks)]() mutable {
            vantor::refresh_kept_playlist(*store, playlist_id, std::move(tracks));
            return 0;
        },
        [this](int) {
            if (session_.subsonic_client()) start_offline_sync(false);
        });
}

// Logs a play in the store and shows the new number of waiting ones. Plays, scrobbles and the
// probe share `plays_runner_`, apart from the downloads on `runner_`.
void Offline::record_offline_play(const std::string& track_id, std::int64_t at_ms) {
    if (!store_) return;
    in_background<std::uint64_t>(
        [store = store_, track_id, at_ms] {
            // Clamped before the cast: a time of -5 becomes 0, where the bare cast would give
            // 18446744073709551611.
            return store->record_play(track_id, static_cast<std::uint64_t>(std::max<std::int64_t>(at_ms, 0)));
        },
        [this](std::uint64_t waiting) { set_unsent_plays(waiting); }, &plays_runner_);
}

void Offline::scrobble(const SubsonicClient& client, const std::string& track_id, std::int64_t at_ms,
                       bool submission) {
    // The captured pointer keeps the store alive while the task uses the raw one; it is null when
    // no store is open yet.
    in_background<ScrobbleOutcome>(
        [client, track_id, at_ms, submission, log = store_] {
            return scrobble_task(client, track_id,
                                 static_cast<std::uint64_t>(std::max<std::int64_t>(at_ms, 0)), submission,
                                 log.get());
        },
        [this](ScrobbleOutcome outcome) {
            // The count changes only when the play was kept for later, while the outcome always
            // feeds the reach state.
            if (outcome.kept) set_unsent_plays(outcome.waiting);
            note_reach(outcome.reached);
        },
        &plays_runner_);
}

// Acts on a turn of the reach state, not on each report, so repeated failures emit `server_lost`
// once. A return also sends the plays that were waiting.
void Offline::note_reach(bool reached) {
    switch (reach_.note(reached)) {
        case ServerReach::Change::None: return;
        case ServerReach::Change::Lost: emit server_lost(); return;
        case ServerReach::Change::Back:
            emit server_back();
            report_offline_plays();
            return;
    }
}

// Does not go through `note_reach`, which on a return would send the waiting plays itself, and the
// line below would send them again. They are sent here even when the server had never been lost.
void Offline::signed_in() {
    if (reach_.note(true) == ServerReach::Change::Back) emit server_back();
    report_offline_plays();
}

void Offline::sign_in_failed(bool unreached) {
    reach_.set_gone(unreached);
}

// Asks whether the server can be reached, when a probe is due. Without a client there is nothing
// to ask with, so it calls for a sign-in instead.
void Offline::probe_server(Instant now) {
    if (!reach_.probe_due(now)) return;
    const auto& client = session_.subsonic_client();
    if (!client) {
        emit sign_in_wanted();
        return;
    }
    in_background<bool>(
        [client = *client] {
            const auto answer = client.call("ping");
            // An answer that is an error still shows a server at the other end; only the errors
            // that `server_unreached` picks out count as no contact.
            return answer || !server_unreached(answer.error());
        },
        [this](bool reached) { note_reach(reached); }, &plays_runner_);
}

void Offline::set_unsent_plays(std::uint64_t count) {
    if (plan_.unsent_plays == count) return;
    plan_.unsent_plays = count;
    // A replan under way may carry the old count; the raised revision keeps it from being
    // installed over the new one.
    ++revision_;
    emit plan_changed();
}

void Offline::report_offline_plays() {
    const auto& client = session_.subsonic_client();
    if (!client) return;
    const auto store = offline_store();
    if (!store) return;
    in_background<PlayReport>(
        [store, client = *client] { return vantor::report_offline_plays(*store, client); },
        [this](PlayReport report) {
            set_unsent_plays(report.remaining);
            if (auto toast = reported_plays_toast(report.reported)) notices_.show_toast(std::move(*toast));
        });
}

// Downloads that a kill cut short go on as soon as the player is signed in: the run plans with the
// tracks that the cache holds, and removes nothing until the tracks are synced.
void Offline::resume_downloads_after_sign_in() {
    // Progress on screen means that a run is already fetching, and starting another would cancel
    // it.
    if (plan_.kept.empty() || progress_ || !store_) return;
    // A sign-in quicker than the cache plans once the cached tracks are in, not without them.
    if (library_.tracks_arriving()) return start_offline_sync_after_track_sync();
    start_offline_sync(false);
}

// Leaves a wish that the next library change with complete tracks fulfils. If they are complete
// already, no such change need come, so the handler is called directly.
void Offline::start_offline_sync_after_track_sync() {
    run_when_tracks_shown_ = true;
    if (library_.tracks_complete()) replan_after_library_change();
}

void Offline::replan_after_library_change() {
    if (run_when_tracks_shown_ && library_.tracks_complete()) {
        // Used up even when no client is there; the plan is then only worked out anew below,
        // without downloads.
        run_when_tracks_shown_ = false;
        // The run plans with this library itself.
        if (session_.subsonic_client()) return start_offline_sync(false);
    }
    if (!store_ || (plan_.kept.empty() && plan_.files.empty())) return;
    // One replan runs at a time, and changes that come meanwhile fold into one repeat: three of
    // them during a replan bring one more, with the library as it then stands.
    if (replanning_) {
        replan_again_ = true;
        return;
    }
    replanning_ = true;
    in_background<std::optional<OfflinePlan>>(
        [store = store_, inputs = snapshot()] {
            std::vector<Track> beyond;
            const OfflineLibrary offline_library = inputs.library(beyond);
            return std::optional(store->with([&](const OfflineStore& held) {
                return offline_keep_plan(held, offline_library, inputs.queue_track_ids);
            }));
        },
        [this, store = store_, revision = revision_](std::optional<OfflinePlan> plan) {
            // Cleared before the repeat below, which would otherwise take a replan to be still
            // running and only note another one. The repeat comes even when this result was too
            // old to install.
            replanning_ = false;
            // A keep, a release or a run that installed a plan meanwhile knows better.
            if (plan && store == store_ && revision == revision_) install_plan(std::move(*plan));
            if (std::exchange(replan_again_, false)) replan_after_library_change();
        });
}

}  // namespace vantor
