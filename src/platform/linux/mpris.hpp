#pragma once

#include "platform/now_playing.hpp"
#include "platform/remote_commands.hpp"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The player on the session bus under the media-player interfaces that desktops, media keys and
// command-line remotes speak. Every method only posts a command; properties read the last
// published state.

namespace vantor::linux_desktop {

/// The object path that names a track: its id's bytes in hex, since ids may hold any character.
QString track_object_path(std::string_view track_id);

class MprisState;

/// org.mpris.MediaPlayer2: who we are. The player cannot be raised or quit from outside.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ can_quit)
    Q_PROPERTY(bool CanRaise READ can_raise)
    Q_PROPERTY(bool HasTrackList READ has_track_list)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktop_entry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ no_list)
    Q_PROPERTY(QStringList SupportedMimeTypes READ no_list)

  public:
    explicit MprisRoot(QObject* host) : QDBusAbstractAdaptor(host) {}
    bool can_quit() const { return false; }
    bool can_raise() const { return false; }
    bool has_track_list() const { return false; }
    QString identity() const { return QStringLiteral("vantor"); }
    QString desktop_entry() const { return QStringLiteral("vantor"); }
    QStringList no_list() const { return {}; }

  public slots:
    void Raise() {}
    void Quit() {}
};

/// org.mpris.MediaPlayer2.Player.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playback_status)
    Q_PROPERTY(double Rate READ rate WRITE set_rate)
    Q_PROPERTY(double MinimumRate READ minimum_rate)
    Q_PROPERTY(double MaximumRate READ maximum_rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ can_control)
    Q_PROPERTY(bool CanGoPrevious READ can_control)
    Q_PROPERTY(bool CanPlay READ can_control)
    Q_PROPERTY(bool CanPause READ can_control)
    Q_PROPERTY(bool CanSeek READ can_seek)
    Q_PROPERTY(bool CanControl READ can_control)
    Q_PROPERTY(double Volume READ volume WRITE set_volume)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE set_shuffle)
    Q_PROPERTY(QString LoopStatus READ loop_status WRITE set_loop_status)

  public:
    MprisPlayer(QObject* host, RemoteCommands& commands);

    /// The new state; announces what changed, and a jump of the position as a seek.
    void publish(const std::optional<NowPlayingInfo>& info);
    /// The position the window shows now, which `Position` gives until the next one.
    void follow_position(double elapsed_secs);
    /// The new volume, shuffle and repeat; announces what changed.
    void publish_modes(const PlayerModes& modes);

    QString playback_status() const;
    double rate() const;
    void set_rate(double /*rate*/) {}
    double minimum_rate() const { return 0.84; }
    double maximum_rate() const { return 1.16; }
    QVariantMap metadata() const;
    qlonglong position() const;
    bool can_control() const { return true; }
    bool can_seek() const { return info_ && published_times(*info_).duration_secs > 0; }
    double volume() const { return modes_.volume; }
    /// Clamped to 0..1; what is not a number is ignored.
    void set_volume(double volume);
    bool shuffle() const { return modes_.shuffle; }
    void set_shuffle(bool on) { post(RemoteCommand::Kind::SetShuffle, on ? 1 : 0); }
    /// "None", "Playlist" or "Track"; another text is ignored.
    QString loop_status() const;
    void set_loop_status(const QString& status);

  public slots:
    void Next() { post(RemoteCommand::Kind::NextTrack); }
    void Previous() { post(RemoteCommand::Kind::PreviousTrack); }
    void Pause() { post(RemoteCommand::Kind::Pause); }
    void PlayPause() { post(RemoteCommand::Kind::TogglePlayPause); }
    /// The player has no stop of its own; it pauses, keeping its place.
    void Stop() { post(RemoteCommand::Kind::Pause); }
    void Play() { post(RemoteCommand::Kind::Play); }
    /// Relative, in microseconds.
    void Seek(qlonglong offset_us);
    /// Absolute, in microseconds; ignored unless `track` is the one playing.
    void SetPosition(const QDBusObjectPath& track, qlonglong position_us);
    void OpenUri(const QString& /*uri*/) {}

  signals:
    void Seeked(qlonglong position_us);

  private:
    void post(RemoteCommand::Kind kind, double value = 0) { commands_.post({kind, value}); }
    /// The position now, as the window shows it. Never counted on by itself: a stream that stalls
    /// holds the window's still while it plays, and a device that takes its sound in long periods
    /// moves it in steps.
    double elapsed_now() const;

    /// Tells the bus's listeners the new values of these properties.
    static void announce(const QVariantMap& changed);

    RemoteCommands& commands_;
    std::optional<NowPlayingInfo> info_;
    PlayerModes modes_;
};

}  // namespace vantor::linux_desktop
