#pragma once

#include "app/vantor_view.hpp"
#include "ui/kit/seek_surface.hpp"
#include "ui/transport/transport_texts.hpp"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "library/nav_target.hpp"
#include "library/queue_item.hpp"
#include "ui/kit/artist_links.hpp"
#endif

#include <optional>

namespace vantor::ui {

/// What the transport bar shows, read afresh from the root's controllers whenever one of them
/// changes; a tick of the clock reads the position and the controls alone while the card still
/// shows what plays. Each part has its own signal and is announced only when it really changed, so
/// a position tick wakes the seek line's playhead and nothing else, and the time labels only when
/// their texts change.
struct BarSnapshot {
    struct Card {
        std::optional<QueueItem> item;
        std::vector<ArtistLink> artist_links;
        QString cover_path;
        bool starred = false;
        bool previewing = false;
        bool show_catno = true;

        bool operator==(const Card&) const;
    } card;

    struct Position {
        double position_secs = 0;
        double duration_secs = 0;
        float played = 0;
        std::optional<float> bar_hover;
        SharedPeaks peaks;
        bool playing = false;
        bool show_remaining = false;

        bool operator==(const Position&) const = default;
    } position;

    struct Controls {
        bool shuffle = false;
        RepeatMode repeat = RepeatMode::Off;
        float volume = 1;
        float speed = 1;
        std::optional<std::string> sleep_label;
        std::optional<std::uint32_t> sleep_minutes;
        std::size_t queue_length = 0;
        EqSettings eq;
        ReplayGainMode replay_gain_mode = ReplayGainMode::Album;
        bool signal_open = false;
        std::optional<std::uint32_t> channels;
        std::optional<std::uint32_t> bits_per_sample;
        std::optional<std::string> source_suffix;
        std::optional<std::uint32_t> shown_rate_hz;
        std::optional<std::uint32_t> fallback_rate_hz;
        std::optional<float> replay_gain_db;

