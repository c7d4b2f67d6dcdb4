#pragma once

#include "ui/album/release_model.hpp"
#include "ui/browse/album_table_lines.hpp"
#include "ui/browse/browse_model.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The Table layout of a Browse page: a line per album of the page's result, a heading per group,
/// and under the album opened in place its header, disc headings and tracks. The tracks are the
/// rows of the one track table, and answer that table's roles; album lines answer the same roles
/// with the album's values and a few of their own. Opening or closing an album, a new rating or a
/// new result of the same query changes only the lines concerned, so the list keeps its place.
/// Main thread only.
class AlbumTableModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::ui::BrowseModel* browse READ browse WRITE set_browse NOTIFY browse_changed)
    /// The tracks of the album opened in place.
    Q_PROPERTY(vantor::ui::TrackRows* track_rows READ track_rows NOTIFY browse_changed)
    /// The visible album columns, as the track table's layout takes them, the picker's cell last.
    Q_PROPERTY(QVariantList sizes READ sizes NOTIFY sizes_changed)
    /// The cells of the open album's track lines.
    Q_PROPERTY(QVariantList track_sizes READ track_sizes NOTIFY sizes_changed)
    /// The width below which the table scrolls sideways rather than squeeze the title away.
    Q_PROPERTY(double min_width READ min_width NOTIFY sizes_changed)
    /// The columns of names that give way to the title before the table scrolls sideways; the
    /// catalogue numbers, dates and counts keep their width.
    Q_PROPERTY(QList<int> yielding READ yielding CONSTANT)
    /// Of the album lines: 30, 36 or 42 px by density.
    Q_PROPERTY(int row_height READ row_height NOTIFY sizes_changed)
    /// The `AlbumColumn` whose header shows the order, or -1.
    Q_PROPERTY(int sorted_column READ sorted_column NOTIFY browse_changed)

  public:
    /// Past the track table's roles, which every line answers too.
    enum Role {
        LineKind = Qt::UserRole + 100,
        AlbumId,
        SectionTitle,
        SectionCount,
        CatNo,
        DateText,
        DateLink,
        TypeText,
        GenreText,
        Cover,
        Expanded,
        LineText,
        HasTracks,
        TrackIndex,
        AlbumPosition,
    };

    /// The cell of the column picker, after the album columns.
    static constexpr int picker_column = static_cast<int>(album_column_count);

    explicit AlbumTableModel(QObject* parent = nullptr);

    BrowseModel* browse() const { return browse_; }
    void set_browse(BrowseModel* browse);
    TrackRows* track_rows() const { return track_rows_; }
    QVariantList sizes() const { return sizes_; }
    QVariantList track_sizes() const { return release_track_sizes(track_artists_); }
    int row_height() const;
    double min_width() const { return min_width_; }
    static QList<int> yielding();

    int sorted_column() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// A click on an album line: opens it in place, or its page when it is open already.
    Q_INVOKABLE void click(int row);
    /// `stars` of 1 to 5 on an album line; the rating shown clears it.
    Q_INVOKABLE void rate(int row, int stars);
    Q_INVOKABLE void open_artist(int row, int index);
    /// A group heading's artist, when the table is grouped by artist.
    Q_INVOKABLE void open_group_artist(int row, int index);
    Q_INVOKABLE void open_label(int row);
    Q_INVOKABLE void open_year(int row);
    Q_INVOKABLE void open_type(int row);
    Q_INVOKABLE void open_genre(int row);
    /// The album actions of the header of the album opened in place.
    Q_INVOKABLE void play(bool shuffle);
    Q_INVOKABLE void play_next();
    Q_INVOKABLE void add_to_queue();
    Q_INVOKABLE void toggle_favourite();
    Q_INVOKABLE void open_page();
    Q_INVOKABLE void close();

  signals:
    void browse_changed();
    void sizes_changed();

  private:
    void set_view(VantorView* view);
    /// Lays the lines out again and changes only those that moved.
    void rebuild();
    void refit();
    void resize_columns();
    void refresh_lines(const QList<int>& roles = {});
    /// The line of this album, once its cover came.
    void refresh_cover(const QString& cover_id);
    const Album* album_at(int row) const;
    std::optional<std::string> expanded_id() const;

    QPointer<BrowseModel> browse_;
    QPointer<VantorView> view_;
    std::vector<QMetaObject::Connection> connections_;
    TrackRows* track_rows_ = nullptr;
    std::shared_ptr<const LoadedLibrary> library_;
    const std::vector<BrowseSection>* sections_ = nullptr;
    std::vector<TableLine> rows_;
    /// The album whose tracks `track_rows_` holds, and how many it holds.
    std::string tracks_of_;
    std::size_t track_count_ = 0;
    bool track_artists_ = false;
    /// Of the table line of each loaded track.
    std::vector<int> track_lines_;
    AlbumFitWidths fitted_{};
    AlbumFitWidths holds_{};
    bool fitted_for_result_ = false;
    QVariantList sizes_;
    double min_width_ = 0;
    std::string current_album_;
};

}  // namespace vantor::ui
