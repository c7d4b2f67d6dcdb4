/*
 * Turns the shelves of the loaded library into the rows of one page. `rows_` holds positions into
 * the shelf list of `kind_`, and reading or opening a row goes through `entry_at` to the entry in
 * `library_`. Changes of library, kind, order or filter end in `rebuild`, which compares a key of
 * its inputs with the last one and then swaps the library, reports single rows or resets the
 * model. Order and filter are written to the navigator, and the model reads them back from there
 * when `shelves_changed` arrives. A position in `rows_` has meaning only together with the
 * `library_` it was worked out or checked against.
 */
#include "ui/shelves/shelves_page_model.hpp"

#include "app/qt_text.hpp"
#include "base/text.hpp"
#include "ui/kit/empty_library.hpp"
#include "ui/kit/format.hpp"
#include "ui/kit/order_seed.hpp"
#include "ui/kit/pending_rows.hpp"
#include "ui/offline/offline_texts.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::ui {

namespace {

std::string_view shelf_noun(int kind) {
    switch (kind) {
        case 2: return "artists";
        case 4: return "genres";
        case 5: return "decades";
        default: return "labels";
    }
}

/// Whether the albums at `preview` are the same albums in both libraries, named alike.
bool same_previews(const LoadedLibrary& was, const LoadedLibrary& now, std::span<const AlbumIndex> preview) {
    const auto& before = was.library.albums;
    const auto& after = now.library.albums;
    // A position past the end of either library counts as a difference; an empty preview counts as
    // the same.
    return std::ranges::all_of(preview, [&](std::size_t at) {
        return at < before.size() && at < after.size() && before[at].id == after[at].id &&
               before[at].name == after[at].name;
    });
}

}  // namespace

// Empty parts are left out, so no separator is doubled: one release, no year range and the top
// names A and B read "1 release · A, B".
std::string shelf_summary(const ShelfEntry& entry) {
    std::vector<std::string> parts;
    parts.push_back(entry.release_count == 1 ? std::string("1 release")
                                             : fmt::format("{} releases", entry.release_count));
    if (std::string years = format_year_range(entry.first_year, entry.last_year); !years.empty())
        parts.push_back(std::move(years));
    if (!entry.top_names.empty()) parts.push_back(join(entry.top_names, ", "));
    return join(parts, " · ");
}

std::optional<NavTarget> shelf_target(int kind, const ShelfEntry& entry) {
    using Sort = BrowseSortKey::Kind;
    using Scope = BrowseScope::Kind;
    const auto browse = [](Sort sort, BrowseScope scope, ViewMode mode) {
        return NavTarget{BrowseState{.sort = {sort}, .scope = std::move(scope), .view_mode = mode}};
    };
    switch (kind) {
        case 2: return browse(Sort::Year, BrowseScope::of(Scope::Artist, entry.key), ViewMode::Grid);
        case 3: return browse(Sort::CatNo, BrowseScope::of(Scope::Label, entry.key), ViewMode::Table);
        case 4: return browse(Sort::Artist, BrowseScope::of(Scope::Genre, entry.key), ViewMode::Grid);
        case 5:
            // The key is text and has to parse as a 16-bit number: "1990" leads to the decade of
            // 1990. A key that does not parse gives no target, and `open_row` then does nothing.
            if (const auto year = parse_integer<std::uint16_t>(entry.key))
                return browse(Sort::Year, BrowseScope::decade_of(*year), ViewMode::Grid);
            return std::nullopt;
        default: return std::nullopt;
    }
}

ShelvesPageModel::ShelvesPageModel(QObject* parent) : QAbstractListModel(parent) {}

void ShelvesPageModel::set_view(VantorView* view) {
    // A null view is ignored, so `view_` is not cleared once set. `open_row` and the other row
    // actions rely on that: rows exist only after a rebuild, which needs a view.
    if (view == view_ || !view) return;
    view_ = view;
    connect(&view_->library(), &LibraryStore::library_changed, this, &ShelvesPageModel::rebuild);
    connect(&view_->navigator(), &Navigator::shelves_changed, this, [this] {
        emit order_changed();
        rebuild();
    });
    connect(&view_->playback(), &Playback::queue_changed, this, &ShelvesPageModel::follow_current);
    // What an empty library says follows its sync.
    connect(&view_->sync(), &Sync::signing_in_changed, this, &ShelvesPageModel::rows_changed);
    connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &ShelvesPageModel::rows_changed);
    emit view_changed();
    // The navigator learns the kind before `rebuild` reads the filter and the order from it. While
    // the kind is still 0 this is left to `set_kind`, so the page may set view and kind in either
    // order.
    if (kind_ != 0) view_->navigator().showing_shelves(kind_);
    follow_current();
    rebuild();
}

