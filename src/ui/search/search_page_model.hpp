#pragma once

#include "app/vantor_view.hpp"
#include "ui/search/result_rows.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vantor::ui {

/// The search page: what the query of the current Search entry finds, as term chips, quick
/// filters and four capped groups. The query is evaluated again when it, the library, the saved
/// searches, a favourite or the albums' length changes. Main thread only.
class SearchPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)
    Q_PROPERTY(vantor::ui::TrackRows* rows READ rows NOTIFY view_changed)
    Q_PROPERTY(QString query READ query NOTIFY results_changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY results_changed)
    /// Each quick filter: `caption` and `active`.
    Q_PROPERTY(vantor::ui::ResultRows* quick_filters READ quick_filters CONSTANT)
    Q_PROPERTY(bool saved READ saved NOTIFY results_changed)
    /// Each label or artist found: `text`.
    Q_PROPERTY(vantor::ui::ResultRows* labels READ labels CONSTANT)
    Q_PROPERTY(vantor::ui::ResultRows* artists READ artists CONSTANT)
    /// The albums shown: `album_id`, `name`, `artists` (the names of their links), `label`, `date`
    /// and `cover`, the path of its cover's file, empty until the file is at hand.
    Q_PROPERTY(vantor::ui::ResultRows* albums READ albums CONSTANT)
    Q_PROPERTY(int album_count READ album_count NOTIFY results_changed)
    Q_PROPERTY(QString labels_header READ labels_header NOTIFY results_changed)
    Q_PROPERTY(QString artists_header READ artists_header NOTIFY results_changed)
    Q_PROPERTY(QString albums_header READ albums_header NOTIFY results_changed)
    Q_PROPERTY(QString tracks_header READ tracks_header NOTIFY results_changed)
    /// "Show all 11" or "Show fewer"; empty with ten albums or fewer.
    Q_PROPERTY(QString more_caption READ more_caption NOTIFY results_changed)
    Q_PROPERTY(QString tracks_empty READ tracks_empty NOTIFY results_changed)
    Q_PROPERTY(QVariantList sizes READ sizes NOTIFY results_changed)
    /// Whether the last evaluation found anything other than the one before it.
    Q_PROPERTY(bool replaced READ replaced NOTIFY results_changed)

  public:
    static constexpr std::uint32_t search_cover_size = 300;

    explicit SearchPageModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    TrackRows* rows() const { return rows_.get(); }
    QString query() const { return query_; }
    QStringList chips() const { return chips_; }
    ResultRows* quick_filters() const { return quick_filters_.get(); }
    bool saved() const { return saved_; }
    ResultRows* labels() const { return labels_.get(); }
    ResultRows* artists() const { return artists_.get(); }
    ResultRows* albums() const { return albums_.get(); }
    int album_count() const { return static_cast<int>(found_albums_.size()); }
    QString labels_header() const { return labels_header_; }
    QString artists_header() const { return artists_header_; }
    QString albums_header() const { return albums_header_; }
    QString tracks_header() const { return tracks_header_; }
    QString more_caption() const { return more_caption_; }
    QString tracks_empty() const { return tracks_empty_; }
    QVariantList sizes() const { return sizes_; }
    bool replaced() const { return replaced_; }

    Q_INVOKABLE void toggle_quick_filter(int index);
    Q_INVOKABLE void save_search();
    Q_INVOKABLE void toggle_show_all();
    Q_INVOKABLE void open_label(int index);
    Q_INVOKABLE void open_artist(int index);
    Q_INVOKABLE void open_album(int index);
    /// One name of an album row's artist credit.
    Q_INVOKABLE void open_album_artist(int album, int artist);

  signals:
    void view_changed();
    void results_changed();

  private:
    void evaluate();
    /// A cover came: the rows that show it have its file.
    void cover_ready(const QString& cover_id, int size);
    void play_from(std::size_t row);

    VantorView* view_ = nullptr;
    std::unique_ptr<TrackRows> rows_;
    std::shared_ptr<const LoadedLibrary> library_;
    QString query_;
    QStringList chips_;
    // Kept for the page's life, so that the page's items for them outlive each query.
    std::unique_ptr<ResultRows> quick_filters_;
    bool saved_ = false;
    std::vector<NavTarget> label_targets_;
    std::vector<NavTarget> artist_targets_;
    std::vector<std::string> found_albums_;
    /// Per album shown, where each name of its credit leads.
    std::vector<std::vector<NavTarget>> album_artist_targets_;
    std::unique_ptr<ResultRows> labels_;
    std::unique_ptr<ResultRows> artists_;
    std::unique_ptr<ResultRows> albums_;
    QString labels_header_;
    QString artists_header_;
    QString albums_header_;
    QString tracks_header_;
    QString more_caption_;
    QString tracks_empty_;
    QVariantList sizes_;
    bool replaced_ = false;
};

}  // namespace vantor::ui
