#pragma once

#include "app/notices.hpp"
#include "app/playback.hpp"
#include "app/preferences.hpp"
#include "app/saver.hpp"

#include <QObject>

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

enum class MiniWindowState : std::uint8_t { Closed, Opening, Open };

inline constexpr int mini_window_width = 380;
inline constexpr int mini_window_height = 112;

/// A rectangle of the screen in its coordinates, y growing downward.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// Where the mini window's top-left corner goes in a display's visible `area`: `wanted` held
/// inside it, or with none 24 points in from its right and bottom edges, raised above `keep_clear`
/// (the main window's transport bar, its volume and queue count) where that corner would cover it.
/// An area too small for the window puts the window at its left or top edge.
std::pair<int, int> mini_window_origin(const ScreenArea& area, std::optional<std::pair<int, int>> wanted,
                                       std::optional<ScreenArea> keep_clear = std::nullopt);

/// What of the main window, at `main_window` on the screen, a mini window opened in its corner keeps
/// clear of: the transport bar, with the volume and the queue count, and the band above it at the
/// window's foot where the toast shows (102 px up from the bottom edge, room for two lines).
ScreenArea main_window_foot(const ScreenArea& main_window);

/// The id a display is remembered by: a name-based UUID of its name, maker, model and serial
/// number, lower case and hyphenated. The same display gives the same id in every run; none when
/// all four are empty.
std::optional<std::string> display_key(std::string_view name, std::string_view maker, std::string_view model,
                                       std::string_view serial);

/// The volume after one step of the mini player's keys, 0..1; a sum that is not a number is full
/// level going up and silence going down.
float mini_volume_step(float volume, bool up);

/// Whether the mini player is open, and everything it does that is not drawing. Opening and
/// closing are asked for, not done: the window's owner hears `open_wanted` and `close_wanted` once
/// the current event is handled, and answers with `opened`, `open_failed` or `closed_elsewhere`.
/// Its place reaches prefs.json with the next write of the preferences, and at once when it
/// closes. Main thread only.
class MiniPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ open NOTIFY state_changed)

  public:
    MiniPlayer(Preferences& preferences, Saver& saver, Playback& playback, Notices& notices,
               QObject* parent = nullptr);

    MiniWindowState state() const { return state_; }
    bool open() const { return state_ == MiniWindowState::Open; }

    /// Closed: an opening is asked for. Opening: the opening is called off. Open: the place is
    /// written, the window goes and the main window comes to the front.
    Q_INVOKABLE void toggle();
    /// The window is on screen.
    void opened();
    /// No display, or the window could not be made; with an error the toast says so.
    void open_failed(const std::optional<std::string>& error);
    /// The window closed without the toggle (by the window manager): the place is written.
    void closed_elsewhere();
    /// The window moved; kept in memory only.
    void set_place(MiniPlace place);

    Q_INVOKABLE void step_volume(bool up);
    Q_INVOKABLE void step_seek(bool forward);

  signals:
    void state_changed();
    void open_wanted();
    void close_wanted();

  private:
    void set_state(MiniWindowState state);

    Preferences& preferences_;
    Saver& saver_;
    Playback& playback_;
    Notices& notices_;
    MiniWindowState state_ = MiniWindowState::Closed;
};

}  // namespace vantor
