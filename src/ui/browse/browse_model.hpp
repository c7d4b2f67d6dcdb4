#pragma once

#include "app/vantor_view.hpp"
#include "ui/kit/empty_library.hpp"

#ifndef Q_MOC_RUN
#include "library/query/browse.hpp"
#endif

#include <QAbstractListModel>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantor::ui {

/// One row of the album grid: a group's heading, a run of cards of one group, or the panel of the
/// album opened in place under the run that holds its card.
struct GridRow {
    enum class Kind : std::uint8_t { GroupHeader, Tiles, Expanded };
    Kind kind = Kind::Tiles;
    std::size_t section = 0;
    /// Tiles: positions `start` up to `end` of the section's albums.
    std::size_t start = 0;
    std::size_t end = 0;
    /// Expanded: the album's position in the library.
    AlbumIndex album = 0;

    friend bool operator==(const GridRow&, const GridRow&) = default;
};

/// The rows of the grid for `columns` cards a row; `expanded` is the position of the album opened
/// in place, and gets a panel after every run that holds it.
std::vector<GridRow> grid_rows(const std::vector<BrowseSection>& sections, std::size_t columns, bool grouped,
                               std::optional<AlbumIndex> expanded);

/// A tile of the grid: its row and its place in that row.
struct GridPlace {
    int row = -1;
    int column = 0;

    friend bool operator==(const GridPlace&, const GridPlace&) = default;
};

/// Where the keyboard's tile goes from `from` when the arrows step it `rows` rows and `columns`
/// tiles (each -1, 0 or 1). Only rows of tiles hold it: a step past the end of a row goes on in the
/// next, a step down keeps the column as far as the row allows, and a place off the grid starts at
/// the first tile. Where there is nowhere to go, it stays.
GridPlace grid_key_step(const std::vector<GridRow>& rows, GridPlace from, int row_step, int column_step);

/// Card width and gap of the grid (or the contact sheet) at a density (0 compact to 2 spacious).
struct GridGeometry {
    double card_px = 176;
    double gap_px = 22;
    int columns = 1;
    /// A full row of cards.
    double content_px = 176;
};
GridGeometry grid_geometry(double available_px, bool contact, int density);

/// The meta line of a grid tile: label, catalogue number and date; the label left out on the page
/// of that same label.
struct TileMeta {
    std::string text;
    /// Empty when the line has no label to open.
    std::string label;
};
TileMeta tile_meta(const Album& album, std::string_view scope_label, bool show_catno);

/// A decade facet's key as the first year of its decade: decimal digits in 0 to 65535, with at most
/// one leading "+"; none otherwise.
std::optional<int> parse_year_facet(std::string_view key);

/// What a browse page without releases says: the filters are to blame only where some are set.
EmptyTexts browse_empty_texts(const BrowseState& state, const LibraryStanding& standing);

/// A filter chip's text: "label: Warp", "decade: 1990s", "favourites"; a key that names nothing the
/// library knows shows as itself.
std::string browse_chip_text(const BrowseFilter& filter, const Library* library, const ShelfSet* shelves);

