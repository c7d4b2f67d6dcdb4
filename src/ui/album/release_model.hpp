#pragma once

#include "app/vantor_view.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantor::ui {

/// One row of a release's track list: a disc heading, or a track at a position of the list.
struct ReleaseRow {
    /// None for a heading.
    std::optional<std::size_t> track;
    /// The heading's text; empty on a track row.
    std::string heading;

    friend bool operator==(const ReleaseRow&, const ReleaseRow&) = default;
};

/// The rows of a release: a heading before the first track and at every change of disc, but only
/// when the discs (a missing one counts as 1) change somewhere at all.
std::vector<ReleaseRow> release_rows(const Album& album, const std::vector<Track>& tracks);

/// Whether the list needs its own artist column: some track is credited other than the release.
bool release_shows_artist(const Album& album, const std::vector<Track>& tracks);

/// The cells of a release's track rows in the one track table: Title, the artists when the list
/// needs them, then the row's buttons, the length and the star.
QVariantList release_track_sizes(bool show_artist);

/// "12 tracks · 54:10" of the album's own counts, "12 tracks" without a length worth a second, and
/// nothing without tracks either.
std::string album_count_text(const Album& album);

/// "07" for track 7, "112" for 112, nothing without a number.
std::string track_number_text(std::optional<std::uint32_t> number);