void ShelvesPageModel::set_kind(int kind) {
    if (kind < 2 || kind > 5 || kind == kind_) return;
    kind_ = kind;
    emit kind_changed();
    if (!view_) return;
    view_->navigator().showing_shelves(kind_);
    emit order_changed();
    rebuild();
}

QString ShelvesPageModel::filter() const {
    return view_ ? view_->navigator().shelf_filter() : QString();
}

void ShelvesPageModel::set_filter(const QString& filter) {
    if (view_) view_->navigator().set_shelf_filter(filter);
}

int ShelvesPageModel::order() const {
    return view_ ? static_cast<int>(view_->navigator().shelf_choice(kind_).order) : 0;
}

void ShelvesPageModel::choose_order(int order) {
    if (!view_ || order < 0 || order > static_cast<int>(vantor::ShelfOrder::Shuffle)) return;
    Navigator::ShelfChoice choice;
    choice.order = static_cast<vantor::ShelfOrder>(order);
    choice.seed = shelf_order_seed(choice.order, view_->clock());
    view_->navigator().set_shelf_choice(kind_, choice);
}

QString ShelvesPageModel::count_text() const {
    // The row of releases without a label is no label.
    const auto all = entries();
    // Thirteen label rows, one of them with an empty key, read "12 labels". A position past the
    // end of the list still counts as named.
    const auto named = std::ranges::count_if(
        rows_, [&](std::size_t at) { return at >= all.size() || !all[at].key.empty(); });
    return qt(fmt::format("{} {}", named, shelf_noun(kind_)));
}

QString ShelvesPageModel::empty_title() const {
    // A filter of blanks counts as none, so the title speaks of the library rather than of a
    // failed match.
    if (trim(filter().toStdString()).empty()) {
        if (auto library = view_ ? empty_library_texts(library_standing(*view_)) : std::nullopt)
            return qt(library->title);
        return qt(fmt::format("No {}", shelf_noun(kind_)));
    }
    return qt(fmt::format("No {} match filter", shelf_noun(kind_)));
}

QString ShelvesPageModel::empty_text() const {
    if (trim(filter().toStdString()).empty()) {
        if (auto library = view_ ? empty_library_texts(library_standing(*view_)) : std::nullopt)
            return qt(library->text);
        return QStringLiteral("No release in the library names one.");
    }
    return QStringLiteral("Clear the shelf filter or try a broader search term.");
}

std::span<const ShelfEntry> ShelvesPageModel::entries() const {
    return entries_of(*library_);
}

// The span points into the library's shelves and is valid only while something keeps them alive. A
// library without shelves gives an empty list.
std::span<const ShelfEntry> ShelvesPageModel::entries_of(const LoadedLibrary& library) const {
    const ShelfSet* shelves = library.shelves.get();
    if (!shelves) return {};
    switch (kind_) {
        case 2: return shelves->artists;
        case 4: return shelves->genres;
        case 5: return shelves->decades;
        default: return shelves->labels;
    }
}

// Null for a row outside `rows_` or a position outside the entries, so callers check one pointer
// instead of two bounds. It points into the shelves of `library_` and must not be kept across a
// rebuild.
const ShelfEntry* ShelvesPageModel::entry_at(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    const auto all = entries();
    const std::size_t at = rows_[static_cast<std::size_t>(row)];
    return at < all.size() ? &all[at] : nullptr;
}

void ShelvesPageModel::rebuild() {
    if (!view_ || kind_ == 0) return;
    const Navigator::ShelfChoice choice = view_->navigator().shelf_choice(kind_);
    const std::shared_ptr<const LoadedLibrary>& library = view_->library().library();
    // The shelves are compared by address. That works because `library_` keeps the set named in
    // `built_` alive, so a new set cannot turn up at the same address.
    Key key{kind_, choice.order, choice.seed, view_->navigator().shelf_filter(), library->shelves.get()};
    if (built_ == key) {
        // A play, a star or a rating keeps the shelves: the rows read as they did, from the new library.
        library_ = library;
        return;
    }
    // Shelves built again from a new library (its tracks arriving, a sync, a star) mostly read as
    // they did: the rows they show keep their delegates, and only what they say is read again.
    const bool same_list = built_ && built_->kind == key.kind && built_->order == key.order &&
                           built_->seed == key.seed && built_->filter == key.filter;
    built_ = std::move(key);
    auto rows = shelf_rows(entries_of(*library), built_->filter.toStdString(), choice.order, choice.seed);
    if (same_list && rows == rows_) {
        // `before` keeps the old library alive through the loop, as `was` is a span into its
        // shelves.
        const std::shared_ptr<const LoadedLibrary> before = std::exchange(library_, library);
        const auto was = entries_of(*before);
        const auto now = entries();
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            const std::size_t at = rows_[row];
            // With rows {4, 0, 2} and only entry 0 changed, just row 1 is reported. Equal entries
            // are not enough: the preview holds positions, and the same position can be another
            // album in the new library.
            const bool same = at < was.size() && at < now.size() && was[at] == now[at] &&
                              same_previews(*before, *library_, now[at].preview);
            if (!same) emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
        }
    } else {
        finish_pending_rows(*this);
        beginResetModel();
        // Both change inside the reset: the new positions index the new library's list, and a read
        // between the two assignments would mix old and new.
        library_ = library;
        rows_ = std::move(rows);
        endResetModel();
    }
    emit rows_changed();
}