        bool operator==(const Controls&) const;
    } controls;
};

/// Takes the snapshot from the root. Main thread only.
BarSnapshot take_bar_snapshot(VantorView& view);

/// The view model of the transport bar: the snapshot as properties, and every click of the bar
/// as one command of a controller. Main thread only; it does nothing until it has a root.
class NowPlayingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)

    // The card.
    Q_PROPERTY(bool has_item READ has_item NOTIFY card_changed)
    Q_PROPERTY(QString track_id READ track_id NOTIFY card_changed)
    Q_PROPERTY(QString title READ title NOTIFY card_changed)
    Q_PROPERTY(bool has_album READ has_album NOTIFY card_changed)
    Q_PROPERTY(QStringList artist_names READ artist_names NOTIFY card_changed)
    Q_PROPERTY(QString label READ label NOTIFY card_changed)
    Q_PROPERTY(QString catalog_number READ catalog_number NOTIFY card_changed)
    Q_PROPERTY(QString cover_path READ cover_path NOTIFY card_changed)
    Q_PROPERTY(bool starred READ starred NOTIFY card_changed)
    Q_PROPERTY(bool previewing READ previewing NOTIFY card_changed)
    Q_PROPERTY(QString quality_text READ quality_text NOTIFY controls_changed)
    Q_PROPERTY(QString favourite_menu_text READ favourite_menu_text NOTIFY card_changed)

    // The position.
    /// The time texts change once a second while a track plays, though the position moves on every
    /// tick: they have a signal of their own, so that their bindings sleep between the seconds.
    Q_PROPERTY(QString elapsed_text READ elapsed_text NOTIFY time_changed)
    Q_PROPERTY(QString total_text READ total_text NOTIFY time_changed)
    /// Moves on every tick while a track plays: the rest of the position has a signal of its own.
    Q_PROPERTY(double played READ played NOTIFY played_changed)
    Q_PROPERTY(double duration READ duration NOTIFY position_changed)
    /// Below 0 when the pointer is not over the bar's seek line.
    Q_PROPERTY(double hover READ hover NOTIFY position_changed)
    Q_PROPERTY(QString hover_text READ hover_text NOTIFY position_changed)
    Q_PROPERTY(QVariant peaks READ peaks NOTIFY position_changed)
    Q_PROPERTY(bool playing READ playing NOTIFY position_changed)

    // The controls and the signal panel.
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY controls_changed)
    Q_PROPERTY(int repeat READ repeat NOTIFY controls_changed)
    Q_PROPERTY(double volume READ volume NOTIFY controls_changed)
    Q_PROPERTY(QString volume_text READ volume_text NOTIFY controls_changed)
    /// 0 muted, 1 low, 2 high.
    Q_PROPERTY(int volume_level READ volume_level NOTIFY controls_changed)
    Q_PROPERTY(QString speed_pill_text READ speed_pill_text NOTIFY controls_changed)
    Q_PROPERTY(QString sleep_label READ sleep_label NOTIFY controls_changed)
    Q_PROPERTY(int queue_length READ queue_length NOTIFY controls_changed)
    Q_PROPERTY(bool eq_active READ eq_active NOTIFY controls_changed)
    Q_PROPERTY(bool signal_open READ signal_open NOTIFY controls_changed)
    Q_PROPERTY(QString format_line READ format_line NOTIFY controls_changed)
    Q_PROPERTY(QString gain_text READ gain_text NOTIFY controls_changed)
    Q_PROPERTY(bool gain_known READ gain_known NOTIFY controls_changed)
    Q_PROPERTY(QString eq_button_text READ eq_button_text NOTIFY controls_changed)
    Q_PROPERTY(bool speed_normal READ speed_normal NOTIFY controls_changed)
    Q_PROPERTY(QString speed_readout READ speed_readout NOTIFY controls_changed)
    Q_PROPERTY(QString bpm_text READ bpm_text NOTIFY controls_changed)
    Q_PROPERTY(double speed_fraction READ speed_fraction NOTIFY controls_changed)
    Q_PROPERTY(int sleep_choice READ sleep_choice NOTIFY controls_changed)
    Q_PROPERTY(int replay_gain_mode READ replay_gain_mode NOTIFY controls_changed)

  public:
    explicit NowPlayingModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    const BarSnapshot& snapshot() const { return snapshot_; }

    bool has_item() const { return card().item.has_value(); }
    QString track_id() const;
    QString title() const;
    bool has_album() const { return card().item && !card().item->album_id.empty(); }
    QStringList artist_names() const;
    QString label() const;
    QString catalog_number() const;
    QString cover_path() const { return card().cover_path; }
    bool starred() const { return card().starred; }
    bool previewing() const { return card().previewing; }
    QString quality_text() const;
    QString favourite_menu_text() const;

    QString elapsed_text() const { return elapsed_text_; }
    QString total_text() const { return total_text_; }
    double played() const;
    double duration() const { return snapshot_.position.duration_secs; }
    double hover() const { return snapshot_.position.bar_hover.value_or(-1.0F); }
    QString hover_text() const;
    QVariant peaks() const;
    bool playing() const { return snapshot_.position.playing; }

    bool shuffle() const { return controls().shuffle; }
    int repeat() const { return static_cast<int>(controls().repeat); }
    double volume() const { return controls().volume; }
    QString volume_text() const;
    int volume_level() const;
    QString speed_pill_text() const;
    QString sleep_label() const;
    int queue_length() const { return static_cast<int>(controls().queue_length); }
    bool eq_active() const;
    bool signal_open() const { return controls().signal_open; }
    QString format_line() const;
    QString gain_text() const;
    bool gain_known() const { return controls().replay_gain_db.has_value(); }
    QString eq_button_text() const;
    bool speed_normal() const;
    QString speed_readout() const;
    QString bpm_text() const;
    double speed_fraction() const;
    int sleep_choice() const;
    int replay_gain_mode() const { return static_cast<int>(controls().replay_gain_mode); }

    // The seek line and the volume fader: a press starts a drag that the release commits once.
    Q_INVOKABLE void begin_seek(double fraction);
    Q_INVOKABLE void drag_seek(double fraction);
    Q_INVOKABLE void hover_seek(double fraction);
    Q_INVOKABLE void begin_volume(double fraction);
    Q_INVOKABLE void drag_volume(double fraction);
    Q_INVOKABLE void begin_speed(double fraction);
    Q_INVOKABLE void drag_speed(double fraction);
    /// The button went up, wherever it was.
    Q_INVOKABLE void end_drag();

    Q_INVOKABLE void toggle_play_pause();
    Q_INVOKABLE void previous_track();
    Q_INVOKABLE void next_track();
    Q_INVOKABLE void toggle_shuffle();
    Q_INVOKABLE void cycle_repeat();
    Q_INVOKABLE void toggle_favourite();
    Q_INVOKABLE void toggle_mute();
    Q_INVOKABLE void toggle_remaining();
    Q_INVOKABLE void reset_speed_pill();
    Q_INVOKABLE void reset_speed_from_panel();
    /// One step of the speed up (`direction` 1) or down (-1), as a pitch key makes it.
    Q_INVOKABLE void step_speed(int direction);
    Q_INVOKABLE void stop_sleep_timer();
    Q_INVOKABLE void choose_sleep(int index);
    Q_INVOKABLE void choose_replay_gain(int mode);
    Q_INVOKABLE void toggle_signal_panel();
    Q_INVOKABLE void close_signal_panel();
    /// A press on the bar outside the button and the panel.
    Q_INVOKABLE void dismiss_signal_panel();
    Q_INVOKABLE void end_preview(bool keep);
    Q_INVOKABLE void play_similar();
    /// Puts the text on the clipboard and says so.
    Q_INVOKABLE void copy_text(const QString& text);
    Q_INVOKABLE void copy_track_info();

    // Where the card's links lead: a `NavTarget` for the window's navigation, or nothing.
    Q_INVOKABLE QVariant album_target() const;
    Q_INVOKABLE QVariant label_target() const;
    Q_INVOKABLE QVariant artist_target(int index) const;

  signals:
    void view_changed();
    void card_changed();
    void played_changed();
    void position_changed();
    void time_changed();
    void controls_changed();

  private:
    const BarSnapshot::Card& card() const { return snapshot_.card; }
    const BarSnapshot::Controls& controls() const { return snapshot_.controls; }
    void refresh();
    /// For the clock's change: the card is read again only when what plays is another entry.
    void refresh_clock();
    void apply(BarSnapshot next);
    void apply_position(BarSnapshot::Position next);
    void apply_controls(BarSnapshot::Controls next);

    QPointer<VantorView> view_;
    BarSnapshot snapshot_;
    QString elapsed_text_;
    QString total_text_;
    ClockSeconds time_seconds_;
};

}  // namespace vantor::ui
