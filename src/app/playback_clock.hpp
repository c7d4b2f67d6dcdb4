#pragma once

// The engine's headers are more than the meta-object compiler can parse, and it needs none of them.
#ifndef Q_MOC_RUN
#include "player/engine/commands.hpp"
#include "player/waveform/peaks.hpp"
#endif

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantor {

/// The seek surfaces that share the clock's drag and hover.
enum class SeekSurface : std::uint8_t { Bar, Scrubber };

/// What the sleep pill shows.
struct SleepDisplay {
    std::optional<std::string> label;
    std::optional<std::uint32_t> minutes;

    friend bool operator==(const SleepDisplay&, const SleepDisplay&) = default;
};

/// The one record of what the transport shows: state, position, format, speed, the sleep pill,
/// the playing track's peaks, and the short-lived state of the seek surfaces. It never computes a
/// position itself: only the tick's refresh, a seek and a track start move it.
///
/// Main thread only. `changed` is what the transport bar, mini player and scrubber redraw on. The
/// state and the signal panel's flag also say when they alone change, so that what reads only those
/// (every row of a track list reads the state) sleeps through the ticks of a playing track.
class PlaybackClock : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY state_changed)
    Q_PROPERTY(double shown_position READ shown_position NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(float speed READ speed NOTIFY changed)
    Q_PROPERTY(QString sleep_label READ sleep_label NOTIFY changed)
    Q_PROPERTY(bool show_remaining READ show_remaining NOTIFY changed)
    Q_PROPERTY(bool signal_open READ signal_open NOTIFY signal_open_changed)

  public:
    /// Finds the cached peaks of a track; reads the disk.
    using PeaksLookup = std::function<std::optional<PeaksRecord>(std::string_view track_id)>;

    explicit PlaybackClock(PeaksLookup lookup = find_cached_peaks, QObject* parent = nullptr);

    void start_track(PlaybackState state, std::string track_id, double position_secs, double duration_secs);
    void set_position(double seconds);
    /// A pause or a play asked for while the engine is still on another track.
    void set_state(PlaybackState state);
    /// Until the engine plays the track asked for, what it reports belongs to another one: the one
    /// a hand-over had already begun before a repeat-one restart, or the one before a new play.
    bool awaits(const PlaybackStatus& status) const;
    void set_speed(float speed);
    void set_sleep(SleepDisplay sleep);

    /// With an unknown duration (0) nothing is pending and the drag seeks nothing.
    void begin_seek_drag(SeekSurface surface, double duration_secs, float fraction);
    void drag_seek_to(double duration_secs, float fraction);
    std::optional<double> finish_seek_drag();
    /// As `finish_seek_drag`, without a redraw.
    std::optional<double> take_pending_seek();
    /// For a drag cut short: `dragging` is the caller's flag, taken and cleared.
    void cancel_pending_seek(bool& dragging);

    /// None clears the hover, but only the hover of this surface.
    void set_hover(SeekSurface surface, std::optional<float> fraction);

    Q_INVOKABLE void toggle_remaining();
    Q_INVOKABLE void toggle_signal_panel();
    Q_INVOKABLE void close_signal_panel();
    Q_INVOKABLE void dismiss_signal_panel();

    /// Looks in the cache only when the peaks held are not this track's.
    void load_peaks(const std::string& track_id);
    /// Keeps peaks only for the current track. True when it kept them.
    bool install_peaks(const std::string& track_id, PeaksRecord peaks);
    /// The engine moved on by itself; the tick's refresh redraws.
    void follow_track(std::string track_id);
    void clear_peaks();

    /// The engine's report. While it reports another track than the one last started or followed,
    /// only the speed and the sleep timer are taken from it.
    void refresh_from_status(const PlaybackStatus& status, SleepDisplay sleep);

    int state() const { return static_cast<int>(state_); }
    const std::optional<std::string>& track_id() const { return track_id_; }
    double position() const { return position_; }
    /// The drag's position while one runs; never negative or non-finite.
    double shown_position() const;
    double duration() const { return duration_; }
    std::optional<double> pending_seek() const { return pending_seek_; }
    bool drag_on_scrubber() const { return drag_on_scrubber_; }
    /// The clamped fraction when the pointer hovers `surface`.
    std::optional<float> hover_on(SeekSurface surface) const;
    float speed() const { return speed_; }
    QString sleep_label() const;
    const SleepDisplay& sleep() const { return sleep_; }
    bool show_remaining() const { return show_remaining_; }
    bool signal_open() const { return signal_open_; }
    const std::optional<std::uint32_t>& shown_rate_hz() const { return shown_rate_hz_; }
    const std::optional<std::uint32_t>& fallback_rate_hz() const { return fallback_rate_hz_; }
    const std::optional<std::uint32_t>& channels() const { return channels_; }
    const std::optional<std::uint32_t>& bits_per_sample() const { return bits_per_sample_; }
    /// The container that arrived, as the engine found it.
    const std::optional<std::string>& source_suffix() const { return source_suffix_; }
    const std::optional<float>& replay_gain_db() const { return replay_gain_db_; }
    /// Shared with the painters; none unless they belong to `playing_track_id`.
    std::shared_ptr<const PeaksRecord> peaks_for(std::string_view playing_track_id) const;
    const std::optional<std::string>& peaks_track_id() const { return peaks_track_id_; }

  signals:
    void changed();
    void state_changed();
    void signal_open_changed();

  private:
    /// Emits `changed`, and the narrower signals of what differs from before.
    void announce(PlaybackState state_before, bool signal_open_before);

    PeaksLookup lookup_;
    PlaybackState state_ = PlaybackState::Stopped;
    std::optional<std::string> track_id_;
    double position_ = 0;
    double duration_ = 0;
    std::optional<double> pending_seek_;
    bool drag_on_scrubber_ = false;
    std::optional<SeekSurface> hover_surface_;
    float hover_fraction_ = 0;
    bool show_remaining_ = false;
    bool signal_open_ = false;
    float speed_ = 1.0F;
    SleepDisplay sleep_;
    std::optional<std::uint32_t> channels_;
    std::optional<std::uint32_t> fallback_rate_hz_;
    std::optional<std::uint32_t> shown_rate_hz_;
    std::optional<std::uint32_t> bits_per_sample_;
    std::optional<std::string> source_suffix_;
    std::optional<float> replay_gain_db_;
    std::shared_ptr<const PeaksRecord> peaks_;
    std::optional<std::string> peaks_track_id_;
};

/// The effective duration of the readers: the clock's when known, else the playing item's.
double effective_duration(double clock_secs, std::optional<double> item_secs);

}  // namespace vantor
