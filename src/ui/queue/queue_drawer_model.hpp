#pragma once

#include "app/vantor_view.hpp"
#include "ui/queue/queue_rows.hpp"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// "1:02:03" or "4:05" of the queue's known lengths; empty when none is known.
std::string queue_total_text(const std::vector<QueueItem>& items);

/// What the queue drawer shows and does: its two tabs over the queue and the history, the row
/// actions, drops, and the rows' menus. Every action names its entry by index and track id and
/// finds it again when it runs, since the queue may have changed since it was drawn.
/// Main thread only.
class QueueDrawerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    Q_PROPERTY(vantor::ui::QueueRows* queue_rows READ queue_rows NOTIFY view_changed)
    Q_PROPERTY(vantor::ui::QueueRows* history_rows READ history_rows NOTIFY view_changed)
    /// 0 the queue, 1 the history; kept while the drawer is closed.
    Q_PROPERTY(int tab READ tab WRITE set_tab NOTIFY tab_changed)
    Q_PROPERTY(QString total_text READ total_text NOTIFY queue_changed)
    Q_PROPERTY(bool playing READ playing NOTIFY playing_changed)
    /// 50 px in the spacious density, 44 otherwise.
    Q_PROPERTY(int row_height READ row_height NOTIFY row_height_changed)

  public:
    explicit QueueDrawerModel(QObject* parent = nullptr);
    ~QueueDrawerModel() override;

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QueueRows* queue_rows() const { return queue_rows_.get(); }
    QueueRows* history_rows() const { return history_rows_.get(); }
    int tab() const { return tab_; }
    void set_tab(int tab);
    QString total_text() const;
    bool playing() const;
    int row_height() const;

    Q_INVOKABLE void play(int row, const QString& track_id);
    Q_INVOKABLE void remove(int row, const QString& track_id);
    /// A queue row dropped on another.
    Q_INVOKABLE void drop_row(int from_row, const QString& from_id, int onto_row, const QString& onto_id);
    /// With `preview` the track is heard without touching the queue; else it alone is the queue.
    Q_INVOKABLE void play_history(int row, bool preview);
    Q_INVOKABLE void clear_queue();
    /// The dialog of a new playlist of the queue's tracks, in queue order, named "Queue".
    Q_INVOKABLE void save_queue();
    Q_INVOKABLE void clear_history();
    /// An album or a track of the library dropped on the drawer: appended to the queue.
    Q_INVOKABLE void drop_library_item(const QString& album_id, const QString& track_id);
    Q_INVOKABLE void open_artist(bool history, int row, int link);

    /// Takes a copy of the row for its menu, and what the menu shows: `title`, `album` (whether
    /// there is one) and `artists`.
    Q_INVOKABLE QVariantMap open_menu(bool history, int row);
    /// One entry of the menu, on the copy: "play", "top", "queue", "similar", "edit", "album",
    /// "artist" (with its index), "remove".
    Q_INVOKABLE void menu_action(const QString& action, int value = 0);

  signals:
    void view_changed();
    void tab_changed();
    void queue_changed();
    void playing_changed();
    void row_height_changed();

  private:
    struct MenuCopy {
        bool history = false;
        int row = 0;
        QueueItem item;
        std::vector<NavTarget> artist_targets;
    };
    const QueueItem* item_at(bool history, int row) const;

    QPointer<VantorView> view_;
    std::unique_ptr<QueueRows> queue_rows_;
    std::unique_ptr<QueueRows> history_rows_;
    int tab_ = 0;
    std::optional<MenuCopy> menu_;
};

}  // namespace vantor::ui
