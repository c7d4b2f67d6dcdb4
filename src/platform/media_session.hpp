#pragma once

#include "platform/now_playing.hpp"
#include "platform/remote_commands.hpp"

#include <memory>
#include <optional>

namespace vantor {

/// The system's side of playback: media keys and its now-playing controls, the status item and
/// the mark on the application's icon. Every command from there is posted to the channel given
/// to `attach`, never acted on directly. Main thread only.
class MediaSession {
  public:
    MediaSession() = default;
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;
    virtual ~MediaSession() = default;

    /// Once, before anything is published; `commands` outlives this.
    virtual void attach(RemoteCommands& commands) = 0;
    /// What plays now, or none. Cheap when nothing changed, so it may run on every tick.
    virtual void publish(const std::optional<NowPlayingInfo>& info) = 0;
    /// The position that the window shows now, on every tick while something plays. Where the
    /// system reads the position rather than counting it on by itself, it reads this.
    virtual void follow_position(double /*elapsed_secs*/) {}
    /// The volume, shuffle and repeat; cheap when nothing changed. Where the system has no such
    /// controls it ignores them.
    virtual void publish_modes(const PlayerModes& /*modes*/) {}
    /// Shows or removes the status item; turning it on twice makes one.
    virtual void set_status_item_enabled(bool enabled) = 0;
};

/// The system's own; each part is left out where its service is missing (no session bus, no
/// tray), and the player runs without it. None where this build has no such session.
std::unique_ptr<MediaSession> system_media_session();

}  // namespace vantor
