#pragma once

#include "app/vantor_view.hpp"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// What the album menus do. A menu takes a copy of the album when it opens (`open_menu`), and its
/// entries act on that copy, so a library that changes while the menu is open changes nothing
/// under it. Main thread only.
class AlbumActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)

  public:
    explicit AlbumActions(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);

    /// The album's menu as it stands: `favourite`, `artists` (one "Go to" entry each), `label`
    /// (empty without one), `playlists` (their captions), `keep` (the offline entry's text); empty
    /// when the library lacks the album.
    Q_INVOKABLE QVariantMap open_menu(const QString& album_id);
    /// One entry of the menu, on the copy taken when it opened: "play", "shuffle", "similar",
    /// "play_next", "queue", "offline" (keep or release), "edit", "favourite", "open", "artist" (with its
    /// index), "label", "rate" (with the rating, 0 to clear), "copy".
    Q_INVOKABLE void menu_action(const QString& action, int value = 0);

  signals:
    void view_changed();

  private:
    QPointer<VantorView> view_;
    std::optional<Album> album_;
    std::vector<NavTarget> artist_targets_;
};

}  // namespace vantor::ui
