/*
 * Offers the player on D-Bus through the MPRIS player interface and turns its clients' requests
 * into commands. publish and publish_modes swap in the new state first, then send one signal with
 * just the properties that differ, read through the same getters that clients use. follow_position
 * moves the position without a signal, which lets the next publish tell a seek from ordinary
 * playback. Requests leave the stored state alone: it changes when the player publishes the
 * result.
 */
#include "platform/linux/mpris.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vantor::linux_desktop {
namespace {

const QString object_path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString player_interface = QStringLiteral("org.mpris.MediaPlayer2.Player");

qlonglong microseconds(double seconds) {
    // 1.5 s becomes 1500000. Infinity and NaN have no integer value and become 0.
    return std::isfinite(seconds) ? static_cast<qlonglong>(std::llround(seconds * 1e6)) : 0;
}

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A jump of more than this from where the position should be is a seek, not playback.
constexpr double seek_threshold_secs = 1.5;

}  // namespace

// Object paths allow only letters, digits and underscores, so each byte of the id is written as
// two hex digits: "a-1" gives "/org/vantor/track/t612d31". Different ids therefore get different
// paths, and the leading "t" keeps the last part from being empty for an empty id.
QString track_object_path(std::string_view track_id) {
    static constexpr char digits[] = "0123456789abcdef";
    QString path = QStringLiteral("/org/vantor/track/t");
    for (const char byte : track_id) {
        // Where char is signed, a UTF-8 byte above 0x7F is negative and would index outside the
        // digits.
        const auto value = static_cast<unsigned char>(byte);
        path += QChar(digits[value >> 4U]);
        path += QChar(digits[value & 0xFU]);
    }
    return path;
}

MprisPlayer::MprisPlayer(QObject* host, RemoteCommands& commands)
    : QDBusAbstractAdaptor(host), commands_(commands) {}

double MprisPlayer::elapsed_now() const {
    return info_ ? published_times(*info_).elapsed_secs : 0;
}

void MprisPlayer::follow_position(double elapsed_secs) {
    // Nothing is announced here; clients ask for the position when they need it.
    if (info_) info_->elapsed_secs = elapsed_secs;
}

namespace {

/// The rate the interface reports: 1 where the speed is not a number above 0.
double rate_of(const std::optional<NowPlayingInfo>& info) {
    // A NaN let through would never equal itself and so would be announced as a change on every
    // publish.
    return info && std::isfinite(info->rate) && info->rate > 0 ? info->rate : 1.0;
}

/// What the metadata map is made of: compared field by field, not as maps, on every tick.
bool same_metadata(const std::optional<NowPlayingInfo>& a, const std::optional<NowPlayingInfo>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    // The elapsed time is left out, or the metadata would be sent again on every tick.
    return a->track_id == b->track_id && a->title == b->title && a->artist == b->artist &&
           a->album == b->album && a->art_path == b->art_path &&
           published_times(*a).duration_secs == published_times(*b).duration_secs;
}

}  // namespace

void MprisPlayer::publish(const std::optional<NowPlayingInfo>& info) {
    // Read before the exchange below overwrites the position followed so far.
    const double expected = elapsed_now();
    const std::optional<NowPlayingInfo> before = std::exchange(info_, info);

    QVariantMap changed;
    // Stopped is 0, playing 1 and paused 2, so going from no track to a paused one counts as a
    // change too.
    const auto status_of = [](const std::optional<NowPlayingInfo>& of) {
        return of ? (of->playing ? 1 : 2) : 0;
    };
    if (status_of(before) != status_of(info_))
        changed.insert(QStringLiteral("PlaybackStatus"), playback_status());
    if (rate_of(before) != rate_of(info_)) changed.insert(QStringLiteral("Rate"), rate());
    if (!same_metadata(before, info_)) changed.insert(QStringLiteral("Metadata"), metadata());
    const auto seekable = [](const std::optional<NowPlayingInfo>& of) {
        return of && published_times(*of).duration_secs > 0;
    };
    if (seekable(before) != seekable(info_)) changed.insert(QStringLiteral("CanSeek"), can_seek());
    announce(changed);
    // Followed to 60 s and published at 90 s, the same track is 30 s off and Seeked carries
    // 90000000; published at 61 s it stays quiet. A new track starting at 0 is no seek.
    const bool same_track = before && info_ && before->track_id == info_->track_id;
    if (same_track && std::abs(published_times(*info_).elapsed_secs - expected) > seek_threshold_secs) {
        emit Seeked(microseconds(published_times(*info_).elapsed_secs));
    }
}

