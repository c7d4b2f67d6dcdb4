// The sleep timer: its steps on the tick, its fade and what its pill shows.

#include "app/playback.hpp"
#include "player/engine/cells.hpp"

namespace vantor {

SleepDisplay Playback::sleep_display() const {
    switch (sleep_.mode) {
        case SleepMode::EndOfTrack: return {"End", std::nullopt};
        case SleepMode::Minutes:
            return {sleep_label(std::chrono::duration<float>(sleep_.deadline - clock_.now()).count()),
                    sleep_.minutes};
        case SleepMode::Off: break;
    }
    return {};
}

SleepDisplay Playback::run_sleep_timer() {
    if (sleep_.mode != SleepMode::Minutes) return sleep_display();
    const float remaining = std::chrono::duration<float>(sleep_.deadline - clock_.now()).count();
    if (remaining <= 0) {
        engine_.send(command::Pause{});
        sleep_ = {};
        refresh_status();
        // The fade ends in silence; the listener's volume returns only once nothing sounds.
        restore_volume_when_paused_ = true;
        notices_.show_toast("Sleep timer paused playback");
        return {};
    }
    if (remaining <= 5) {
        sleep_.fading = true;
        // From the volume as it is now, so that a change during the fade is heard and kept.
        store_volume(engine_.cells(), faded_volume(remaining, queue_.volume));
    }
    return sleep_display();
}

void Playback::set_sleep_timer(std::optional<std::uint32_t> minutes, bool end_of_track) {
    if (sleep_.mode == SleepMode::Minutes && sleep_.fading) store_volume(engine_.cells(), queue_.volume);
    if (end_of_track) {
        sleep_ = {SleepMode::EndOfTrack};
        notices_.show_toast("Sleep timer: end of track");
    } else if (minutes && *minutes != 0) {
        sleep_ = {SleepMode::Minutes, *minutes, clock_.now() + std::chrono::minutes(*minutes)};
        notices_.show_toast(fmt::format("Sleep timer: {} min", *minutes));
    } else {
        sleep_ = {};
        notices_.show_toast("Sleep timer off");
    }
    playback_clock_.set_sleep(end_of_track ? SleepDisplay{"End", std::nullopt}
                              : sleep_.mode == SleepMode::Minutes
                                  ? SleepDisplay{fmt::format("{}m", sleep_.minutes), sleep_.minutes}
                                  : SleepDisplay{});
}

}  // namespace vantor
