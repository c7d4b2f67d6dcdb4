#pragma once

#include "app/appearance.hpp"
#include "app/columns.hpp"
#include "app/covers.hpp"
#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/lyrics.hpp"
#include "app/mini_player.hpp"
#include "app/navigator.hpp"
#include "app/notices.hpp"
#include "app/offline.hpp"
#include "app/pins.hpp"
#include "app/playback.hpp"
#include "app/playback_clock.hpp"
#include "app/playlist_dialog.hpp"
#include "app/playlists.hpp"
#include "app/preferences.hpp"
#include "app/remote_commands.hpp"
#include "app/saved_searches.hpp"
#include "app/saver.hpp"
#include "app/session.hpp"
#include "app/settings_tasks.hpp"
#include "app/startup.hpp"
#include "app/sync.hpp"
#include "app/tag_editor.hpp"
#include "app/task_runner.hpp"

#include <QObject>

#ifndef Q_MOC_RUN
#include "platform/media_session.hpp"
#include "platform/trash.hpp"
#endif
#include <QTimer>

#include <memory>

namespace vantor {

/// What the player is started with from outside: time, sound output and the keychain.
struct Platform {
    const Clock& clock;
    std::shared_ptr<AudioBackend> audio;
    PasswordStore& passwords;
    /// Where replaced cover images go.
    std::shared_ptr<Trash> trash = system_trash();
    std::shared_ptr<FileManager> file_manager = system_file_manager();
    /// The media keys, the system's now-playing controls and the status item; none leaves them out.
    std::shared_ptr<MediaSession> media_session = nullptr;
};

/// The composition root of the main window: builds the controllers in order, each knowing only
/// the ones before it, runs the tick, and flushes at quit. It holds no state of its own.
/// Main thread only; the files come from under `$HOME`.
class VantorView : public QObject {
    Q_OBJECT
    // The window reaches every controller through the root; each lives as long as the root.
    Q_PROPERTY(vantor::Notices* notices READ notices_object CONSTANT)
    Q_PROPERTY(vantor::Preferences* preferences READ preferences_object CONSTANT)
    Q_PROPERTY(vantor::LibraryStore* library READ library_object CONSTANT)
    Q_PROPERTY(vantor::Edits* edits READ edits_object CONSTANT)
    Q_PROPERTY(vantor::Covers* covers READ covers_object CONSTANT)
    Q_PROPERTY(vantor::PlaybackClock* playback_clock READ playback_clock_object CONSTANT)
    Q_PROPERTY(vantor::Playback* playback READ playback_object CONSTANT)
    Q_PROPERTY(vantor::Appearance* appearance READ appearance_object CONSTANT)
    Q_PROPERTY(vantor::Sync* sync READ sync_object CONSTANT)
    Q_PROPERTY(vantor::Navigator* navigator READ navigator_object CONSTANT)
    Q_PROPERTY(vantor::SavedSearches* saved_searches READ saved_searches_object CONSTANT)
    Q_PROPERTY(vantor::Pins* pins READ pins_object CONSTANT)
    Q_PROPERTY(vantor::Columns* columns READ columns_object CONSTANT)
    Q_PROPERTY(vantor::TagEditor* tag_editor READ tag_editor_object CONSTANT)
    Q_PROPERTY(vantor::SettingsTasks* settings_tasks READ settings_tasks_object CONSTANT)
    Q_PROPERTY(vantor::Playlists* playlists READ playlists_object CONSTANT)
    Q_PROPERTY(vantor::PlaylistDialog* playlist_dialog READ playlist_dialog_object CONSTANT)
    Q_PROPERTY(vantor::MiniPlayer* mini_player READ mini_player_object CONSTANT)
    Q_PROPERTY(vantor::Offline* offline READ offline_object CONSTANT)

  public:
    /// Starts from what was read before the window: the window's first frame shows that library.
    VantorView(Platform platform, StartupData startup, QObject* parent = nullptr);
    /// Starts from the files under `$HOME`, read here.
    explicit VantorView(Platform platform, QObject* parent = nullptr)
        : VantorView(std::move(platform), read_startup_data(), parent) {}
    ~VantorView() override;

    Notices& notices() { return notices_; }
    Saver& saver() { return saver_; }
    Session& session() { return session_; }
    Preferences& preferences() { return preferences_; }
    LibraryStore& library() { return library_; }
    Edits& edits() { return edits_; }
    Covers& covers() { return covers_; }
    PlaybackClock& playback_clock() { return playback_clock_; }
    Playback& playback() { return playback_; }
    Appearance& appearance() { return appearance_; }
    Sync& sync() { return sync_; }
    Navigator& navigator() { return navigator_; }
    SavedSearches& saved_searches() { return saved_searches_; }
    Pins& pins() { return pins_; }
    Columns& columns() { return columns_; }
    const Clock& clock() const { return platform_.clock; }
    TagEditor& tag_editor() { return tag_editor_; }
    SettingsTasks& settings_tasks() { return settings_tasks_; }
    Playlists& playlists() { return playlists_; }
    PlaylistDialog& playlist_dialog() { return playlist_dialog_; }
    LyricsStore& lyrics() { return lyrics_; }
    MiniPlayer& mini_player() { return mini_player_; }
    Offline& offline() { return offline_; }

