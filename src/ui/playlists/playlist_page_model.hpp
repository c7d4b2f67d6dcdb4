#pragma once

#include "app/vantor_view.hpp"
#include "ui/tracks/column_sizes.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vantor::ui {

/// What the page shows under the header.
enum class PlaylistBody : std::uint8_t { Loading, Failed, Empty, Table };

/// One playlist's page: the header's name, counts, cover and buttons, and the rows of its entries
/// in the one track table. Showing the page loads the entries when nothing is known of them, and so
/// does their being dropped while it is shown; a failed load stays until the user comes back.
/// Every button acts on what the page showed. Main thread only.
class PlaylistPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)
    Q_PROPERTY(QString playlist_id READ playlist_id WRITE set_playlist_id NOTIFY changed)
    Q_PROPERTY(vantor::ui::TrackRows* rows READ rows NOTIFY view_changed)
    Q_PROPERTY(QVariantList sizes READ sizes NOTIFY sizes_changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    /// "12 tracks · 48:02".
    Q_PROPERTY(QString meta READ meta NOTIFY changed)
    /// A `PlaylistBody`.
    Q_PROPERTY(int body READ body NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool kept READ kept NOTIFY changed)
    /// Ours to rename, delete and reorder: not another user's, nor a smart one.
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(QString keep_label READ keep_label NOTIFY changed)
    Q_PROPERTY(QString pin_label READ pin_label NOTIFY changed)
    Q_PROPERTY(QStringList covers READ covers NOTIFY changed)

  public:
    explicit PlaylistPageModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QString playlist_id() const { return QString::fromStdString(id_); }
    void set_playlist_id(const QString& id);
    TrackRows* rows() const { return rows_.get(); }
    QVariantList sizes() const { return sizes_; }
    QString name() const;
    QString meta() const;
    int body() const { return static_cast<int>(body_); }
    QString failure() const;
    bool editable() const { return summary_ && !summary_->readonly; }
    bool kept() const;
    QString keep_label() const;
    QString pin_label() const;
    QStringList covers() const;

    Q_INVOKABLE void play(bool shuffle);
    Q_INVOKABLE void play_next();
    Q_INVOKABLE void add_to_queue();
    Q_INVOKABLE void keep_offline();
    Q_INVOKABLE void toggle_pin();
    Q_INVOKABLE void rename();
    Q_INVOKABLE void remove();

  signals:
    void view_changed();
    void changed();
    void sizes_changed();

  private:
    /// Reads the playlist's state again, and starts its load when nothing is known of it.
    void refresh();
    void show_entries(const std::vector<Track>* entries);
    void fit_columns();
    void resize_columns();
    std::vector<QueueItem> items() const;

    VantorView* view_ = nullptr;
    std::string id_;
    std::unique_ptr<TrackRows> rows_;
    std::optional<PlaylistSummary> summary_;
    PlaylistBody body_ = PlaylistBody::Loading;
    std::string failure_;
    /// The entries shown, as their library records where the library has them.
    std::shared_ptr<const std::vector<Track>> shown_ = std::make_shared<const std::vector<Track>>();
    /// The list `shown_` was made from, to tell when it changed.
    std::vector<Track> source_;
    std::uint32_t total_secs_ = 0;
    FittedColumns fitted_;
    /// The columns that some entry shown has something in.
    FilledColumns filled_ = every_column_filled;
    QVariantList sizes_;
};

}  // namespace vantor::ui
