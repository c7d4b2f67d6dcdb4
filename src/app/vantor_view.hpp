#pragma once

#include "app/columns.hpp"
#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/playback.hpp"
#include "app/playback_clock.hpp"
#include "app/preferences.hpp"
#include "app/saver.hpp"
#include "app/session.hpp"
#include "app/sync.hpp"
#include "app/task_runner.hpp"

#include <QObject>
#include <QTimer>

#include <memory>

namespace vantor {

/// What the player is started with from outside: time, sound output and the keychain.
struct Platform {
    const Clock& clock;
    std::shared_ptr<AudioBackend> audio;
    PasswordStore& passwords;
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
    Q_PROPERTY(vantor::PlaybackClock* playback_clock READ playback_clock_object CONSTANT)
    Q_PROPERTY(vantor::Playback* playback READ playback_object CONSTANT)
    Q_PROPERTY(vantor::Sync* sync READ sync_object CONSTANT)
    Q_PROPERTY(vantor::Columns* columns READ columns_object CONSTANT)

  public:
    explicit VantorView(Platform platform, QObject* parent = nullptr);
    ~VantorView() override;

    Notices& notices() { return notices_; }
    Saver& saver() { return saver_; }
    Session& session() { return session_; }
    Preferences& preferences() { return preferences_; }
    LibraryStore& library() { return library_; }
    Edits& edits() { return edits_; }
    PlaybackClock& playback_clock() { return playback_clock_; }
    Playback& playback() { return playback_; }
    Sync& sync() { return sync_; }
    Columns& columns() { return columns_; }
    const Clock& clock() const { return platform_.clock; }

    /// One run of the periodic work, in its order: due saves, the toast, then playback.
    void tick();

    /// Writes what must not be lost; the quit waits for it.
    void flush_on_quit();

  private:
    Notices* notices_object() { return &notices_; }
    Preferences* preferences_object() { return &preferences_; }
    LibraryStore* library_object() { return &library_; }
    Edits* edits_object() { return &edits_; }
    PlaybackClock* playback_clock_object() { return &playback_clock_; }
    Playback* playback_object() { return &playback_; }
    Sync* sync_object() { return &sync_; }
    Columns* columns_object() { return &columns_; }

    void schedule_tick();
    /// Sends a play report when reporting is on and the player is signed in. Plays that can't be
    /// sent are dropped until the offline play log takes them.
    void send_play_report(const QString& track_id, bool submission);

    Platform platform_;
    TaskRunner runner_;
    Notices notices_;
    Saver saver_;
    Session session_;
    Preferences preferences_;
    LibraryStore library_;
    Edits edits_;
    PlaybackClock playback_clock_;
    EngineHandle engine_;
    Playback playback_;
    Sync sync_;
    Columns columns_{columns_path()};
    QTimer tick_timer_;
    std::uint64_t runs_ = 0;
};

}  // namespace vantor
