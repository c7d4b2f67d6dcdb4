#pragma once

#include "app/column_prefs.hpp"
#include "app/library_store.hpp"
#include "library/query/browse.hpp"
#include "ui/tracks/column_sizes.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The lines of the album table: what each shows and how wide its columns are. Pure.

namespace vantor::ui {

/// One line of the album table. Every kind is one row tall, so the list never measures a line.
struct TableLine {
    enum class Kind : std::uint8_t { GroupHeader, Album, ExpandedHeader, DiscHeading, Track, Status };
    Kind kind = Kind::Album;
    /// GroupHeader: the section of the result.
    std::size_t section = 0;
    /// Album, ExpandedHeader, DiscHeading and Track: the album's position in the library.
    AlbumIndex album = 0;
    /// DiscHeading: the disc, a missing one counted as 1.
    std::uint32_t disc = 0;
    /// Track: its index in the album's loaded tracks.
    std::size_t track = 0;
    /// Status: "Loading tracks…", "No tracks found" or why they could not be had.
    std::string text;

    friend bool operator==(const TableLine&, const TableLine&) = default;
};

/// A heading per section when `grouped`, a line per album, and under the album at `expanded` its
/// header line, then its tracks (a heading before each disc when there are several) or one status
/// line. `fallback` is why tracks cannot load while nothing is known of them (not signed in).
std::vector<TableLine> table_lines(const std::vector<BrowseSection>& sections, bool grouped,
                                   std::optional<AlbumIndex> expanded, const AlbumTracks& tracks,
                                   const std::optional<std::string>& fallback);

/// Widths fitted to the result's texts, by `AlbumColumn`; none for Title.
using AlbumFitWidths = std::array<std::optional<float>, album_column_count>;

/// The label cell of an album: its first label, with "+2" for two more.
std::string album_label_cell(const Album& album);

/// Texts of the result that the fitting measures, one list per measured column; the catalogue
/// numbers only while they show. Views into `library` and into the label cells it keeps itself.
struct AlbumFitTexts {
    AlbumFitTexts(const Library& library, const std::vector<BrowseSection>& sections, bool show_catno);
    AlbumFitTexts(const AlbumFitTexts&) = delete;
    AlbumFitTexts& operator=(const AlbumFitTexts&) = delete;

    std::vector<std::string> label_cells;
    /// The names of the credits whose cell reads otherwise than their text.
    std::vector<std::string> artist_cells;
    /// The release types as the cells name them.
    std::vector<std::string> type_cells;
    std::vector<CountedText> catalogue_numbers;
    std::vector<CountedText> artists;
    std::vector<CountedText> labels;
    std::vector<CountedText> types;
    std::vector<CountedText> genres;
};

/// Each column as wide as its widest text (or its default), within the column's cap and never
/// narrower than its header.
AlbumFitWidths autofit_album_columns(const MeasureText& measure, const FitFonts& fonts,
                                     const AlbumFitTexts& texts);

/// What each column's content needs of its fitted width: a column with nothing to show needs only
/// its header, so that it gives its room first where the window is narrow.
AlbumFitWidths album_column_holds(const MeasureText& measure, const FitFonts& fonts,
                                  const AlbumFitTexts& texts);

struct AlbumColumnSize {
    AlbumColumn column = AlbumColumn::Title;
    bool fixed = true;
    float value = 0;
    friend bool operator==(const AlbumColumnSize&, const AlbumColumnSize&) = default;
};

/// The visible columns in layout order: Title shares the free width, every other column has its
/// dragged width, else its fitted one, else its default.
std::vector<AlbumColumnSize> album_column_sizes(const ColumnSet<AlbumColumn>& layout,
                                                const AlbumFitWidths& fitted);

/// The column whose header shows the page's order, if any.
std::optional<AlbumColumn> sorted_album_column(BrowseSortKey::Kind sort);

/// "12 tracks · 45:10", or only the count without a usable length.
std::string album_summary_text(const Album& album);

}  // namespace vantor::ui
