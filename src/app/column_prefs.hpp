#pragma once

#include "base/file.hpp"
#include "base/json.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Which columns the track and album tables show, in which order and how wide, and the file that
// keeps those layouts between runs.

namespace vantor {

/// Column ids of the track tables; the numbers and names are those that `columns.json` stores.
enum class TrackColumn : std::uint8_t {
    Title,
    Artist,
    Album,
    Label,
    Year,
    Bpm,
    Plays,
    LastPlayed,
    Rating,
    Star,
    Time,
    /// The row's buttons: the table places it by itself, so a layout never keeps it.
    Actions,
};
inline constexpr std::size_t track_column_count = 12;

constexpr auto json_names(json::Tag<TrackColumn>) {
    return std::array<std::string_view, track_column_count>{"Title",  "Artist", "Album", "Label",
                                                            "Year",   "Bpm",    "Plays", "LastPlayed",
                                                            "Rating", "Star",   "Time",  "Actions"};
}

/// Column ids of the album table.
enum class AlbumColumn : std::uint8_t {
    CatNo,
    Artist,
    Title,
    Label,
    Date,
    Type,
    Genre,
    Plays,
    LastPlayed,
    Rating
};
inline constexpr std::size_t album_column_count = 10;

constexpr auto json_names(json::Tag<AlbumColumn>) {
    return std::array<std::string_view, album_column_count>{
        "CatNo", "Artist", "Title", "Label", "Date", "Type", "Genre", "Plays", "LastPlayed", "Rating"};
}

/// The upper-case text of a track column's header cell; empty for Star and Actions.
std::string_view header_label(TrackColumn column);
std::string_view header_label(AlbumColumn column);
/// The column's name in the picker and on the image of a dragged header.
std::string_view picker_label(TrackColumn column);
std::string_view picker_label(AlbumColumn column);
/// Width in px of a column without one of its own; 0 for the flexible Title.
float default_column_width(TrackColumn column);
/// Where a resize of an album column without a width starts from.
float album_default_column_width(AlbumColumn column);

/// One column of a layout. A hidden column keeps its place and its width.
template <class Id>
struct ColState {
    Id id{};
    bool visible = true;
    /// None: the column is sized by its content or its default; Title is always flexible.
    std::optional<float> width;
    friend bool operator==(const ColState&, const ColState&) = default;
};

/// One table's layout, left to right, hidden columns included.
template <class Id>
struct ColumnSet {
    std::vector<ColState<Id>> cols;
    friend bool operator==(const ColumnSet&, const ColumnSet&) = default;
};

template <class Id>
constexpr auto json_fields(json::Tag<ColState<Id>>) {
    return json::fields("ColState", json::required("id", &ColState<Id>::id),
                        json::required("visible", &ColState<Id>::visible),
                        json::defaulted("width", &ColState<Id>::width));
}

template <class Id>
constexpr auto json_fields(json::Tag<ColumnSet<Id>>) {
    return json::fields("ColumnSet", json::required("cols", &ColumnSet<Id>::cols));
}

/// Both tables' layouts. The track tables of the Tracks and playlist pages share `tracks`.
struct ColumnPrefs {
    ColumnSet<TrackColumn> tracks;
    ColumnSet<AlbumColumn> albums;

    /// The built-in layouts, without widths.
    static ColumnPrefs defaults();
    friend bool operator==(const ColumnPrefs&, const ColumnPrefs&) = default;
};

constexpr auto json_fields(json::Tag<ColumnPrefs>) {
    return json::fields("ColumnPrefs", json::defaulted("tracks", &ColumnPrefs::tracks),
                        json::defaulted("albums", &ColumnPrefs::albums));
}

/// Widths that a user may give a column.
inline constexpr float min_column_width = 24;
inline constexpr float max_column_width = 800;

Path columns_path();

/// The layouts of `text`, repaired: each column once (the first entry wins), the missing ones
/// appended with their built-in visibility, Title visible and flexible, widths within range.
/// Anything wrong with the text gives the built-in layouts for both tables.
ColumnPrefs columns_from_text(std::string_view text);
std::string columns_text(const ColumnPrefs& prefs);

/// Never fails: a missing or broken file gives the built-in layouts, and the file stays as it is
/// until the next change replaces it.
ColumnPrefs load_columns(const Path& path);
/// Reports a failure on standard error only.
void save_columns(const Path& path, const ColumnPrefs& prefs);

/// Each column of its kind exactly once, Title visible without a width, widths within range.
void normalize_column_set(ColumnSet<TrackColumn>& set);
void normalize_column_set(ColumnSet<AlbumColumn>& set);

/// Puts `moving` where `target` is: after it when it came from the left, before it otherwise.
/// Nothing happens when either is missing or both are the same.
template <class Id>
void move_column(ColumnSet<Id>& set, Id moving, Id target);
/// A finite positive width is kept within range; anything else clears the width.
template <class Id>
void set_column_width(ColumnSet<Id>& set, Id column, float width);
template <class Id>
void clear_column_width(ColumnSet<Id>& set, Id column);
/// Title always stays visible.
template <class Id>
void toggle_column_visible(ColumnSet<Id>& set, Id column);

}  // namespace vantor
