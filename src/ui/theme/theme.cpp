/*
 * Keeps the current scheme, its resolved colours and the six font families in one object that C++
 * and every QML engine share. apply() replaces them all and then signals once; the other methods
 * are small calculations for sizes, widths and colours that change nothing.
 */
#include "ui/theme/theme.hpp"

#include "ui/theme/font_stacks.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QQmlEngine>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace vantor::ui {
namespace {

// Listing the installed families is not free, and once every stack is resolved nothing reads it.
void resolve_installed_fonts() {
    if (font_stacks_resolved()) return;
    std::vector<std::string> installed;
    for (const QString& family : QFontDatabase::families()) installed.push_back(family.toStdString());
    resolve_font_stacks(installed);
}

QString family(FontStack stack) {
    const std::string_view name = font_family(stack);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

Theme::Theme() {
    // Gives the object complete values before anyone calls apply(). It also reads the font
    // database, so the first use must come after the QGuiApplication exists.
    apply(ColorScheme::PlainDark, std::nullopt, std::nullopt);
}

Theme& Theme::instance() {
    static Theme* theme = new Theme;  // lives as long as the process; engines only borrow it
    return *theme;
}

Theme* Theme::create(QQmlEngine* /*engine*/, QJSEngine* /*script_engine*/) {
    Theme* theme = &instance();
    // Otherwise an engine could delete the shared object on shutdown and leave the others with a
    // dangling pointer.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

void Theme::apply(ColorScheme scheme, std::optional<Rgb> custom_accent,
                  std::optional<AccentPair> cover_accent) {
    // Has to precede the family() calls, which would otherwise return the fallbacks. The slots 0
    // to 5 follow the values of FontStack.
    resolve_installed_fonts();
    scheme_ = scheme;
    colors_ = theme_colors(scheme, custom_accent, cover_accent);
    families_[0] = family(FontStack::Text);
    families_[1] = family(FontStack::Monospace);
    families_[2] = family(FontStack::Display);
    families_[3] = family(FontStack::Serif);
    families_[4] = family(FontStack::Compact);
    families_[5] = family(FontStack::Heading);
    // Comes last, so that a listener reads the new colours and families together.
    emit changed();
}

int Theme::font_px(double size) const {
    // The floor is applied before rounding: 0.4 gives 1 and 13.5 gives 14. NaN and infinity also
    // give 1, as lround has no usable result for them.
    return std::isfinite(size) ? static_cast<int>(std::lround(std::max(size, 1.0))) : 1;
}

double Theme::track_row_height(int density) const {
    constexpr std::array heights{28.0, 33.0, 39.0};
    // An unknown density gets the middle height, 33.
    return density >= 0 && density < static_cast<int>(heights.size())
               ? heights[static_cast<std::size_t>(density)]
               : heights[1];
}

double Theme::cut_text_width(const QString& text, const QFont& font, double room) const {
    const QFontMetricsF metrics(font);
    // Measures the text after cutting, ellipsis included; a text that fits gives its natural
    // width.
    return metrics.horizontalAdvance(metrics.elidedText(text, Qt::ElideRight, room));
}

QColor Theme::alpha(const QColor& colour, double fraction) const {
    QColor faded = colour;
    // Scales the alpha already there instead of replacing it: half of a colour at 0.5 is 0.25.
    faded.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * fraction, 0.0, 1.0)));
    return faded;
}

QColor Theme::colour(Rgb rgb, float alpha) {
    // fromRgb ignores the top byte, which is zero in a packed Rgb, so the alpha is set separately.
    QColor colour = QColor::fromRgb(static_cast<QRgb>(rgb));
    colour.setAlphaF(alpha);
    return colour;
}

}  // namespace vantor::ui