/// One release as every album view shows it: its facts, the state of its tracks, and the rows of
/// its track list with their disc headings. Rows play the release from their position; their
/// buttons act on the one track. The tracks are asked for when the album is set. Main thread only.
class ReleaseModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    Q_PROPERTY(QString album_id READ album_id WRITE set_album_id NOTIFY album_id_changed)
    /// The album is looked up in the account's whole library, not only the one chosen.
    Q_PROPERTY(bool whole_library READ whole_library WRITE set_whole_library NOTIFY album_id_changed)
    /// 0 loading, 1 tracks, 2 no tracks, 3 failed; -1 when the library has no such album.
    Q_PROPERTY(int state READ state NOTIFY changed)
    /// What shows in place of the tracks: "Loading tracks…", "No tracks found", or why they failed.
    Q_PROPERTY(QString status_text READ status_text NOTIFY changed)
    /// Nothing is known of the tracks, and nothing can fetch them: not signed in, for no known reason.
    Q_PROPERTY(bool waits_for_sign_in READ waits_for_sign_in NOTIFY changed)
    Q_PROPERTY(bool show_artist READ show_artist NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QStringList artist_names READ artist_names NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString catalog_number READ catalog_number NOTIFY changed)
    Q_PROPERTY(QString date READ date NOTIFY changed)
    Q_PROPERTY(bool has_year READ has_year NOTIFY changed)
    Q_PROPERTY(QString duration READ duration NOTIFY changed)
    /// As stored; empty without one.
    Q_PROPERTY(QString release_type READ release_type NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString facts READ facts NOTIFY changed)
    /// The album page's hero: "LP", "RELEASE" without a type, "LP · NOW PLAYING" while the queue is on it.
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
    /// The first eight collaborators; the page names no more.
    Q_PROPERTY(QStringList collaborators READ collaborators NOTIFY changed)
    /// "12 tracks · 54:10" of the album's own counts, "12 tracks" without a length, empty without either.
    Q_PROPERTY(QString count_text READ count_text NOTIFY changed)
    /// "FLAC · 24/96k" of the first loaded track; empty before the tracks are in.
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    /// The queue's current entry is on this album, playing or paused.
    Q_PROPERTY(bool now_playing READ now_playing NOTIFY changed)
    Q_PROPERTY(bool kept READ kept NOTIFY changed)
    Q_PROPERTY(QString keep_label READ keep_label NOTIFY changed)
    Q_PROPERTY(int rating READ rating NOTIFY changed)
    Q_PROPERTY(bool starred READ starred NOTIFY changed)
    Q_PROPERTY(QString cover_path READ cover_path NOTIFY changed)
    /// The loaded tracks as the one track table shows them, and the cells it gives them.
    Q_PROPERTY(vantor::ui::TrackRows* track_rows READ track_rows NOTIFY view_changed)
    Q_PROPERTY(QVariantList sizes READ sizes NOTIFY changed)
    /// The rows of albums under the release: each `title` with its `cards` (`id`, `name`, `artists`,
    /// `date`, `cover`).
    Q_PROPERTY(QVariantList related READ related NOTIFY related_changed)
    /// Only the album page shows related albums; other views leave them unmade.
    Q_PROPERTY(bool with_related READ with_related WRITE set_with_related NOTIFY related_changed)

  public:
    enum Role {
        Heading = Qt::UserRole + 1,
        Position,
        Number,
        Title,
        Artists,
        Time,
        TrackStarred,
        Current,
        TrackId
    };

    explicit ReleaseModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QString album_id() const { return album_id_; }
    void set_album_id(const QString& album_id);
    bool whole_library() const { return whole_library_; }
    void set_whole_library(bool whole);

    int state() const { return state_; }
    QString status_text() const { return status_text_; }
    bool waits_for_sign_in() const {
        return state_ == 0 && view_ && !view_->session().subsonic_client() &&
               !view_->notices().server_status_text();
    }
    bool show_artist() const { return show_artist_; }
    QString name() const;
    QStringList artist_names() const;
    QString label() const;
    QString catalog_number() const;
    QString date() const;
    bool has_year() const { return album_ && shown_year(*album_).has_value(); }
    QString duration() const;
    QString release_type() const;
    QStringList genres() const;
    /// "12 tracks · 54:10" of what is loaded, else of the album's own counts.
    QString facts() const;
    bool starred() const;
    QString caption() const;
    QStringList labels() const;
    QStringList collaborators() const;
    QString count_text() const;
    QString quality() const;
    bool now_playing() const;
    bool kept() const;
    QString keep_label() const;
    int rating() const;
    QString cover_path() const;
    TrackRows* track_rows() const { return track_rows_; }
    QVariantList sizes() const;
    QVariantList related() const { return related_; }
    bool with_related() const { return with_related_; }
    void set_with_related(bool with_related) {
        if (std::exchange(with_related_, with_related) != with_related) refresh_related();
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The release from its track at `position`, or from the top shuffled.
    Q_INVOKABLE void play_from(int position, bool shuffle);
    Q_INVOKABLE void play_next();
    Q_INVOKABLE void add_to_queue();
    Q_INVOKABLE void toggle_favourite();
    Q_INVOKABLE void queue_track_next(int position);
    Q_INVOKABLE void queue_track(int position);
    Q_INVOKABLE void toggle_track_star(int position);
    Q_INVOKABLE void open_artist(int index);
    /// An artist of another album, as a related card names it.
    Q_INVOKABLE void open_album_artist(const QString& album_id, int index);
    /// The label's page sorted by catalogue number, in the table layout; the first label by default.
    Q_INVOKABLE void open_label(int index = 0);
    Q_INVOKABLE void open_collaborator(int index);
    /// Star `stars` of five was clicked: it rates the album, or clears the rating it already shows.
    Q_INVOKABLE void rate(int stars);
    /// Keeps the album offline, or lets it go when it is kept.
    Q_INVOKABLE void toggle_kept();
    /// The decade's page by year, in the grid.
    Q_INVOKABLE void open_decade();
    /// The genre's page, or the release type's, by artist in the grid.
    Q_INVOKABLE void open_genre(int index);
    Q_INVOKABLE void open_release_type();
    /// A try after a failure.
    Q_INVOKABLE void retry();

  signals:
    void view_changed();
    void album_id_changed();
    void changed();
    void related_changed();

  private:
    /// Asks for the tracks unless they are known or under way; `again` first forgets a failure.
    void follow(bool again);
    void reload();
    void refresh_rows();
    void refresh_related();
    std::optional<QueueItem> item_at(int position) const;

    QPointer<VantorView> view_;
    QString album_id_;
    bool whole_library_ = false;
    std::shared_ptr<const LoadedLibrary> library_;
    const Album* album_ = nullptr;
    std::vector<Track> tracks_;
    std::vector<ReleaseRow> rows_;
    std::optional<std::string> current_track_;
    int state_ = -1;
    QString status_text_;
    bool show_artist_ = false;
    std::vector<QMetaObject::Connection> connections_;
    TrackRows* track_rows_ = nullptr;
    QVariantList related_;
    bool with_related_ = false;
    QSet<QString> related_ids_;
};

}  // namespace vantor::ui
