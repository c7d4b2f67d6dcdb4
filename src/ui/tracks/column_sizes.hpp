#pragma once

#include "app/column_prefs.hpp"
#include "library/album.hpp"
#include "library/track.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How wide each column of a track table is: the width the user dragged, else one fitted to the
// rows' texts, else the column's default. Title takes what is left.

namespace vantor::ui {

/// One cell size shared by a table's header and its rows: a width in px when fixed, else a share
/// of the free width.
struct ColumnSize {
    TrackColumn column = TrackColumn::Title;
    bool fixed = false;
    float value = 1;
    friend bool operator==(const ColumnSize&, const ColumnSize&) = default;
};

/// Fitted widths by column code; Title and Actions have none.
using AutofitWidths = std::array<std::optional<float>, track_column_count>;

/// The width of the row's buttons, which the table places by itself.
inline constexpr float actions_width = 96;

/// The visible columns in layout order, with the buttons placed just before a closing run of Star
/// and Time columns.
std::vector<ColumnSize> track_column_sizes(const ColumnSet<TrackColumn>& layout, const AutofitWidths& fitted);

/// Which columns show something in some row of a table, one bit by column code.
using FilledColumns = std::uint32_t;
static_assert(track_column_count <= 32);

inline constexpr FilledColumns every_column_filled = ~FilledColumns{0};

/// The columns that a track's row shows something in, in a list that carries play history: `album`
/// is the track's album when the library has it, `label` what its label cell says. The title, the
/// rating stars, the favourite star and the buttons always show.
FilledColumns filled_columns(const Track& track, const Album* album, std::string_view label);

/// A text with its length in characters, counted once per library.
struct CountedText {
    std::string_view text;
    std::size_t chars = 0;

    CountedText() = default;
    explicit CountedText(std::string_view text);
};

/// The texts worth measuring: the non-empty ones, and of 25 or more only the 24 longest by
/// characters, since shaping is what costs.
std::vector<std::string_view> texts_to_measure(std::span<const CountedText> texts);

/// Width in px of one line of text in a family at a size.
using MeasureText = std::function<float(std::string_view family, std::string_view text, float size_px)>;

/// The width of the widest of `texts_to_measure` of `texts`; 0 when there is none.
float widest_text_width(const MeasureText& measure, std::string_view family,
                        std::span<const CountedText> texts, float size_px);

/// The families the fitting measures with.
struct FitFonts {
    std::string display;
    std::string text;
    std::string mono;
};

/// The widths that fit the rows' artist credits, album names and first labels, capped, and never
/// narrower than the column's header; the number columns take their default or their header.
AutofitWidths autofit_track_columns(const MeasureText& measure, const FitFonts& fonts,
                                    std::span<const CountedText> artists, std::span<const CountedText> albums,
                                    std::span<const CountedText> labels);

/// The fitted widths of the list a table showed last, kept while neither the list nor the texts of
/// its rows change: shaping text costs, a hash of the texts in row order does not. An empty label
/// stands for a row without one.
class FittedColumns {
  public:
    /// Fits `artists`, `albums` and `labels` (one of each per row) unless they are those of the
    /// last fit of the same `list`. Returns whether it fitted.
    bool fit(std::string_view list, const MeasureText& measure, const FitFonts& fonts,
             std::span<const CountedText> artists, std::span<const CountedText> albums,
             std::span<const CountedText> labels);
    /// Empty before the first fit.
    const AutofitWidths& widths() const { return widths_; }

  private:
    std::optional<std::pair<std::string, std::uint64_t>> fitted_for_;
    AutofitWidths widths_{};
};

}  // namespace vantor::ui
