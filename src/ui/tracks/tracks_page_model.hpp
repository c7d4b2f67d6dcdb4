#pragma once

#include "ui/tracks/column_fit.hpp"
#include "ui/tracks/track_rows.hpp"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The Tracks page: every track of the library, or the favourites, filtered by the page's words
/// and in the page's order. The order is made again only when one of its inputs changes: the
/// order itself, the mode, the filter text, the library shown, or a star or rating that the order
/// depends on. Main thread only.
class TracksPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)
    Q_PROPERTY(vantor::ui::TrackRows* rows READ rows NOTIFY view_changed)
    Q_PROPERTY(QString filter READ filter WRITE set_filter NOTIFY filter_changed)
    Q_PROPERTY(bool favourites READ favourites WRITE set_favourites NOTIFY order_changed)
    /// A `TrackSortKey`.
    Q_PROPERTY(int sort READ sort NOTIFY order_changed)
    Q_PROPERTY(bool descending READ descending NOTIFY order_changed)
    /// The column whose header marks the order, or -1.
    Q_PROPERTY(int sorted_column READ sorted_column NOTIFY order_changed)
    Q_PROPERTY(QString summary READ summary NOTIFY rows_changed)
    /// Each visible column: `column`, `fixed` and `value` (px when fixed, else a share).
    Q_PROPERTY(QVariantList sizes READ sizes NOTIFY sizes_changed)
    /// When nothing shows: why, as an icon, a title and a line.
    Q_PROPERTY(int empty_icon READ empty_icon NOTIFY rows_changed)
    Q_PROPERTY(QString empty_title READ empty_title NOTIFY rows_changed)
    Q_PROPERTY(QString empty_text READ empty_text NOTIFY rows_changed)

  public:
    explicit TracksPageModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    TrackRows* rows() const { return rows_.get(); }
    QString filter() const { return filter_; }
    void set_filter(const QString& filter);
    bool favourites() const { return tracks_view_.favourites_only; }
    void set_favourites(bool favourites);
    int sort() const { return static_cast<int>(tracks_view_.sort); }
    bool descending() const { return tracks_view_.descending; }
    int sorted_column() const;
    QString summary() const { return summary_; }
    QVariantList sizes() const { return sizes_; }
    int empty_icon() const;
    QString empty_title() const;
    QString empty_text() const;

    const TracksView& tracks_view() const { return tracks_view_; }
    /// The order of the page's history entry, such as one that Back brings back.
    void show(const TracksView& view);

    /// Plays the rows from `row`, at most 500 of them.
    Q_INVOKABLE void play_from_row(int row);
    /// Plays 500 rows picked at random, with the queue's shuffle on.
    Q_INVOKABLE void shuffle();
    /// A header click on a `TrackColumn`.
    Q_INVOKABLE void sort_by_column(int column);
    /// "Most played", "Last played", "Top rated": a `TrackSortKey`.
    Q_INVOKABLE void sort_by_button(int key);
    /// A new random order each time.
    Q_INVOKABLE void random_order();
    /// The favourites' "Tracks" tab: newest favourites first.
    Q_INVOKABLE void show_favourite_tracks();
    /// The favourites' "Albums" tab: the favourite albums' browse page.
    Q_INVOKABLE void show_favourite_albums();

  signals:
    void view_changed();
    void filter_changed();
    void order_changed();
    void rows_changed();
    void sizes_changed();
    /// The page's order changed in place, for its history entry.
    void tracks_view_changed();
    /// A link of a row or a tab asks for another page.
    void navigate_requested(const vantor::NavTarget& target);

  private:
    /// A sync under way, or the cached tracks not yet read: no track yet proves nothing.
    bool tracks_on_their_way() const;
    /// What the sorted rows depend on; the filter only picks among them.
    struct OrderKey {
        TracksView view;
        const LoadedLibrary* library = nullptr;
        std::uint64_t revision = 0;
        friend bool operator==(const OrderKey&, const OrderKey&) = default;
    };
    struct Key {
        OrderKey order;
        QString filter;
        friend bool operator==(const Key&, const Key&) = default;
    };

    void rebuild();
    /// Shows the order of the current history entry when it is a Tracks page.
    void follow_history();
    void refit();
    void resize_columns();
    void change_order(const TracksView& view);

    VantorView* view_ = nullptr;
    std::unique_ptr<TrackRows> rows_;
    TracksView tracks_view_ = TracksView::all_tracks();
    QString filter_;
    std::optional<Key> built_;
    std::optional<OrderKey> sorted_for_;
    std::vector<TrackPos> sorted_;
    /// The filter texts of the snapshot, made at its first filter.
    const LoadedLibrary* texts_for_ = nullptr;
    std::vector<std::string> filter_texts_;
    /// Per track of the snapshot: the texts that the widths are fitted to.
    struct FitTexts {
        CountedText artist;
        CountedText album;
        CountedText label;
        FilledColumns filled = every_column_filled;
    };
    const LoadedLibrary* fit_texts_for_ = nullptr;
    bool fit_catno_ = true;
    std::vector<FitTexts> fit_texts_;
    /// The label cells' texts that `fit_texts_` measure.
    std::vector<std::string> fit_labels_;
    /// Raised by an edit that the order depends on.
    std::uint64_t revision_ = 0;
    std::uint64_t total_secs_ = 0;
    QString summary_;
    AutofitWidths fitted_{};
    /// The columns that some row shown has something in.
    FilledColumns filled_ = every_column_filled;
    QVariantList sizes_;
};

}  // namespace vantor::ui
