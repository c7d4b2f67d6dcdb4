#pragma once

#include "app/vantor_view.hpp"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "library/queue_item.hpp"
#include "ui/kit/seek_surface.hpp"
#endif

#include <cstdint>
#include <optional>

namespace vantor::ui {

/// The view model of the mini player: what plays, its seek bar and its buttons and keys, each
/// one command of the root's controllers. `changed` follows the track, `position_changed` the
/// clock. Its seek drag is its own: closing the window during one seeks nothing. Main thread only.
class MiniPlayerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)

    Q_PROPERTY(bool has_item READ has_item NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    Q_PROPERTY(bool has_album READ has_album NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    /// "· CAT 001" after a label, the bare number without one; empty when not shown.
    Q_PROPERTY(QString catalog_text READ catalog_text NOTIFY changed)
    Q_PROPERTY(QString cover_path READ cover_path NOTIFY changed)

    Q_PROPERTY(bool playing READ playing NOTIFY position_changed)
    Q_PROPERTY(double played READ played NOTIFY position_changed)
    Q_PROPERTY(double duration READ duration NOTIFY position_changed)
    Q_PROPERTY(QVariant peaks READ peaks NOTIFY position_changed)
    /// Once a second while playing, where the position moves on every tick.
    Q_PROPERTY(QString elapsed_text READ elapsed_text NOTIFY time_changed)
    /// Below 0 when the pointer is not over the seek bar.
    Q_PROPERTY(double hover READ hover NOTIFY position_changed)
    Q_PROPERTY(QString hover_text READ hover_text NOTIFY position_changed)

  public:
    explicit MiniPlayerModel(QObject* parent = nullptr);
    ~MiniPlayerModel() override;

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);

    bool has_item() const { return item_.has_value(); }
    QString title() const;
    QString artist() const;
    bool has_album() const { return item_ && !item_->album_id.empty(); }
    QString label() const;
    QString catalog_text() const;
    QString cover_path() const { return cover_path_; }

    bool playing() const { return playing_; }
    double played() const { return played_; }
    double duration() const { return duration_; }
    QVariant peaks() const;
    QString elapsed_text() const { return elapsed_text_; }
    double hover() const { return hover_.value_or(-1.0F); }
    QString hover_text() const;

    Q_INVOKABLE void close();
    Q_INVOKABLE void toggle_play_pause();
    Q_INVOKABLE void next_track();
    Q_INVOKABLE void previous_track();
    Q_INVOKABLE void seek_forward();
    Q_INVOKABLE void seek_back();
    Q_INVOKABLE void volume_up();
    Q_INVOKABLE void volume_down();
    /// The title and the label open their page in the main window, which comes to the front.
    Q_INVOKABLE void open_album();
    Q_INVOKABLE void open_label();

    Q_INVOKABLE void begin_seek(double fraction);
    Q_INVOKABLE void drag_seek(double fraction);
    Q_INVOKABLE void end_seek();
    Q_INVOKABLE void hover_seek(double fraction);

  signals:
    void view_changed();
    void changed();
    void position_changed();
    void time_changed();
    /// A link was followed: the main window should come to the front.
    void main_window_wanted();

  private:
    void refresh();
    void refresh_position();

    QPointer<VantorView> view_;
    std::optional<QueueItem> item_;
    bool show_catno_ = true;
    QString cover_path_;
    bool playing_ = false;
    double played_ = 0;
    double duration_ = 0;
    double position_ = 0;
    QString elapsed_text_ = QStringLiteral("0:00");
    std::uint64_t elapsed_seconds_ = 0;
    SharedPeaks peaks_;
    std::optional<float> hover_;
    bool seek_dragging_ = false;
};

}  // namespace vantor::ui
