/*
 * Works out how many names of a credit fit in a given room, leaving space for a " +N" text that
 * counts the rest. The setters store an input and refit when `assign` returns true; a refit
 * measures that text in the current font, stores the result and emits `changed`.
 */
#include "ui/kit/credit_line.hpp"

#include "base/assign.hpp"

#include <QFontMetricsF>

#include <algorithm>
#include <vector>

namespace vantor::ui {

CreditFit fit_credit_line(std::span<const double> natural_px, double separator_px,
                          const std::function<double(int more)>& more_px, double room_px) {
    const auto n = static_cast<int>(natural_px.size());
    // The width of the first `k` names with their separators.
    const auto names_px = [&](int k) {
        double used = 0;
        for (int i = 0; i < k; ++i)
            used += (i > 0 ? separator_px : 0) + natural_px[static_cast<std::size_t>(i)];
        return used;
    };
    if (n <= 1 || names_px(n) <= room_px) return {n, room_px};
    // The largest count that fits wins. With names of 100, 80 and 60, separators of 10, a 20 px
    // count and a room of 215, all three need 260, but two need 190 + 20.
    for (int k = n - 1; k >= 1; --k) {
        if (names_px(k) + more_px(n - k) <= room_px) return {k, room_px};
    }
    // Not even one name fits whole, so the first gets what the count leaves: 70 of a room of 90.
    return {1, std::max(0.0, room_px - more_px(n - 1))};
}

QString more_names_text(int more) {
    return QStringLiteral(" +") + QString::number(more);
}

void CreditLine::set_count(int count) {
    if (assign(count_, count)) refit();
}

void CreditLine::set_widths(const QVariantList& widths) {
    if (assign(widths_, widths)) refit();
}

void CreditLine::set_separator(double separator) {
    if (assign(separator_, separator)) refit();
}

void CreditLine::set_font(const QFont& font) {
    if (assign(font_, font)) refit();
}

void CreditLine::set_room(double room) {
    if (assign(room_, room)) refit();
}

void CreditLine::refit() {
    // A negative count becomes no names, and a name without a width yet counts as 0 px.
    std::vector<double> natural(static_cast<std::size_t>(std::max(count_, 0)), 0.0);
    for (std::size_t i = 0; i < natural.size() && i < static_cast<std::size_t>(widths_.size()); ++i)
        natural[i] = widths_[static_cast<qsizetype>(i)].toDouble();
    const QFontMetricsF metrics(font_);
    const auto more_px = [&](int more) {
        return more > 0 ? metrics.horizontalAdvance(more_names_text(more)) : 0.0;
    };
    fit_ = fit_credit_line(natural, separator_, more_px, room_);
    emit changed();
}

}  // namespace vantor::ui
