#pragma once

#include "ui/browse/browse_model.hpp"
#include "ui/browse/scope_header.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The header of a scope's Browse page as it stands: its caption, title and facts, the pin, and
/// an artist's top labels and tracks. Play and Shuffle queue the albums the page lists, with its
/// chips, order and groups. An artist's summary is worked out once per artist and library, and
/// again after a star or rating changes the order of its tracks. Main thread only.
class ScopeHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::ui::BrowseModel* browse READ browse WRITE set_browse NOTIFY browse_changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString facts READ facts NOTIFY changed)
    /// An artist's three most common labels, each a link to the label's page.
    Q_PROPERTY(QStringList top_labels READ top_labels NOTIFY changed)
    /// "Pin" or "Unpin"; empty for a page that cannot be pinned.
    Q_PROPERTY(QString pin_label READ pin_label NOTIFY changed)
    /// "Kept on this computer" (on the Mac "Kept on Mac") or "Keep offline"; empty for a page that is no
    /// label.
    Q_PROPERTY(QString offline_label READ offline_label NOTIFY changed)
    Q_PROPERTY(bool offline_kept READ offline_kept NOTIFY changed)
    /// An artist's top tracks, shown in the grid and contact layouts.
    Q_PROPERTY(bool shows_top_tracks READ shows_top_tracks NOTIFY changed)
    Q_PROPERTY(vantor::ui::TrackRows* top_tracks READ top_tracks NOTIFY browse_changed)
    Q_PROPERTY(QVariantList top_track_sizes READ top_track_sizes CONSTANT)

  public:
    explicit ScopeHeaderModel(QObject* parent = nullptr);

    BrowseModel* browse() const { return browse_; }
    void set_browse(BrowseModel* browse);
    bool shown() const { return header_.has_value(); }
    QString caption() const;
    QString title() const { return title_; }
    QString facts() const;
    QStringList top_labels() const;
    QString pin_label() const;
    QString offline_label() const;
    bool offline_kept() const;
    bool shows_top_tracks() const;
    TrackRows* top_tracks() const { return top_tracks_; }
    QVariantList top_track_sizes() const;

    /// Plays the page's albums, or shuffles their tracks.
    Q_INVOKABLE void play(bool shuffle);
    Q_INVOKABLE void toggle_pin();
    /// Keeps the label on this machine, or releases it.
    Q_INVOKABLE void toggle_offline();
    Q_INVOKABLE void open_top_label(int index);

  signals:
    void browse_changed();
    void changed();

  private:
    void attach_view();
    void refresh();
    std::optional<std::pair<int, QString>> pin_target() const;

    QPointer<BrowseModel> browse_;
    QPointer<VantorView> view_;
    std::vector<QMetaObject::Connection> connections_;
    TrackRows* top_tracks_ = nullptr;
    BrowseScope scope_;
    ViewMode view_mode_ = ViewMode::Grid;
    std::optional<ScopeHeader> header_;
    QString title_;
    /// The last artist's summary, and what it was made from.
    std::optional<ArtistSummary> summary_;
    std::string summary_key_;
    const LoadedLibrary* summary_library_ = nullptr;
};

}  // namespace vantor::ui
