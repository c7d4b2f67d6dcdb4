#pragma once

#include "app/vantor_view.hpp"
#include "ui/playlists/playlist_order.hpp"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The playlists index: the account's playlists (or, signed out with none, those kept offline)
/// that pass the filter, in the chosen order. The rows are made again when the playlists, the
/// filter or the order change; the filter, order and seed outlast the page. Main thread only.
class PlaylistsIndexModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)
    Q_PROPERTY(QString filter READ filter WRITE set_filter NOTIFY order_changed)
    /// A `PlaylistOrder`.
    Q_PROPERTY(int order READ order NOTIFY order_changed)
    Q_PROPERTY(int count READ count NOTIFY rows_changed)
    Q_PROPERTY(QString empty_title READ empty_title NOTIFY rows_changed)
    Q_PROPERTY(QString empty_message READ empty_message NOTIFY rows_changed)
    /// The empty state offers "New Playlist".
    Q_PROPERTY(bool offers_create READ offers_create NOTIFY rows_changed)

  public:
    enum Role { PlaylistId = Qt::UserRole + 1, Name, Meta, Covers };

    explicit PlaylistsIndexModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QString filter() const;
    void set_filter(const QString& filter);
    int order() const;
    int count() const { return static_cast<int>(rows_.size()); }
    QString empty_title() const;
    QString empty_message() const;
    bool offers_create() const;
    const std::vector<PlaylistSummary>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// An ORDER button; Shuffle deals a new order at each press.
    Q_INVOKABLE void choose_order(int order);
    Q_INVOKABLE void open_row(int row);
    /// The row's play button: plays the playlist, loading it first when needed.
    Q_INVOKABLE void play_row(int row);
    /// Copies the row for its menu, and says what the menu shows: `keep` and `pin` captions.
    Q_INVOKABLE QVariantMap open_menu(int row);
    /// One entry of the menu opened last: "play", "shuffle", "next", "queue", "keep", "pin",
    /// "rename", "delete".
    Q_INVOKABLE void menu_action(const QString& action);

  signals:
    void view_changed();
    void order_changed();
    void rows_changed();

  private:
    void rebuild();

    VantorView* view_ = nullptr;
    std::vector<PlaylistSummary> rows_;
    std::optional<PlaylistSummary> menu_;
};

}  // namespace vantor::ui
