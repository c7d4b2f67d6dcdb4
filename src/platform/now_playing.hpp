#pragma once

#include "platform/remote_commands.hpp"

#include <optional>
#include <string>
#include <vector>

// What the system's media controls and the status item are told about the playing track, and
// the small rules of what they show. Pure; safe from any thread.

namespace vantor {

struct NowPlayingInfo {
    std::string track_id;
    std::string title;
    std::string artist;
    std::string album;
    /// The cached cover file, when there is one yet.
    std::optional<std::string> art_path;
    double duration_secs = 0;
    double elapsed_secs = 0;
    /// The playback speed.
    double rate = 1;
    bool playing = false;
    bool favourite = false;

    friend bool operator==(const NowPlayingInfo&, const NowPlayingInfo&) = default;
};

/// How the player plays, whether or not anything does: what the system's controls show and set
/// beside the track.
struct PlayerModes {
    enum class Repeat : std::uint8_t { Off, All, One };
    /// 0 to 1.
    double volume = 1;
    bool shuffle = false;
    Repeat repeat = Repeat::Off;

    friend bool operator==(const PlayerModes&, const PlayerModes&) = default;
};

/// The times as published: what is not a finite number above 0 is 0, and the elapsed time never
/// passes a known duration.
struct PublishedTimes {
    double duration_secs = 0;
    double elapsed_secs = 0;
};
PublishedTimes published_times(const NowPlayingInfo& info);

/// The speed the system advances its shown position by: 0 while paused, 1 for a speed that is
/// not a finite number above 0.
double published_rate(const NowPlayingInfo& info);

/// "♪ vantor" when nothing plays, else "▶ Title — Artist ★", cut after 34 characters with "…".
std::string status_item_title(const std::optional<NowPlayingInfo>& info);

/// The window's icon carries its dot while music plays.
bool icon_badge_wanted(const std::optional<NowPlayingInfo>& info);

/// The clicks of the status item.
enum class StatusClick : std::uint8_t { Primary, Secondary, Middle };

/// Primary toggles play and pause, secondary (or primary with Control) skips, middle stars.
RemoteCommand status_click_command(StatusClick click, bool control_held);

/// A line of the status item's menu, where the desktop opens one on the secondary click: what
/// plays, which does nothing, then the commands that its clicks send, each named.
struct StatusMenuEntry {
    std::string label;
    std::optional<RemoteCommand> command;

    friend bool operator==(const StatusMenuEntry&, const StatusMenuEntry&) = default;
};
std::vector<StatusMenuEntry> status_menu(const std::optional<NowPlayingInfo>& info);

}  // namespace vantor
