#pragma once

#include "app/covers.hpp"
#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/playback_clock.hpp"
#include "app/preferences.hpp"
#include "app/qt_text.hpp"
#include "app/session.hpp"
#include "app/sync.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#ifndef Q_MOC_RUN
#include "player/output/audio_backend.hpp"
#include "server/art/art_cache.hpp"
#endif

namespace vantor {

/// The three cache folders that the settings page measures and empties.
struct CacheFolders {
    Path art;
    Path peaks;
    Path streams;

    static CacheFolders standard(const Covers& covers);
};

/// What the settings refresh found: the output devices, then the three folders.
struct SettingsRefresh {
    std::vector<std::string> devices;
    DirStats art;
    DirStats peaks;
    DirStats streams;
};

/// The names of the devices that can play, in the system's order: blank names, repeats and the
/// backend's stand-in for the system's default left out, the first of a name kept, names kept as
/// they are.
std::vector<std::string> listed_device_names(const std::vector<OutputDevice>& devices);

/// "OK · 12 ms": whole milliseconds, the fraction dropped.
std::string ping_status_text(std::chrono::nanoseconds elapsed);

/// What "Test Connection" does with the form as it is typed, whatever is stored.
struct ConnectionTest {
    enum Kind {
        /// Nothing is sent: `refusal` says why.
        Refuse,
        /// The form names the account signed in, with no password typed: its own client asks.
        PingSignedIn,
        /// A sign-in with the form's address and user name, and the typed password, or the
        /// keychain's when none was typed for the stored account. Nothing is stored.
        SignIn,
    };
    Kind kind = Refuse;
    std::string refusal;
    Config config;
    std::optional<std::string> password;
};
ConnectionTest plan_connection_test(std::string_view url, std::string_view user, const std::string& password,
                                    const std::optional<Config>& stored, bool signed_in);

/// The settings page's work off the main thread: emptying and measuring the caches, the server's
/// scan, the connection test and the list of output devices. A button's busy flag always ends with
/// its work; a result that belongs to a server no longer in use shows no toast and no figures.
/// Main thread only.
class SettingsTasks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ping_busy READ ping_busy NOTIFY changed)
    Q_PROPERTY(bool scan_busy READ scan_busy NOTIFY changed)
    Q_PROPERTY(bool art_clear_busy READ art_clear_busy NOTIFY changed)
    Q_PROPERTY(bool wave_clear_busy READ wave_clear_busy NOTIFY changed)
    Q_PROPERTY(bool stream_clear_busy READ stream_clear_busy NOTIFY changed)
    Q_PROPERTY(QString conn_test_status READ conn_test_status NOTIFY changed)
    Q_PROPERTY(QStringList output_devices READ output_devices NOTIFY changed)

  public:
    SettingsTasks(Session& session, Covers& covers, PlaybackClock& playback_clock, Notices& notices,
                  Preferences& preferences, LibraryStore& library, Sync& sync,
                  std::shared_ptr<AudioBackend> audio, CacheFolders folders, QObject* parent = nullptr);

    /// Lists the devices and measures the caches again; only the latest start's answer is kept.
    Q_INVOKABLE void refresh();
    /// The Refresh button: the same, with a toast.
    Q_INVOKABLE void refresh_devices();
    Q_INVOKABLE void clear_art_cache();
    Q_INVOKABLE void clear_streams();
    Q_INVOKABLE void clear_waveforms();
    Q_INVOKABLE void start_scan();
    /// Tests the connection that the form names, as typed: see `plan_connection_test`.
    Q_INVOKABLE void test_connection(const QString& url, const QString& user, const QString& password);
    /// Syncs the whole library again, with a toast.
    Q_INVOKABLE void resync_library();
    /// Every preference back to its default; a library filter in force goes with it.
    Q_INVOKABLE void reset_defaults();

    bool ping_busy() const { return ping_busy_; }
    bool scan_busy() const { return scan_busy_; }
    bool art_clear_busy() const { return art_clear_busy_; }
    bool wave_clear_busy() const { return wave_clear_busy_; }
    bool stream_clear_busy() const { return stream_clear_busy_; }
    QString conn_test_status() const { return qt(conn_test_status_); }
    QStringList output_devices() const;
    const DirStats& art_stats() const { return art_stats_; }
    const DirStats& wave_stats() const { return wave_stats_; }
    const DirStats& stream_stats() const { return stream_stats_; }

  signals:
    void changed();

  private:
    /// Empties `folder` in the background; `busy` is the button's flag, `stats` its figures.
    void clear_folder(bool& busy, DirStats& stats, std::function<std::size_t()> clear, Path folder,
                      std::string_view toast);
    void on_connection_changed();

    Session& session_;
    Covers& covers_;
    PlaybackClock& playback_clock_;
    Notices& notices_;
    Preferences& preferences_;
    LibraryStore& library_;
    Sync& sync_;
    std::shared_ptr<AudioBackend> audio_;
    CacheFolders folders_;

    bool ping_busy_ = false;
    bool scan_busy_ = false;
    bool art_clear_busy_ = false;
    bool wave_clear_busy_ = false;
    bool stream_clear_busy_ = false;
    std::string conn_test_status_;
    std::vector<std::string> output_devices_;
    std::uint64_t refresh_seq_ = 0;
    DirStats art_stats_;
    DirStats wave_stats_;
    DirStats stream_stats_;
};

}  // namespace vantor
