#pragma once

#include "ui/kit/table_columns.hpp"
#include "ui/tracks/column_sizes.hpp"

#include <QVariantList>

#include <span>
#include <string_view>

// What the fitting of columns needs of the window: its fonts, and the sizes as the table reads them.

namespace vantor::ui {

/// The width of one line in a family at a size, as the window draws it.
float measure_text_px(std::string_view family, std::string_view text, float size_px);

/// The theme's families, for fitting columns to their texts.
FitFonts theme_fit_fonts();

/// The sizes as `TrackTableLayout::sizes` takes them: `column`, `fixed` and `value` each, and
/// `empty` for a fixed column that is not `filled`.
QVariantList track_size_list(std::span<const ColumnSize> sizes, FilledColumns filled = every_column_filled);

/// The same for the columns of a release's track list.
QVariantList track_size_list(std::span<const GridColumn> columns);

}  // namespace vantor::ui
