#pragma once

#include "app/vantor_view.hpp"
#include "ui/palette/palette_entries.hpp"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The palette's rows for the text in its input, the highlighted row and what running a row does.
/// While the palette is open the rows are built again whenever the text, the library or the
/// preferences change, so the row that Enter runs is always the one on screen; a closed palette
/// holds none. A highlighted or hovered theme row shows its scheme
/// live; closing the palette by any way ends that. Main thread only.
class CommandPaletteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    Q_PROPERTY(QString query READ query WRITE set_query NOTIFY query_changed)
    /// The highlighted row, held within the rows there are.
    Q_PROPERTY(int selected READ selected NOTIFY selected_changed)
    Q_PROPERTY(int count READ count NOTIFY rows_changed)
    /// Whether the scheme on screen is a dark one: the card's shadow follows it.
    Q_PROPERTY(bool dark READ dark NOTIFY dark_changed)
    /// The keys of the palette, in this system's words.
    Q_PROPERTY(QString footer_hint READ footer_hint CONSTANT)

  public:
    enum Role {
        Kind = Qt::UserRole + 1,
        Title,
        Description,
        Hint,
        CoverPath,
        HasArt,
        Swatch,
    };

    explicit CommandPaletteModel(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QString query() const { return query_; }
    /// A new text: the highlight goes back to the first row.
    void set_query(const QString& query);
    int selected() const;
    int count() const { return static_cast<int>(entries_.size()); }
    bool dark() const;
    QString footer_hint() const;
    const std::vector<PaletteEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The palette opened: empty text, first row.
    Q_INVOKABLE void reset();
    /// One of the palette's keys (`Action` PaletteUp … PaletteNext).
    Q_INVOKABLE void key(int action);
    /// Closes the palette, then runs the row: with `play` an album plays, with `next` an album is
    /// queued next and a track previewed; otherwise the row's own action.
    Q_INVOKABLE void run(int row, bool play, bool next);
    /// The pointer over a row (-1: over none): its scheme shows, or the highlighted row's again.
    Q_INVOKABLE void hover(int row);

  signals:
    void view_changed();
    void query_changed();
    void selected_changed();
    void rows_changed();
    void dark_changed();

  private:
    void rebuild();
    void release_rows();
    void move(int delta);
    void refresh_preview();
    void preview_row(std::optional<std::size_t> row);
    void run_action(const PaletteEntry& entry, const LoadedLibrary& library);

    QPointer<VantorView> view_;
    QString query_;
    std::size_t selected_ = 0;
    std::vector<PaletteEntry> entries_;
    /// The snapshot the rows were built from, whose track positions they hold.
    std::shared_ptr<const LoadedLibrary> library_;
};

}  // namespace vantor::ui