/// The current Browse page as the grid draws it: the query's result, cut into rows for the width,
/// with the toolbar's texts. The query runs only when the page's state, the library or the column
/// count changes. Opening or closing an album in place inserts or removes its panel row and leaves
/// every other row where it was, so the list does not jump; a new result with the same rows (a
/// favourite, new play counts) changes the rows' data in place. Main thread only.
class BrowseModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    /// The width the cards may take, set by the page.
    Q_PROPERTY(double available_width READ available_width WRITE set_available_width NOTIFY geometry_changed)
    Q_PROPERTY(int columns READ columns NOTIFY geometry_changed)
    Q_PROPERTY(double card_width READ card_width NOTIFY geometry_changed)
    Q_PROPERTY(double gap READ gap NOTIFY geometry_changed)
    Q_PROPERTY(double content_width READ content_width NOTIFY geometry_changed)
    Q_PROPERTY(bool contact READ contact NOTIFY state_changed)
    Q_PROPERTY(bool active READ active NOTIFY state_changed)
    Q_PROPERTY(int total READ total NOTIFY state_changed)
    Q_PROPERTY(QString title READ title NOTIFY state_changed)
    Q_PROPERTY(QString count_text READ count_text NOTIFY state_changed)
    /// What an empty page says, and what to do about it.
    Q_PROPERTY(QString empty_title READ empty_title NOTIFY state_changed)
    Q_PROPERTY(QString empty_text READ empty_text NOTIFY state_changed)
    Q_PROPERTY(QString sort_label READ sort_label NOTIFY state_changed)
    Q_PROPERTY(bool descending READ descending NOTIFY state_changed)
    Q_PROPERTY(bool shuffled READ shuffled NOTIFY state_changed)
    Q_PROPERTY(int group READ group NOTIFY state_changed)
    Q_PROPERTY(int view_mode READ view_mode NOTIFY state_changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY state_changed)
    /// Moves of the result that start the list again from the top.
    Q_PROPERTY(quint64 list_generation READ list_generation NOTIFY state_changed)

  public:
    enum Role { Kind = Qt::UserRole + 1, SectionTitle, SectionCount, Cards, AlbumId, NotchX, Notched };

    explicit BrowseModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    double available_width() const { return available_px_; }
    void set_available_width(double width);
    int columns() const { return geometry_.columns; }
    double card_width() const { return geometry_.card_px; }
    double gap() const { return geometry_.gap_px; }
    double content_width() const { return geometry_.content_px; }
    bool contact() const { return state_.view_mode == ViewMode::Contact; }
    bool active() const { return active_; }
    int total() const { return static_cast<int>(total_); }
    QString title() const { return title_; }
    QString count_text() const;
    QString empty_title() const;
    QString empty_text() const;
    QString sort_label() const;
    bool descending() const { return state_.descending; }
    bool shuffled() const { return state_.sort.kind == BrowseSortKey::Kind::Shuffle; }
    int group() const { return static_cast<int>(state_.group); }
    int view_mode() const { return static_cast<int>(state_.view_mode); }
    QStringList chips() const;
    quint64 list_generation() const { return list_generation_; }

    /// The query's result as the table and split layouts show it, in the library it was made from.
    const std::vector<BrowseSection>& sections() const { return sections_; }
    const std::shared_ptr<const LoadedLibrary>& result_library() const { return library_; }
    const BrowseState& state() const { return state_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The sort menu: {key, label, checked} in menu order.
    Q_INVOKABLE QVariantList sort_options() const;
    /// The "+ Filter" menu: its four sections of rows, each {label, kind, key, decade}, then its
    /// flag rows.
    Q_INVOKABLE QVariantMap filter_options() const;
    /// Names the shelves that `filter_options` reads: the same number while they stay the same, so
    /// that a menu made from them is kept, and another once the library brings new ones.
    Q_INVOKABLE quint64 filter_generation();

    /// A click on a card: opens it in place, or its page when it is open already.
    Q_INVOKABLE void click_album(const QString& album_id);
    /// The keyboard's step through the tiles, as `grid_key_step`: {row, column}.
    Q_INVOKABLE QPoint key_step(int row, int column, int row_step, int column_step) const;
    /// The album of a tile; empty off the grid.
    Q_INVOKABLE QString album_at(int row, int column) const;
    /// A card's play button: pauses or resumes the album that plays, else plays this one.
    Q_INVOKABLE void play_album(const QString& album_id);
    /// A tile's label link.
    Q_INVOKABLE void open_label(const QString& label);
    Q_INVOKABLE void open_artist(const QString& album_id, int index);

  signals:
    void view_changed();
    void geometry_changed();
    void state_changed();
    /// The query ran again: new sections, or the same in a new library.
    void result_changed();
    /// An album was opened in place: its panel, in this row, is to be brought into view.
    void reveal_requested(int row);
    /// A right click on a card: the page opens the album's menu at this point of `item`.
    void menu_requested(const QString& album_id, QObject* item, double x, double y);

  private:
    struct Key {
        BrowseSortKey sort;
        bool descending = false;
        std::vector<BrowseFilter> filters;
        BrowseGroup group = BrowseGroup::None;
        ViewMode view_mode = ViewMode::Grid;
        int columns = 0;
        const LoadedLibrary* library = nullptr;
        friend bool operator==(const Key&, const Key&) = default;
    };

    /// Reads the page again; queries only when the key moved.
    void refresh();
    /// The library's album data changed: the result is made again, the list kept where it can be.
    void drop_cache();
    void splice_expanded(std::vector<GridRow> rows);
    void refresh_cards();
    /// The cards that show this album, once its cover came.
    void refresh_cover(const QString& cover_id);
    QVariantList cards_of(const GridRow& row) const;
    std::optional<AlbumIndex> expanded_position() const;

    QPointer<VantorView> view_;
    std::vector<QMetaObject::Connection> connections_;
    double available_px_ = 0;
    GridGeometry geometry_;
    bool active_ = false;
    BrowseState state_;
    std::optional<Key> key_;
    /// The album data changed under the key.
    bool stale_ = false;
    std::shared_ptr<const LoadedLibrary> library_;
    std::vector<BrowseSection> sections_;
    std::vector<GridRow> rows_;
    std::size_t total_ = 0;
    QString title_;
    std::string expanded_;
    std::string current_album_;
    bool playing_ = false;
    quint64 list_generation_ = 0;
    /// The shelves `filter_generation` last named, not kept alive by it.
    std::weak_ptr<const ShelfSet> filter_shelves_;
    quint64 filter_generation_ = 0;
};

}  // namespace vantor::ui