    /// One run of the periodic work, in its order: due saves, the toast, then playback.
    void tick();

    /// Writes what must not be lost; the quit waits for it.
    void flush_on_quit();

    /// Where the media keys and the menu-bar item leave their commands, which run once the event
    /// loop comes round.
    RemoteCommands& remote_commands() { return remote_commands_; }
    void run_remote_command(const RemoteCommand& command);
    /// What plays, as the system's media controls and the status item are told it; none when
    /// nothing plays.
    std::optional<NowPlayingInfo> now_playing_info();

    /// The playing track, rated or favoured, with a toast that names it.
    Q_INVOKABLE void rate_playing_track(int rating);
    Q_INVOKABLE void star_playing_track();
    /// The tag editor for a track that plays or that the library knows, with its title and album.
    Q_INVOKABLE void edit_track_metadata(const QString& track_id);

    /// "Edit metadata…" of an album, and of a track row; an empty `album_id` is none.
    Q_INVOKABLE void open_metadata_editor_for_album(const QString& album_id, const QString& name);
    Q_INVOKABLE void open_metadata_editor_for_track(const QString& track_id, const QString& title,
                                                    const QString& album_id);

  private:
    void run_remote_commands();
    Notices* notices_object() { return &notices_; }
    Preferences* preferences_object() { return &preferences_; }
    LibraryStore* library_object() { return &library_; }
    Edits* edits_object() { return &edits_; }
    Covers* covers_object() { return &covers_; }
    PlaybackClock* playback_clock_object() { return &playback_clock_; }
    Playback* playback_object() { return &playback_; }
    Appearance* appearance_object() { return &appearance_; }
    Sync* sync_object() { return &sync_; }
    Navigator* navigator_object() { return &navigator_; }
    SavedSearches* saved_searches_object() { return &saved_searches_; }
    Pins* pins_object() { return &pins_; }
    Columns* columns_object() { return &columns_; }
    TagEditor* tag_editor_object() { return &tag_editor_; }
    SettingsTasks* settings_tasks_object() { return &settings_tasks_; }
    Playlists* playlists_object() { return &playlists_; }
    PlaylistDialog* playlist_dialog_object() { return &playlist_dialog_; }
    MiniPlayer* mini_player_object() { return &mini_player_; }
    Offline* offline_object() { return &offline_; }
    void update_now_playing_info();
    /// Publishes what plays when more than its position changed since it was last told.
    void follow_now_playing();

    void schedule_tick();
    void wire_playlists();
    /// The offline store follows the connection, the library, the playlists and the plays.
    void connect_offline();
    /// Sends a play report when reporting is on: signed in, to the server, with the plays that can't
    /// reach it put in the account's offline log; signed out, plays go to that log straight away.
    void send_play_report(const QString& track_id, bool submission);

    // Declared first, so destroyed last: the engine's short-lived threads (prefetch, waveform)
    // still use the program's statics, and the process must not end under them.
    struct BackgroundThreadsJoin {
        BackgroundThreadsJoin() = default;
        BackgroundThreadsJoin(const BackgroundThreadsJoin&) = delete;
        BackgroundThreadsJoin& operator=(const BackgroundThreadsJoin&) = delete;
        ~BackgroundThreadsJoin();
    } background_threads_;
    Platform platform_;
    TaskRunner runner_;
    Notices notices_;
    Saver saver_;
    Session session_;
    Preferences preferences_;
    LibraryStore library_;
    Edits edits_;
    Covers covers_;
    PlaybackClock playback_clock_;
    EngineHandle engine_;
    Playback playback_;
    Appearance appearance_;
    Sync sync_;
    Navigator navigator_;
    SavedSearches saved_searches_;
    Playlists playlists_;
    Pins pins_;
    TagEditor tag_editor_;
    SettingsTasks settings_tasks_;
    LyricsStore lyrics_;
    MiniPlayer mini_player_;
    Offline offline_;
    /// The Settings page was the page shown at the last move.
    bool on_settings_ = false;
    RemoteCommands remote_commands_;
    Columns columns_{columns_path()};
    PlaylistDialog playlist_dialog_{navigator_, playlists_, saved_searches_, notices_};
    QTimer tick_timer_;
    /// Armed by every new library and by the palette's closing; when it runs out, what the builds
    /// and the sync before them, or the palette's searches, freed goes back to the system.
    QTimer memory_timer_;
    bool palette_was_open_ = false;
    std::uint64_t runs_ = 0;
    /// What the system was told last; unset until the first time.
    std::optional<std::optional<NowPlayingInfo>> published_now_playing_;
};

}  // namespace vantor
