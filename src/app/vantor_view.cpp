#include "app/vantor_view.hpp"

#include "app/prefs_change.hpp"
#include "app/qt_text.hpp"
#include "base/log.hpp"
#include "base/memory.hpp"
#include "base/paths.hpp"
#include "library/fold_key.hpp"
#include "player/engine/background.hpp"
#include "player/queue/saved_queue.hpp"
#include "player/source/stream_file.hpp"
#include "player/waveform/peaks.hpp"
#include "server/write_backs.hpp"

namespace vantor {

namespace {

/// Background work: a few threads, leaving the rest of the machine to decoding and drawing.
constexpr int background_threads = 4;

}  // namespace

VantorView::VantorView(Platform platform, StartupData startup, QObject* parent)
    : QObject(parent),
      platform_(std::move(platform)),
      runner_(background_threads),
      notices_(platform_.clock),
      saver_(platform_.clock, runner_, SavePaths::standard()),
      session_(startup.config ? std::optional(*std::move(startup.config)) : std::nullopt, platform_.passwords,
               runner_),
      preferences_(load_prefs(prefs_path()), saver_, notices_),
      library_(session_, preferences_, notices_),
      edits_(session_, saver_, library_, notices_),
      covers_(platform_.clock, session_, home_folder()),
      engine_(platform_.audio),
      playback_(platform_.clock, notices_, saver_, preferences_, engine_, playback_clock_,
                load_queue(queue_json_path(), shuffle_seed(platform_.clock.unix_ns()))),
      appearance_(preferences_, playback_, covers_),
      sync_(session_, saver_, library_, edits_, playback_, notices_),
      navigator_(session_, preferences_, playback_, appearance_, sync_, notices_, platform_.clock),
      saved_searches_(notices_),
      playlists_(session_, library_, edits_, covers_, playback_, notices_),
      pins_(session_, library_, playlists_, notices_, runner_),
      tag_editor_(session_, notices_, library_, covers_, appearance_, sync_, platform_.trash,
                  platform_.file_manager),
      settings_tasks_(session_, covers_, playback_clock_, notices_, preferences_, library_, sync_,
                      platform_.audio, CacheFolders::standard(covers_)),
      lyrics_(session_, platform_.clock),
      mini_player_(preferences_, saver_, playback_, notices_),
      offline_(session_, library_, playback_, navigator_, notices_) {
    // The editor stands alone over the window.
    connect(&tag_editor_, &TagEditor::opened, &navigator_, [this] {
        navigator_.close_palette();
        navigator_.close_shortcuts();
        playlist_dialog_.close();
        if (navigator_.server_setup_open()) navigator_.close_server_setup();
    });
    // Downloads that a previous run left half done are of no use to this one.
    std::error_code ignored;
    std::filesystem::remove_all(stream_cache_dir(), ignored);
    // So are the staged files of writes that a kill cut short.
    runner_.run([] {
        remove_stale_staging_files(support_folder());
        remove_stale_staging_files(cache_folder());
    });
    connect(&playback_, &Playback::scrobble_wanted, this, &VantorView::send_play_report);
    playback_.use_library(library_);
    connect(&sync_, &Sync::tracks_synced, &playback_, &Playback::extend_queue_with_similar);
    connect(&sync_, &Sync::albums_synced, &appearance_, &Appearance::update_dynamic_accent);
    connect(&sync_, &Sync::resync_started, &covers_, &Covers::forget_all);
    connect(&sync_, &Sync::art_synced, &covers_, &Covers::art_synced);
    connect(&sync_, &Sync::server_switched, &appearance_, &Appearance::forget_cover_accent);
    connect(&playback_, &Playback::navigate_wanted, &navigator_, &Navigator::navigate);
    // A new snapshot keeps the album opened in place while it still holds it.
    connect(&library_, &LibraryStore::library_changed, &navigator_, [this] {
        const QString expanded = navigator_.expanded_album();
        if (!expanded.isEmpty() && !library_.shows_album(expanded.toStdString()))
            navigator_.set_expanded_album({});
    });
    // Every arrival on the Settings page measures the caches and lists the devices again, and so
    // does another server while the page is shown.
    connect(&navigator_, &Navigator::page_changed, this, [this] {
        const bool on_settings = std::holds_alternative<SettingsPage>(navigator_.current());
        if (on_settings && !on_settings_) settings_tasks_.refresh();
        on_settings_ = on_settings;
    });
    connect(&sync_, &Sync::server_switched, this, [this] {
        if (on_settings_) settings_tasks_.refresh();
    });
    wire_playlists();
    // Lyrics are the server's: a resync or another server asks again.
    connect(&sync_, &Sync::resync_started, &lyrics_, &LyricsStore::forget_all);
    connect(&sync_, &Sync::server_switched, &lyrics_, &LyricsStore::forget_all);
    // A command from the media keys or the system's controls runs as soon as the event loop comes
    // round; dropped with the window when it never does.
    remote_commands_.on_post([this] {
        QMetaObject::invokeMethod(
            this, [this] { run_remote_commands(); }, Qt::QueuedConnection);
    });
    if (platform_.media_session) {
        platform_.media_session->attach(remote_commands_);
        platform_.media_session->set_status_item_enabled(preferences_.prefs().menubar_enabled);
        connect(&preferences_, &Preferences::prefs_changed, this, [this](quint64 effects) {
            if ((effects & prefs_effect::menu_bar) != 0)
                platform_.media_session->set_status_item_enabled(preferences_.prefs().menubar_enabled);
        });
        connect(&edits_, &Edits::edited, this, &VantorView::update_now_playing_info);
        connect(&playback_, &Playback::now_playing_changed, this, &VantorView::update_now_playing_info);
        connect(&playback_, &Playback::now_playing_position_due, this, &VantorView::update_now_playing_info);
        // The volume, shuffle and repeat that the system shows.
        connect(&playback_, &Playback::queue_changed, this, &VantorView::update_now_playing_info);
        connect(&covers_, &Covers::cover_ready, this, &VantorView::update_now_playing_info);
        // Whatever changes what the window shows of it (its state, its length) is told at once.
        connect(&playback_clock_, &PlaybackClock::changed, this, &VantorView::follow_now_playing);
    }
    connect_offline();
    if (!startup.config && !startup.first_start) notices_.set_server_status(startup.config.error());
    if (startup.tracks_to_come.valid()) {
        library_.show_cached(std::move(startup.library), std::move(startup.tracks_to_come),
                             startup.stop_reading_tracks);
    } else {
        library_.show_cached(std::move(startup.library));
    }
    // Offline files may play the restored queue before any sign-in.
    playback_.resume_restored_queue();
    sync_.resync_library();
    // The restored entry's cover may already be on disk, and the system shows the entry at once.
    appearance_.update_dynamic_accent();
    update_now_playing_info();
    // Nothing to show and no server to ask: the first thing is the connection dialog.
    if (!session_.config() && library_.library()->library.albums.empty()) navigator_.open_server_setup();
    // A sync's pages and the library it replaced are freed by then, on the threads that held them;
    // so are the caches' texts that the start read, on a thread that has ended.
    memory_timer_.setSingleShot(true);
    memory_timer_.setInterval(std::chrono::seconds(2));
    connect(&library_, &LibraryStore::library_changed, &memory_timer_, qOverload<>(&QTimer::start));
    // A sync that found the library unchanged shows nothing new, yet it freed its pages.
    connect(&sync_, &Sync::albums_synced, &memory_timer_, qOverload<>(&QTimer::start));
    connect(&sync_, &Sync::tracks_synced, &memory_timer_, qOverload<>(&QTimer::start));
    // So are what the palette's searches built and dropped, once it closes.
    connect(&navigator_, &Navigator::overlays_changed, &memory_timer_, [this] {
        if (palette_was_open_ && !navigator_.palette_open()) memory_timer_.start();
        palette_was_open_ = navigator_.palette_open();
    });
    connect(&memory_timer_, &QTimer::timeout, this, [this] { runner_.run(return_free_memory); });
    memory_timer_.start();
    tick_timer_.setSingleShot(true);
    connect(&tick_timer_, &QTimer::timeout, this, [this] {
        tick();
        schedule_tick();
    });
    schedule_tick();
}

VantorView::~VantorView() = default;

VantorView::BackgroundThreadsJoin::~BackgroundThreadsJoin() {
    // A transfer stalls out and a waveform takes a second or two; past this the quit goes on.
    if (!wait_for_background_threads(std::chrono::seconds(10)))
        log_error("quitting with background work still running");
}

void VantorView::wire_playlists() {
    connect(&sync_, &Sync::playlists_fetched, &playlists_,
            [this](const PlaylistsRead& read) { playlists_.install_summaries_read(read); });
    connect(&sync_, &Sync::server_switched, &playlists_, &Playlists::clear_for_switch);
    connect(&sync_, &Sync::server_switched, &playlist_dialog_, &PlaylistDialog::close);
    connect(&navigator_, &Navigator::server_setup_opening, &playlist_dialog_, &PlaylistDialog::close);
    // Lists read before a sync or a tag save may be old; pages shown read them again.
    for (const auto stage : {&Sync::resync_started, &Sync::albums_synced, &Sync::tracks_synced})
        connect(&sync_, stage, &playlists_, &Playlists::forget_loaded_tracks);
    connect(&playlists_, &Playlists::new_playlist_requested, &playlist_dialog_,
            [this](const std::vector<std::string>& ids, const std::optional<std::string>& label) {
                playlist_dialog_.open_new(ids, label);
            });
    connect(&playlists_, &Playlists::new_album_playlist_requested, &playlist_dialog_,
            [this](const std::string& album_id, const std::string& name) {
                playlist_dialog_.open_new_from_album(album_id, name);
            });
    // Going to an album whose load failed, even the one shown, tries it again.
    connect(&navigator_, &Navigator::going_to, &library_, [this](const NavTarget& target) {
        const auto* album = std::get_if<AlbumPage>(&target);
        if (album == nullptr) return;
        const auto found = library_.loaded_albums().find(album->album_id);
        if (found == library_.loaded_albums().end() || !std::holds_alternative<std::string>(found->second))
            return;
        library_.clear_album_load_error(album->album_id);
        library_.ensure_album_tracks(album->album_id);
    });
    // Coming to a playlist whose load failed tries it again.
    connect(&navigator_, &Navigator::page_changed, &playlists_, [this] {
        if (const auto* page = std::get_if<PlaylistPage>(&navigator_.current()))
            playlists_.forget_failed_load(page->playlist_id);
    });
}

void VantorView::schedule_tick() {
    tick_timer_.start(playback_.tick_interval());
}

void VantorView::tick() {
    saver_.fire_due_saves();
    notices_.expire_toast();
    notices_.expire_server_status();
    offline_.probe_server(platform_.clock.now());
    run_remote_commands();
    // What plays reaches the system when it changes, and its position every fifteenth run while
    // it plays (`now_playing_position_due`), where the system counts it on by itself between; where
    // it reads the position instead, it reads the window's of every run.
    playback_.tick(++runs_);
    if (platform_.media_session && playback_clock_.state() == static_cast<int>(PlaybackState::Playing))
        platform_.media_session->follow_position(playback_clock_.position());
}

std::optional<NowPlayingInfo> VantorView::now_playing_info() {
    const auto item = playback_.playing_item();
    if (!item) return std::nullopt;
    NowPlayingInfo info;
    info.track_id = item->track_id;
    info.title = item->title;
    info.artist = item->artist;
    info.album = item->album_name;
    if (!item->album_id.empty()) {
        if (auto path = covers_.cover_art(item->album_id, 300)) info.art_path = path->string();
    }
    // As the window shows it: until the engine plays the entry asked for (a slow stream may take a
    // while), its status is still the previous track's, and the clock holds the entry's own.
    std::optional<double> item_secs;
    if (item->duration_secs) item_secs = *item->duration_secs;
    info.duration_secs = effective_duration(playback_clock_.duration(), item_secs);
    info.elapsed_secs = playback_clock_.position();
    info.rate = playback_clock_.speed();
    info.playing = playback_clock_.state() == static_cast<int>(PlaybackState::Playing);
    info.favourite = edits_.track_starred(item->track_id);
    return info;
}

namespace {

/// The same but for the position, which the system moves on by itself while it plays.
bool same_but_position(const std::optional<NowPlayingInfo>& a, const std::optional<NowPlayingInfo>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    NowPlayingInfo moved = *b;
    moved.elapsed_secs = a->elapsed_secs;
    return *a == moved;
}

}  // namespace

void VantorView::follow_now_playing() {
    if (!platform_.media_session) return;
    if (published_now_playing_ && same_but_position(*published_now_playing_, now_playing_info())) return;
    update_now_playing_info();
}

void VantorView::update_now_playing_info() {
    if (!platform_.media_session) return;
    published_now_playing_ = now_playing_info();
    platform_.media_session->publish(*published_now_playing_);
    platform_.media_session->publish_modes({.volume = playback_.volume(),
                                            .shuffle = playback_.shuffle(),
                                            .repeat = static_cast<PlayerModes::Repeat>(playback_.repeat())});
}

void VantorView::run_remote_commands() {
    const std::vector<RemoteCommand> commands = remote_commands_.take_all();
    for (const RemoteCommand& command : commands) run_remote_command(command);
    if (!commands.empty()) update_now_playing_info();
}

void VantorView::run_remote_command(const RemoteCommand& command) {
    using Kind = RemoteCommand::Kind;
    switch (command.kind) {
        case Kind::Play: return playback_.resume_or_play();
        case Kind::Pause: return playback_.pause();
        case Kind::TogglePlayPause: return playback_.toggle_play_pause();
        case Kind::NextTrack: return playback_.next_track();
        case Kind::PreviousTrack: return playback_.previous_track();
        case Kind::StarPlayingTrack: return star_playing_track();
        case Kind::Seek: return playback_.seek_to(command.value);
        case Kind::SetVolume: return playback_.slide_volume(static_cast<float>(command.value));
        case Kind::SetShuffle:
            if (playback_.shuffle() != (command.value != 0)) playback_.toggle_shuffle();
            return;
        case Kind::SetRepeat: return playback_.set_repeat(static_cast<int>(command.value));
    }
}

void VantorView::rate_playing_track(int rating) {
    const auto item = playback_.playing_item();
    if (!item) return notices_.show_toast("Nothing playing to rate");
    edits_.set_track_rating(QString::fromStdString(item->track_id), rating);
    if (!session_.subsonic_client()) return;
    const int stars = std::clamp(rating, 0, 5);
    std::string shown;
    for (int i = 0; i < stars; ++i) shown += "★";
    notices_.show_toast(stars > 0 ? fmt::format("Rated \"{}\" {}", item->title, shown)
                                  : fmt::format("Cleared rating of \"{}\"", item->title));
}

void VantorView::edit_track_metadata(const QString& track_id) {
    const std::string id = track_id.toStdString();
    if (const auto playing = playback_.playing_item(); playing && playing->track_id == id) {
        tag_editor_.open_for_track(track_id, QString::fromStdString(playing->title),
                                   QString::fromStdString(playing->album_id));
        return;
    }
    if (const Track* track = library_.full_library()->tracks.track_by_id(id)) {
        tag_editor_.open_for_track(track_id, qt(track->title),
                                   QString::fromStdString(track->albumId.value_or(std::string())));
    }
}

void VantorView::star_playing_track() {
    const auto item = playback_.playing_item();
    if (!item) return;
    const bool was = edits_.track_starred(item->track_id);
    edits_.toggle_track_favourite(QString::fromStdString(item->track_id));
    if (!session_.subsonic_client()) return;
    notices_.show_toast(was ? fmt::format("Removed \"{}\" from favourites", item->title)
                            : fmt::format("★ Favourited \"{}\"", item->title));
}

void VantorView::connect_offline() {
    offline_.use_playlists({
        .summaries = [this] { return playlists_.summaries(); },
        .load = [this](std::string_view id) -> std::optional<LoadedTracks> {
            const PlaylistLoad* load = playlists_.load(id);
            if (load == nullptr) return std::nullopt;
            return load->value;
        },
        .store_loaded = [this](const std::string& id,
                               const std::vector<Track>& tracks) { playlists_.store_loaded(id, tracks); },
    });
    // A kept playlist plays, and is listed, from its copy while the server is away.
    playlists_.set_kept_check([this](std::string_view id) {
        return offline_.plan().keeps({KeepKind::Playlist, std::string(id)});
    });
    playlists_.set_kept_copy_source([this](std::string_view id) -> std::optional<std::vector<Track>> {
        const auto& kept = offline_.plan().playlists;
        const auto found = kept.find(id);
        if (found == kept.end()) return std::nullopt;
        return found->second.tracks;
    });
    playlists_.set_kept_summaries_source([this] {
        std::vector<PlaylistSummary> summaries;
        for (const KeepTarget& target : offline_.plan().kept) {
            const auto found = offline_.plan().playlists.find(target.id);
            if (target.kind == KeepKind::Playlist && found != offline_.plan().playlists.end())
                summaries.push_back(found->second.summary);
        }
        return summaries;
    });
    connect(&playlists_, &Playlists::keep_offline_requested, &offline_, &Offline::keep_playlist);
    connect(&playlists_, &Playlists::playlist_deleted, &offline_, [this](const QString& id) {
        const KeepTarget target{KeepKind::Playlist, id.toStdString()};
        if (offline_.plan().keeps(target)) offline_.unkeep(target, {});
    });
    connect(&playlists_, &Playlists::entries_loaded, &offline_, [this](const QString& id) {
        const std::string playlist_id = id.toStdString();
        if (const auto* entries = playlists_.loaded_entries(playlist_id))
            offline_.refresh_kept_playlist(playlist_id, *entries);
    });
    // The playlist pages and the index read what is kept through the sources above.
    connect(&offline_, &Offline::plan_changed, &playlists_,
            [this, shown = std::make_shared<std::pair<std::vector<KeepTarget>, StringMap<KeptPlaylist>>>()] {
                const OfflinePlan& plan = offline_.plan();
                if (shown->first == plan.kept && shown->second == plan.playlists) return;
                *shown = {plan.kept, plan.playlists};
                emit playlists_.summaries_changed();
                emit playlists_.tracks_changed(QString());
            });
    // A kept album, or one on a kept label, plays from its files while its load fails.
    library_.use_kept_albums([this](std::string_view album_id) {
        const OfflinePlan& plan = offline_.plan();
        if (plan.keeps({KeepKind::Album, std::string(album_id)})) return true;
        const Album* album = library_.full_library()->library.album_by_id(album_id);
        return album != nullptr && std::ranges::any_of(album->labels, [&](const std::string& label) {
                   return plan.keeps({KeepKind::Label, fold_key(label)});
               });
    });
    connect(&sync_, &Sync::tracks_synced, &offline_, &Offline::start_offline_sync_after_track_sync);
    connect(&sync_, &Sync::albums_synced, &offline_, &Offline::signed_in);
    connect(&sync_, &Sync::albums_failed, &offline_, &Offline::sign_in_failed);
    connect(&offline_, &Offline::sign_in_wanted, &sync_, &Sync::retry_sign_in);
    connect(&sync_, &Sync::albums_synced, &offline_, &Offline::resume_downloads_after_sign_in);
    // Kept music plays on while the server is gone; the status line says so, and when it is back.
    playback_.set_server_gone_check([this] { return offline_.server_gone(); });
    connect(&playback_, &Playback::server_unreached, &offline_, &Offline::stream_unreached);
    connect(&offline_, &Offline::server_lost, &playback_, &Playback::keep_mix_playable);
    connect(&offline_, &Offline::server_lost, &notices_,
            [this] { notices_.set_server_status(std::string(Offline::server_gone_status)); });
    connect(&offline_, &Offline::server_back, &notices_, [this] {
        notices_.set_server_status(std::string(Offline::server_back_status), Notices::toast_lifetime * 2);
    });
    connect(&sync_, &Sync::server_switched, &offline_, &Offline::resume_offline_sync);
    connect(&sync_, &Sync::connected, &offline_, [this] {
        if (!offline_.store_open()) offline_.resume_offline_sync();
    });
}

void VantorView::send_play_report(const QString& track_id, bool submission) {
    if (!preferences_.prefs().scrobble_enabled) return;
    const std::int64_t at_ms = std::max<std::int64_t>(platform_.clock.unix_ms(), 0);
    if (submission) library_.count_play(track_id.toStdString(), at_ms / 1000);
    const auto& client = session_.subsonic_client();
    if (!client) {
        if (submission && offline_.store_open()) offline_.record_offline_play(track_id.toStdString(), at_ms);
        return;
    }
    offline_.scrobble(*client, track_id.toStdString(), at_ms, submission);
}

void VantorView::flush_on_quit() {
    tick_timer_.stop();
    // A keychain that hangs must not hold the quit: what waits on it gives up in a moment.
    platform_.passwords.stop_waiting();
    // The tracks cache may still be read, and the library built from it: neither is waited for.
    library_.stop_builds();
    // Nor is the waveform of a track being read: it would be drawn for nobody.
    stop_waveform_workers();
    sync_.stop_for_quit();
    saver_.flush_on_quit();
    // Files half saved are the one thing a quit must never leave.
    tag_editor_.wait_for_saves();
}

void VantorView::open_metadata_editor_for_album(const QString& album_id, const QString& name) {
    tag_editor_.open_for_album(album_id, name);
}

void VantorView::open_metadata_editor_for_track(const QString& track_id, const QString& title,
                                                const QString& album_id) {
    tag_editor_.open_for_track(track_id, title, album_id);
}

}  // namespace vantor
