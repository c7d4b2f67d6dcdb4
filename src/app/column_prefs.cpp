/*
 * Holds the built-in column layouts and labels, repairs layouts read from the file, and applies
 * single edits to them. Text becomes a layout through `columns_from_text`, which normalizes both
 * tables, so the edits can find a column by its first match and need not look for duplicates.
 * Edits change the given set in place and write nothing; saving is a separate call. One set of
 * templates serves both tables, with the column enum as the parameter.
 */
#include "app/column_prefs.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {

namespace {

// This and the tables below are indexed by the enum's number, so their entries must keep the
// enum's order.
constexpr std::array<std::string_view, track_column_count> track_headers{
    "TITLE", "ARTIST", "ALBUM", "LABEL", "DATE", "BPM", "PLAYS", "LAST PLAYED", "RATING", "", "TIME", ""};
constexpr std::array<std::string_view, track_column_count> track_picker_labels{
    "Title", "Artist",      "Album",  "Label",     "Date", "BPM",
    "Plays", "Last played", "Rating", "Favourite", "Time", ""};
constexpr std::array<float, track_column_count> track_widths{0,  160, 180, 140, 78, 44,
                                                             52, 104, 84,  24,  46, 96};

constexpr std::array<std::string_view, album_column_count> album_headers{
    "CAT NO", "ARTIST", "TITLE", "LABEL", "DATE", "TYPE", "GENRE", "PLAYS", "LAST PLAYED", "RATING"};
constexpr std::array<std::string_view, album_column_count> album_picker_labels{
    "Cat no", "Artist", "Title", "Label", "Date", "Type", "Genre", "Plays", "Last played", "Rating"};
constexpr std::array<float, album_column_count> album_widths{104, 164, 0, 156, 84, 68, 108, 52, 104, 84};

// Differs from the enum's order in placing Star after Time. Actions is left out, so neither the
// defaults nor the repair ever adds it.
constexpr std::array built_in_track_order{TrackColumn::Title, TrackColumn::Artist,     TrackColumn::Album,
                                          TrackColumn::Label, TrackColumn::Year,       TrackColumn::Bpm,
                                          TrackColumn::Plays, TrackColumn::LastPlayed, TrackColumn::Rating,
                                          TrackColumn::Time,  TrackColumn::Star};

template <class Id>
constexpr std::size_t code(Id id) {
    return static_cast<std::size_t>(id);
}

/// Play counts, play times and ratings are there for those who ask for them.
template <class Id>
bool visible_by_default(Id id) {
    // Any enum used with these templates must have these three names, and Title as well.
    return id != Id::Plays && id != Id::LastPlayed && id != Id::Rating;
}

template <class Id>
std::vector<Id> built_in_order() {
    if constexpr (std::is_same_v<Id, TrackColumn>) {
        return {built_in_track_order.begin(), built_in_track_order.end()};
    } else {
        // The album table's built-in order is simply that of its enum.
        std::vector<Id> order;
        for (std::size_t i = 0; i < album_column_count; ++i) order.push_back(static_cast<Id>(i));
        return order;
    }
}

template <class Id>
ColumnSet<Id> built_in_set() {
    ColumnSet<Id> set;
    for (const Id id : built_in_order<Id>()) set.cols.push_back({id, visible_by_default(id), std::nullopt});
    return set;
}

template <class Id>
std::optional<float> usable_width(float width) {
    // NaN, infinities, zero and negative widths give none. The finite check has to precede the
    // clamp, which would pass NaN through. Of the rest, 10 becomes 24 and 1000 becomes 800.
    if (!std::isfinite(width) || width <= 0) return std::nullopt;
    return std::clamp(width, min_column_width, max_column_width);
}

template <class Id>
void normalize(ColumnSet<Id>& set) {
    // Indexed by column number, so 16 slots cover the 12 track and 10 album columns; an enum with
    // more than 16 needs a larger array.
    std::array<bool, 16> seen{};
    std::vector<ColState<Id>> kept;
    for (const ColState<Id>& col : set.cols) {
        if constexpr (std::is_same_v<Id, TrackColumn>) {
            if (col.id == TrackColumn::Actions) continue;
        }
        // Marks the column and tells whether it was marked before, so the first entry wins. A
        // track layout of Time, Title, Time keeps Time and Title, and the loop below then appends
        // the other nine.
        if (std::exchange(seen[code(col.id)], true)) continue;
        kept.push_back(col);
    }
    // Missing columns go to the end in built-in order, not to their built-in places, so the order
    // of the kept ones is untouched.
    for (const Id id : built_in_order<Id>()) {
        if (!seen[code(id)]) kept.push_back({id, visible_by_default(id), std::nullopt});
    }
    for (ColState<Id>& col : kept) {
        // Runs after the missing columns are added, so it holds for Title wherever it came from.
        // For other columns an unusable stored width turns into none rather than into the minimum.
        if (col.id == Id::Title) {
            col.visible = true;
            col.width.reset();
        } else if (col.width) {
            col.width = usable_width<Id>(*col.width);
        }
    }
    set.cols = std::move(kept);
}

template <class Id>
ColState<Id>* find(ColumnSet<Id>& set, Id id) {
    const auto at = std::ranges::find(set.cols, id, &ColState<Id>::id);
    // Points into the vector, so it holds only until columns are added, removed or moved.
    return at == set.cols.end() ? nullptr : &*at;
}

}  // namespace

