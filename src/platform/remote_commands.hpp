#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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

/// Where those commands wait until the window takes them, all at once and in order. Posting is
/// safe from any thread and never blocks for long.
class RemoteCommands {
  public:
    /// Called on the posting thread after each post, so that the window runs the command at once
    /// rather than at its next tick, which stands up to a fifth of a second away while stopped. Set
    /// before anything posts.
    void on_post(std::function<void()> wake) { wake_ = std::move(wake); }

    void post(RemoteCommand command) {
        {
            const std::scoped_lock held(lock_);
            waiting_.push_back(command);
        }
        if (wake_) wake_();
    }

    std::vector<RemoteCommand> take_all() {
        const std::scoped_lock held(lock_);
        std::vector<RemoteCommand> taken(waiting_.begin(), waiting_.end());
        waiting_.clear();
        return taken;
    }

  private:
    std::function<void()> wake_;
    std::mutex lock_;
    std::deque<RemoteCommand> waiting_;
};

}  // namespace vantor
