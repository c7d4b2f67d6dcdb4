/*
 * Joins the column fitting, which works without Qt, to the window: text widths come from Qt's font
 * metrics, the families from the theme, and finished sizes leave as lists of maps. Measuring and
 * family lookup both go through the one theme instance, so they need the application object and
 * the main thread.
 */
#include "ui/tracks/column_fit.hpp"

#include "app/qt_text.hpp"
#include "ui/theme/theme.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QVariantMap>

namespace vantor::ui {

float measure_text_px(std::string_view family, std::string_view text, float size_px) {
    QFont font(qt(family));
    // Fitting asks for sizes such as 11.5, but a pixel size is whole. The theme's own rounding
    // keeps the measured width equal to the drawn one.
    font.setPixelSize(Theme::instance().font_px(size_px));
    return static_cast<float>(QFontMetricsF(font).horizontalAdvance(qt(text)));
}

FitFonts theme_fit_fonts() {
    const Theme& theme = Theme::instance();
    return {theme.display_family().toStdString(), theme.text_family().toStdString(),
            theme.mono_family().toStdString()};
}

QVariantList track_size_list(std::span<const ColumnSize> sizes, FilledColumns filled) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(sizes.size()));
    for (const ColumnSize& size : sizes) {
        QVariantMap entry{{QStringLiteral("column"), static_cast<int>(size.column)},
                          {QStringLiteral("fixed"), size.fixed},
                          {QStringLiteral("value"), size.value}};
        // The key is added only when true, so a reader must take a missing `empty` as filled. A
        // column with code 3 tests bit 8.
        if (size.fixed && (filled & (FilledColumns{1} << static_cast<unsigned>(size.column))) == 0)
            entry.insert(QStringLiteral("empty"), true);
        list.push_back(entry);
    }
    return list;
}

QVariantList track_size_list(std::span<const GridColumn> columns) {
    std::vector<ColumnSize> sizes;
    sizes.reserve(columns.size());
    for (const GridColumn& column : columns) {
        sizes.push_back(
            {column.column, column.sizing.kind == ColumnSizing::Kind::Pixels, column.sizing.value});
    }
    return track_size_list(sizes);
}

}  // namespace vantor::ui