void ShelvesPageModel::follow_current() {
    const PlayQueue& queue = view_->playback().queue();
    QString album;
    // An empty queue or an index past its end leaves `album` empty, which clears `current_album_`.
    if (queue.current && *queue.current < queue.items.size())
        album = qt(queue.items[*queue.current].album_id);
    if (album == current_album_) return;
    current_album_ = album;
    emit current_album_changed();
}

int ShelvesPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ShelvesPageModel::data(const QModelIndex& index, int role) const {
    const ShelfEntry* entry = entry_at(index.row());
    if (!entry) return {};
    switch (role) {
        case Name: return qt(entry->name);
        case Summary: return qt(shelf_summary(*entry));
        case Covers: {
            const auto& albums = library_->library.albums;
            QVariantList covers;
            for (const std::size_t at : entry->preview) {
                if (at >= albums.size()) continue;
                covers.push_back(QVariantMap{{QStringLiteral("album_id"), qt(albums[at].id)},
                                             {QStringLiteral("name"), qt(albums[at].name)}});
            }
            return covers;
        }
        default: return {};
    }
}

QHash<int, QByteArray> ShelvesPageModel::roleNames() const {
    return {{Name, "name"}, {Summary, "summary"}, {Covers, "covers"}};
}

void ShelvesPageModel::open_row(int row) {
    const ShelfEntry* entry = entry_at(row);
    if (!entry) return;
    if (auto target = shelf_target(kind_, *entry)) view_->navigator().navigate(std::move(*target));
}

void ShelvesPageModel::open_cover(int row, int tile, bool play) {
    const ShelfEntry* entry = entry_at(row);
    if (!entry || tile < 0 || static_cast<std::size_t>(tile) >= entry->preview.size()) return;
    const auto& albums = library_->library.albums;
    const std::size_t at = entry->preview[static_cast<std::size_t>(tile)];
    if (at >= albums.size()) return;
    // A copy, so the id does not hang on `library_`, which a rebuild can replace.
    const std::string album_id = albums[at].id;
    if (play) {
        view_->playback().play_album(album_id, 0, false);
    } else {
        view_->navigator().open_album(qt(album_id));
    }
}

// Stores the ids the menu refers to, not the row number: rows may be rebuilt while the menu is
// open, and the toggles still act on the entry it was opened for.
QVariantMap ShelvesPageModel::open_menu(int row) {
    menu_pin_.reset();
    const ShelfEntry* entry = entry_at(row);
    // Only artists and labels have a menu. For other kinds the map is empty and no pin is left to
    // toggle, since `menu_pin_` was reset above.
    if (!entry || (kind_ != 2 && kind_ != 3)) return {};
    const int pin_kind = static_cast<int>(kind_ == 3 ? PinKind::Label : PinKind::Artist);
    menu_pin_.emplace(pin_kind, qt(entry->key));
    menu_label_.reset();
    // The group of releases without a label has nothing that could be kept as a label.
    const bool keeps = kind_ == 3 && !entry->key.empty();
    if (keeps) menu_label_.emplace(qt(entry->key), qt(entry->name));
    // The group of releases without a label still gets a pin caption, but `offline` is false and
    // the `keep` caption is the one for a label that is not kept.
    return {
        {QStringLiteral("pin"), view_->pins().menu_label(pin_kind, menu_pin_->second)},
        {QStringLiteral("offline"), keeps},
        {QStringLiteral("keep"), qt(keep_menu_label(keeps && view_->offline().label_kept(qt(entry->key))))}};
}

void ShelvesPageModel::toggle_menu_keep() {
    if (menu_label_) view_->offline().keep_label(menu_label_->first, menu_label_->second);
}

void ShelvesPageModel::toggle_menu_pin() {
    // Does nothing when the menu opened last had no pin to offer.
    if (menu_pin_) view_->pins().toggle_pin(menu_pin_->first, menu_pin_->second);
}

}  // namespace vantor::ui
