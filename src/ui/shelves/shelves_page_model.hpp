#pragma once

#include "app/vantor_view.hpp"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "library/library_load.hpp"
#endif

#include <memory>
#include <optional>

namespace vantor::ui {

/// "1 release", "{} releases", then the year range and the top names, joined by " · ".
std::string shelf_summary(const ShelfEntry& entry);

/// Where a row of the shelves of `kind` (2 artists, 3 labels, 4 genres, 5 decades) leads: the
/// browse page of that shelf, or none for a decade key that is no year.
std::optional<NavTarget> shelf_target(int kind, const ShelfEntry& entry);

/// One shelves page: the entries of one kind that pass the filter, in the kind's order. The rows
/// are made again only when the kind, the order, its seed, the filter or the shelves change; the
/// order and the filter live in the navigator, so they outlast the page. Main thread only.
class ShelvesPageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)
    /// The section kind shown, 2 to 5. The filter box empties when it differs from the kind shown last.
    Q_PROPERTY(int kind READ kind WRITE set_kind NOTIFY kind_changed)
    Q_PROPERTY(QString filter READ filter WRITE set_filter NOTIFY order_changed)
    /// A `ShelfOrder`.
    Q_PROPERTY(int order READ order NOTIFY order_changed)
    Q_PROPERTY(int count READ count NOTIFY rows_changed)
    /// "12 labels".
    Q_PROPERTY(QString count_text READ count_text NOTIFY rows_changed)
    Q_PROPERTY(QString empty_title READ empty_title NOTIFY rows_changed)
    Q_PROPERTY(QString empty_text READ empty_text NOTIFY rows_changed)
    Q_PROPERTY(QString current_album READ current_album NOTIFY current_album_changed)

  public:
    enum Role { Name = Qt::UserRole + 1, Summary, Covers };

    explicit ShelvesPageModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    int kind() const { return kind_; }
    void set_kind(int kind);
    QString filter() const;
    void set_filter(const QString& filter);
    int order() const;
    int count() const { return static_cast<int>(rows_.size()); }
    QString count_text() const;
    QString empty_title() const;
    QString empty_text() const;
    QString current_album() const { return current_album_; }

    /// The positions into the kind's shelf list, in display order.
    std::span<const std::size_t> rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// An ORDER button; Shuffle deals a new order each time.
    Q_INVOKABLE void choose_order(int order);
    Q_INVOKABLE void open_row(int row);
    /// A cover tile: its album's page, or with `play` the album from its first track.
    Q_INVOKABLE void open_cover(int row, int tile, bool play);
    /// What the row's menu offers, copied when it opens: `pin` (the pin item's caption) and
    /// `offline` (whether it offers to keep the label); empty for rows without a menu.
    Q_INVOKABLE QVariantMap open_menu(int row);
    /// The pin item of the menu opened last.
    Q_INVOKABLE void toggle_menu_pin();
    /// Keeps the menu's label on this machine, or releases it.
    Q_INVOKABLE void toggle_menu_keep();

  signals:
    void view_changed();
    void kind_changed();
    void order_changed();
    void rows_changed();
    void current_album_changed();

  private:
    struct Key {
        int kind = 0;
        vantor::ShelfOrder order = vantor::ShelfOrder::Name;
        std::uint64_t seed = 0;
        QString filter;
        const ShelfSet* shelves = nullptr;
        friend bool operator==(const Key&, const Key&) = default;
    };

    std::span<const ShelfEntry> entries() const;
    std::span<const ShelfEntry> entries_of(const LoadedLibrary& library) const;
    const ShelfEntry* entry_at(int row) const;
    void rebuild();
    void follow_current();

    VantorView* view_ = nullptr;
    /// None (0) until the page says which.
    int kind_ = 0;
    /// The library the rows were made from; it holds the shelves the cache key names.
    std::shared_ptr<const LoadedLibrary> library_ = std::make_shared<const LoadedLibrary>();
    std::optional<Key> built_;
    std::vector<std::size_t> rows_;
    QString current_album_;
    /// The pin the menu opened last offers: kind and id.
    std::optional<std::pair<int, QString>> menu_pin_;
    /// The label of the open menu: its fold key and name.
    std::optional<std::pair<QString, QString>> menu_label_;
};

}  // namespace vantor::ui