void MprisPlayer::announce(const QVariantMap& changed) {
    if (changed.isEmpty()) return;
    // Qt's adaptors don't send this signal by themselves when a property changes, so it is built
    // by hand. The last list names properties sent without a value, and there are none.
    QDBusMessage message = QDBusMessage::createSignal(
        object_path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    message << player_interface << changed << QStringList();
    QDBusConnection::sessionBus().send(message);
}

namespace {

using Repeat = PlayerModes::Repeat;

// Read in both directions: loop_status looks up the name, set_loop_status the mode.
constexpr std::array<std::pair<Repeat, std::string_view>, 3> loop_names{{
    {Repeat::Off, "None"},
    {Repeat::All, "Playlist"},
    {Repeat::One, "Track"},
}};

}  // namespace

void MprisPlayer::publish_modes(const PlayerModes& modes) {
    // Swapped first, since the getters called below read modes_.
    const PlayerModes before = std::exchange(modes_, modes);
    QVariantMap changed;
    if (before.volume != modes_.volume) changed.insert(QStringLiteral("Volume"), volume());
    if (before.shuffle != modes_.shuffle) changed.insert(QStringLiteral("Shuffle"), shuffle());
    if (before.repeat != modes_.repeat) changed.insert(QStringLiteral("LoopStatus"), loop_status());
    announce(changed);
}

void MprisPlayer::set_volume(double volume) {
    // NaN is dropped because clamping wouldn't bring it into range; 1.4 becomes 1 and -0.2 becomes
    // 0.
    if (std::isnan(volume)) return;
    post(RemoteCommand::Kind::SetVolume, std::clamp(volume, 0.0, 1.0));
}

QString MprisPlayer::loop_status() const {
    for (const auto& [repeat, name] : loop_names) {
        if (repeat == modes_.repeat) return qt(name);
    }
    return QStringLiteral("None");
}

void MprisPlayer::set_loop_status(const QString& status) {
    for (const auto& [repeat, name] : loop_names) {
        // The mode travels as its enum number in the command's double. A name not in the table
        // posts nothing.
        if (status == qt(name)) return post(RemoteCommand::Kind::SetRepeat, static_cast<double>(repeat));
    }
}

QString MprisPlayer::playback_status() const {
    if (!info_) return QStringLiteral("Stopped");
    return info_->playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

double MprisPlayer::rate() const {
    return rate_of(info_);
}

QVariantMap MprisPlayer::metadata() const {
    if (!info_) return {};
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(track_object_path(info_->track_id))));
    map.insert(QStringLiteral("xesam:title"), qt(info_->title));
    // The interface defines the artist as a list, so even a single name is wrapped in one.
    map.insert(QStringLiteral("xesam:artist"), QStringList{qt(info_->artist)});
    map.insert(QStringLiteral("xesam:album"), qt(info_->album));
    const PublishedTimes times = published_times(*info_);
    // An unknown length is left out instead of being sent as 0.
    if (times.duration_secs > 0)
        map.insert(QStringLiteral("mpris:length"), microseconds(times.duration_secs));
    if (info_->art_path) {
        map.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(qt(*info_->art_path)).toString());
    }
    return map;
}

qlonglong MprisPlayer::position() const {
    return microseconds(elapsed_now());
}

void MprisPlayer::Seek(qlonglong offset_us) {
    // info_ is read below without a check of its own, so this must turn away the case of no track.
    if (!can_seek()) return;
    const double target = elapsed_now() + static_cast<double>(offset_us) / 1e6;
    const double duration = published_times(*info_).duration_secs;
    // Past the end is the next track, as the interface asks.
    if (target > duration) return post(RemoteCommand::Kind::NextTrack);
    // At 170 s of 180 s, an offset of +15 s reaches 185 s and asks for the next track, while -200
    // s lands at 0.
    post(RemoteCommand::Kind::Seek, std::max(target, 0.0));
}

void MprisPlayer::SetPosition(const QDBusObjectPath& track, qlonglong position_us) {
    // The client names the track it means, so a request that arrives after a track change is
    // dropped instead of moving the new track.
    if (!can_seek() || track.path() != track_object_path(info_->track_id)) return;
    const double target = static_cast<double>(position_us) / 1e6;
    // A target out of range is ignored here, not clamped as in Seek.
    if (target < 0 || target > published_times(*info_).duration_secs) return;
    post(RemoteCommand::Kind::Seek, target);
}

}  // namespace vantor::linux_desktop
