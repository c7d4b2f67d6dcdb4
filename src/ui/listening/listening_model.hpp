#pragma once

#include "app/vantor_view.hpp"
#include "ui/listening/up_next_model.hpp"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "library/queue_item.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/kit/seek_surface.hpp"
#include "ui/transport/transport_texts.hpp"
#endif

#include <optional>

namespace vantor::ui {

/// The view model of the listening page: what plays with its release, the side tabs, the lyrics
/// and the waveform scrubber, read from the root's controllers. Three signals keep the work of a
/// position tick small: `changed` for everything that moves only with the track, the queue or
/// the library; `position_changed` for the scrubber; `current_line_changed` for the lit line of
/// synced lyrics. Main thread only; it does nothing until it has a root.
class ListeningModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)

    Q_PROPERTY(bool has_item READ has_item NOTIFY changed)
    Q_PROPERTY(bool previewing READ previewing NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString position_text READ position_text NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList artist_names READ artist_names NOTIFY changed)
    Q_PROPERTY(bool has_album READ has_album NOTIFY changed)
    Q_PROPERTY(QString album_name READ album_name NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString length_text READ length_text NOTIFY changed)
    Q_PROPERTY(QString bpm_text READ bpm_text NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)
    Q_PROPERTY(QString cover_path READ cover_path NOTIFY changed)

    // The side tabs.
    Q_PROPERTY(int tab READ tab NOTIFY changed)
    Q_PROPERTY(int album_count READ album_count NOTIFY changed)
    Q_PROPERTY(int upcoming_count READ upcoming_count NOTIFY changed)
    Q_PROPERTY(vantor::ui::UpNextModel* up_next READ up_next CONSTANT)
    /// Empty when the release's tracks show.
    Q_PROPERTY(QString release_message READ release_message NOTIFY changed)
    Q_PROPERTY(QString release_album_id READ release_album_id NOTIFY changed)
    /// The release is not in the library chosen, only in the account's whole one.
    Q_PROPERTY(bool release_outside_choice READ release_outside_choice NOTIFY changed)
    Q_PROPERTY(QString catalog_number READ catalog_number NOTIFY changed)
    Q_PROPERTY(QString date_text READ date_text NOTIFY changed)
    Q_PROPERTY(QString format_text READ format_text NOTIFY changed)
    /// [{title, cards: [{album_id, name, artists, date, cover_path}]}], while the Details tab shows.
    Q_PROPERTY(QVariantList related READ related NOTIFY changed)

    // The lyrics: 0 loading, 1 none, 2 lines.
    Q_PROPERTY(int lyrics_state READ lyrics_state NOTIFY changed)
    Q_PROPERTY(bool synced READ synced NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    /// Per line: whether a click seeks to it.
    Q_PROPERTY(QVariantList line_timed READ line_timed NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    /// -1 when no line is current.
    Q_PROPERTY(int current_line READ current_line NOTIFY current_line_changed)

    // The scrubber.
    Q_PROPERTY(double played READ played NOTIFY position_changed)
    Q_PROPERTY(double hover READ hover NOTIFY position_changed)
    Q_PROPERTY(QString hover_text READ hover_text NOTIFY position_changed)
    Q_PROPERTY(double duration READ duration NOTIFY position_changed)
    Q_PROPERTY(QVariant peaks READ peaks NOTIFY position_changed)
    /// Once a second while playing, where the position moves on every tick.
    Q_PROPERTY(QString elapsed_text READ elapsed_text NOTIFY time_changed)
    Q_PROPERTY(QString total_text READ total_text NOTIFY time_changed)

  public:
    explicit ListeningModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);

    bool has_item() const { return item_.has_value(); }
    bool previewing() const { return previewing_; }
    QString caption() const { return caption_; }
    QString position_text() const { return position_text_; }
    QString title() const;
    QStringList artist_names() const;
    bool has_album() const { return item_ && !item_->album_id.empty(); }
    QString album_name() const;
    QString label() const;
    QStringList genres() const { return genres_; }
    QString length_text() const { return length_text_; }
    QString bpm_text() const { return bpm_text_; }
    bool favourite() const { return favourite_; }
    QString cover_path() const { return cover_path_; }

    int tab() const;
    int album_count() const { return album_count_; }
    int upcoming_count() const { return upcoming_count_; }
    UpNextModel* up_next() { return &up_next_; }
    QString release_message() const { return release_message_; }
    QString release_album_id() const { return release_album_id_; }
    bool release_outside_choice() const { return release_outside_choice_; }
    QString catalog_number() const;
    QString date_text() const { return date_text_; }
    QString format_text() const { return format_text_; }
    QVariantList related() const { return related_; }

    int lyrics_state() const { return static_cast<int>(lyrics_.kind); }
    bool synced() const { return lyrics_.lyrics && lyrics_.lyrics->synced; }
    QStringList lines() const { return lines_; }
    QVariantList line_timed() const { return line_timed_; }
    QString notes() const;
    int current_line() const { return current_line_; }

    double played() const { return played_; }
    double hover() const { return hover_; }
    QString hover_text() const;
    double duration() const { return duration_; }
    QVariant peaks() const;
    QString elapsed_text() const { return elapsed_text_; }
    QString total_text() const { return total_text_; }

    Q_INVOKABLE void set_tab(int tab);
    Q_INVOKABLE void play_random_album();
    Q_INVOKABLE void end_preview(bool keep);
    Q_INVOKABLE void toggle_favourite();
    Q_INVOKABLE void play_similar();
    Q_INVOKABLE void open_album();
    Q_INVOKABLE void open_label();
    Q_INVOKABLE void open_genre(int index);
    Q_INVOKABLE void open_artist(int index);
    Q_INVOKABLE void open_release(const QString& album_id);
    /// An artist of a related release's credit.
    Q_INVOKABLE void open_release_artist(const QString& album_id, int index);
    Q_INVOKABLE void play_queue_item(int index, const QString& track_id);
    Q_INVOKABLE void remove_queue_item(int index, const QString& track_id);
    Q_INVOKABLE void open_queue_artist(int index, int artist);
    /// A timed line of synced lyrics: playback goes to its start.
    Q_INVOKABLE void seek_to_line(int line);

    // The scrubber: a press starts a drag that the release commits once.
    Q_INVOKABLE void begin_seek(double fraction);
    Q_INVOKABLE void drag_seek(double fraction);
    Q_INVOKABLE void end_seek();
    Q_INVOKABLE void hover_seek(double fraction);
    Q_INVOKABLE void toggle_remaining();

  signals:
    void view_changed();
    void changed();
    void position_changed();
    void time_changed();
    void current_line_changed();

  private:
    void refresh();
    void refresh_lyrics();
    void refresh_position();
    void refresh_current_line();
    void on_clock();
    const Album* album_record(bool& outside_choice) const;

    QPointer<VantorView> view_;
    std::optional<QueueItem> item_;
    std::vector<ArtistLink> artist_links_;
    bool previewing_ = false;
    QString caption_;
    QString position_text_;
    QStringList genres_;
    QString length_text_;
    QString bpm_text_;
    bool favourite_ = false;
    QString cover_path_;
    int album_count_ = 0;
    int upcoming_count_ = 0;
    UpNextModel up_next_;
    std::vector<std::vector<ArtistLink>> up_next_links_;
    QString release_message_;
    QString release_album_id_;
    bool release_outside_choice_ = false;
    QString date_text_;
    QString format_text_;
    QVariantList related_;

    LyricsState lyrics_;
    QStringList lines_;
    QVariantList line_timed_;
    int current_line_ = -1;

    double played_ = 0;
    double hover_ = -1;
    double duration_ = 0;
    double position_ = 0;
    SharedPeaks peaks_;
    bool show_remaining_ = false;
    QString elapsed_text_ = QStringLiteral("0:00");
    QString total_text_ = QStringLiteral("0:00");
    ClockSeconds time_seconds_;

    /// What of the clock the page shows beside the position: a change redraws the page.
    struct ClockFacts {
        std::optional<std::uint32_t> rate_hz;
        std::optional<std::uint32_t> bits;
        std::optional<std::uint32_t> channels;
        float speed = 1;
        bool operator==(const ClockFacts&) const = default;
    } clock_facts_;
};

}  // namespace vantor::ui
