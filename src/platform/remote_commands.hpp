#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace vantor {

/// A command from outside the window: the media keys, the system's now-playing controls or the
/// menu-bar item.
struct RemoteCommand {
    enum class Kind : std::uint8_t {
        Play,
        Pause,
        TogglePlayPause,
        NextTrack,
        PreviousTrack,
        StarPlayingTrack,
        Seek,
        SetVolume,
        SetShuffle,
        SetRepeat
    };
    Kind kind = Kind::TogglePlayPause;
    /// Seek: the position in seconds. SetVolume: the level, 0 to 1. SetShuffle: 1 for on.
    /// SetRepeat: 0 off, 1 all, 2 one.
    double value = 0;

    friend bool operator==(const RemoteCommand&, const RemoteCommand&) = default;
};

/// Where those commands wait for the tick. Posting is safe from any thread and never blocks for
/// long; the tick takes them all at once.
class RemoteCommands {
  public:
    void post(RemoteCommand command) {
        const std::scoped_lock held(lock_);
        waiting_.push_back(command);
    }

    std::vector<RemoteCommand> take_all() {
        const std::scoped_lock held(lock_);
        std::vector<RemoteCommand> taken(waiting_.begin(), waiting_.end());
        waiting_.clear();
        return taken;
    }

  private:
    std::mutex lock_;
    std::deque<RemoteCommand> waiting_;
};

}  // namespace vantor