std::string_view header_label(TrackColumn column) {
    // `at` throws for a number beyond the table instead of reading past it.
    return track_headers.at(code(column));
}
std::string_view header_label(AlbumColumn column) {
    return album_headers.at(code(column));
}
std::string_view picker_label(TrackColumn column) {
    return track_picker_labels.at(code(column));
}
std::string_view picker_label(AlbumColumn column) {
    return album_picker_labels.at(code(column));
}
float default_column_width(TrackColumn column) {
    return track_widths.at(code(column));
}
float album_default_column_width(AlbumColumn column) {
    return album_widths.at(code(column));
}

ColumnPrefs ColumnPrefs::defaults() {
    return {built_in_set<TrackColumn>(), built_in_set<AlbumColumn>()};
}

Path columns_path() {
    return support_folder() / "columns.json";
}

void normalize_column_set(ColumnSet<TrackColumn>& set) {
    normalize(set);
}
void normalize_column_set(ColumnSet<AlbumColumn>& set) {
    normalize(set);
}

ColumnPrefs columns_from_text(std::string_view text) {
    // A table that the file leaves out reads as empty, which the repair fills with the built-in layout.
    auto parsed = json::parse<ColumnPrefs>(text);
    if (!parsed) return ColumnPrefs::defaults();
    normalize_column_set(parsed->tracks);
    normalize_column_set(parsed->albums);
    return *std::move(parsed);
}

std::string columns_text(const ColumnPrefs& prefs) {
    return json::to_text(prefs);
}

ColumnPrefs load_columns(const Path& path) {
    const auto bytes = read_file(path);
    return bytes ? columns_from_text(*bytes) : ColumnPrefs::defaults();
}

void save_columns(const Path& path, const ColumnPrefs& prefs) {
    // A failed save is only logged, so the caller carries on with the layout in memory.
    if (const auto saved = save_file(path, columns_text(prefs)); !saved) {
        log_error("couldn't save {}: {}", path_text(path), saved.error());
    }
}

template <class Id>
void move_column(ColumnSet<Id>& set, Id moving, Id target) {
    auto& cols = set.cols;
    const auto from = std::ranges::find(cols, moving, &ColState<Id>::id);
    const auto onto = std::ranges::find(cols, target, &ColState<Id>::id);
    if (from == cols.end() || onto == cols.end() || from == onto) return;
    // Index and copy are taken before the erase, which invalidates both iterators. In A B C D,
    // moving A onto C keeps index 2: the erase leaves B C D and the insert gives B C A D. Moving D
    // onto B keeps index 1 and gives A D B C. The index is at most the shortened length, so the
    // insert stays in bounds.
    const auto to_index = onto - cols.begin();
    const ColState<Id> moved = *from;
    cols.erase(from);
    cols.insert(cols.begin() + to_index, moved);
}

template <class Id>
void set_column_width(ColumnSet<Id>& set, Id column, float width) {
    if (ColState<Id>* col = find(set, column)) col->width = usable_width<Id>(width);
}

template <class Id>
void clear_column_width(ColumnSet<Id>& set, Id column) {
    if (ColState<Id>* col = find(set, column)) col->width.reset();
}

template <class Id>
void toggle_column_visible(ColumnSet<Id>& set, Id column) {
    // Since Title cannot be hidden, a table never loses its last visible column through this.
    if (column == Id::Title) return;
    if (ColState<Id>* col = find(set, column)) col->visible = !col->visible;
}

// The template bodies are in this source file, so other files can link only against the kinds
// instantiated here. Another column enum needs its own lines.
template void move_column(ColumnSet<TrackColumn>&, TrackColumn, TrackColumn);
template void move_column(ColumnSet<AlbumColumn>&, AlbumColumn, AlbumColumn);
template void set_column_width(ColumnSet<TrackColumn>&, TrackColumn, float);
template void set_column_width(ColumnSet<AlbumColumn>&, AlbumColumn, float);
template void clear_column_width(ColumnSet<TrackColumn>&, TrackColumn);
template void clear_column_width(ColumnSet<AlbumColumn>&, AlbumColumn);
template void toggle_column_visible(ColumnSet<TrackColumn>&, TrackColumn);
template void toggle_column_visible(ColumnSet<AlbumColumn>&, AlbumColumn);

}  // namespace vantor
