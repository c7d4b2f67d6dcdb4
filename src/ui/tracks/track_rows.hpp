#pragma once

#include "app/vantor_view.hpp"
#include "ui/tracks/track_cells.hpp"

#include <QAbstractListModel>
#include <QHash>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "library/library_load.hpp"
#endif

#include <functional>
#include <memory>

namespace vantor::ui {

/// The rows of one list of tracks: positions in the library snapshot, turned into texts only for
/// the rows in view. Which rows show, how they are numbered and what a click on a row plays come
/// from the page that hosts the list. A changed row is reported alone, so that stars, ratings and
/// the playing row never move the list. Main thread only.
class TrackRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that lists the tracks")
    Q_PROPERTY(int count READ count NOTIFY count_changed)
    /// Rows that carry play counts, play times and ratings.
    Q_PROPERTY(bool history READ history CONSTANT)
    /// Rows numbered "01", "02", …; the header heads that lead with "#" only then.
    Q_PROPERTY(bool numbered READ numbered CONSTANT)
    /// Rows of a playlist the user may edit, which can be removed and moved.
    Q_PROPERTY(bool playlist READ playlist NOTIFY playlist_changed)
    /// A preview plays: its track's row is the current one, in place of the queue's.
    Q_PROPERTY(bool previewing READ previewing NOTIFY previewing_changed)

  public:
    enum Role {
        TrackId = Qt::UserRole + 1,
        Number,
        Title,
        Remixer,
        Artists,
        AlbumName,
        AlbumLink,
        LabelText,
        LabelLink,
        Year,
        YearLink,
        Bpm,
        Plays,
        LastPlayed,
        Time,
        Rating,
        Starred,
        Current,
        Offline,
        /// The disc heading over the row on a release of several discs; else empty.
        Disc,
    };

    struct Host {
        /// "01", "02", … in front of each row; else nothing.
        bool numbered = true;
        bool history = false;
        /// Plays from the row at this position.
        std::function<void(std::size_t row)> activate;
        /// A playlist's rows: its menu removes a row or moves it to the top, and a row dropped on
        /// another moves in front of it. Each names the entry by its row and track id.
        std::function<void(std::size_t row, const std::string& track_id)> remove_entry;
        std::function<void(std::size_t row, const std::string& track_id)> move_to_top;
        std::function<void(std::size_t row, const std::string& track_id, std::size_t onto,
                           const std::string& onto_id)>
            move_onto;
    };

    TrackRows(VantorView& view, Host host, QObject* parent = nullptr);

    /// Shows `rows` of `library`. Rows that stay where they were keep their place on the screen.
    void set_rows(std::shared_ptr<const LoadedLibrary> library, std::vector<TrackPos> rows);
    /// Shows a list of its own, such as a playlist's entries, in its order; `library` gives their
    /// albums and artists.
    void set_entries(std::shared_ptr<const LoadedLibrary> library,
                     std::shared_ptr<const std::vector<Track>> entries);
    /// Shows the tracks of one release as loaded from the server, which the library's own tracks
    /// may not hold: rows carry their track numbers and disc headings, and a click plays the
    /// release from the row.
    void set_release(std::shared_ptr<const LoadedLibrary> library, const Album& album,
                     std::vector<Track> tracks);
    std::span<const TrackPos> rows() const { return rows_; }
    const std::shared_ptr<const LoadedLibrary>& library() const { return library_; }
    /// The queue entries of rows, in the order given.
    std::vector<QueueItem> items(std::span<const TrackPos> rows) const;

    int count() const { return static_cast<int>(rows_.size()); }
    bool history() const { return host_.history; }
    bool numbered() const { return host_.numbered; }
    bool playlist() const { return host_.remove_entry && editable_; }
    /// Whether the playlist shown may be edited now: a read-only one's rows neither move nor go.
    void set_editable(bool editable);
    bool previewing() const { return previewing_; }
    /// A playlist row dropped onto another.
    Q_INVOKABLE void drop_row(int row, int onto);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// What a click on the row does: plays from it.
    Q_INVOKABLE void activate(int row);
    /// A click with Alt held: hears the row without touching the queue.
    Q_INVOKABLE void preview(int row);
    Q_INVOKABLE void toggle_star(int row);
    /// `stars` of 1 to 5; the rating shown clears it.
    Q_INVOKABLE void rate(int row, int stars);
    Q_INVOKABLE void play_next(int row);
    Q_INVOKABLE void add_to_queue(int row);
    Q_INVOKABLE void open_album(int row);
    Q_INVOKABLE void open_label(int row);
    Q_INVOKABLE void open_year(int row);
    Q_INVOKABLE void open_artist(int row, int index);

    /// Takes a copy of the row for its context menu, and what the menu shows: `favourite`,
    /// `album` (whether it has one), `artists`, `label`, `playlists` (their captions).
    Q_INVOKABLE QVariantMap open_menu(int row);
    /// One entry of the menu, on the copy taken when it opened: "play", "play_next", "queue",
    /// "favourite", "rate" (with the rating), "album", "artist" (with its index), "label", "copy".
    Q_INVOKABLE void menu_action(const QString& action, int value = 0);

  signals:
    void count_changed();
    void previewing_changed();
    void playlist_changed();
    /// A link asks for another page.
    void navigate_requested(const vantor::NavTarget& target);

  private:
    /// What a release's rows show beyond their tracks.
    struct Release {
        Album album;
        /// By track: the heading of its disc, on releases of several discs.
        std::vector<QString> discs;
    };

    struct MenuCopy {
        QueueItem item;
        bool favourite = false;
        std::vector<NavTarget> artist_targets;
        std::optional<std::string> label;
        std::size_t row = 0;
    };

    const Track* track_at(int row) const;
    const Track& track_of(TrackPos position) const {
        return entries_ ? (*entries_)[position] : library_->tracks.tracks[position];
    }
    QueueItem item_at(int row) const;
    const RowCells& cells_at(int row) const;
    void changed_rows_of(std::string_view track_id, const QList<int>& roles);
    void follow_current();

    VantorView& view_;
    Host host_;
    std::shared_ptr<const LoadedLibrary> library_ = std::make_shared<const LoadedLibrary>();
    std::vector<TrackPos> rows_;
    /// The list shown in place of the library's tracks, if any.
    std::shared_ptr<const std::vector<Track>> entries_;
    /// Set while the list is one release's tracks.
    std::optional<Release> release_;
    std::string current_id_;
    bool previewing_ = false;
    bool editable_ = true;
    std::optional<MenuCopy> menu_;
    bool show_catno_ = true;
    /// The rows formatted lately; the list asks for a row's roles one after another.
    mutable QHash<int, RowCells> cells_;
};

}  // namespace vantor::ui

Q_DECLARE_METATYPE(vantor::NavTarget)
