#include "ui/tracks/column_sizes.hpp"

#include "base/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace vantor::ui {

std::vector<ColumnSize> track_column_sizes(const ColumnSet<TrackColumn>& layout,
                                           const AutofitWidths& fitted) {
    std::vector<ColumnSize> sizes;
    for (const ColState<TrackColumn>& col : layout.cols) {
        if (!col.visible || col.id == TrackColumn::Actions) continue;
        if (col.id == TrackColumn::Title) {
            sizes.push_back({TrackColumn::Title, false, 1});
            continue;
        }
        const auto code = static_cast<std::size_t>(col.id);
        sizes.push_back(
            {col.id, true, col.width.value_or(fitted[code].value_or(default_column_width(col.id)))});
    }
    auto at = sizes.end();
    while (at != sizes.begin() &&
           ((at - 1)->column == TrackColumn::Star || (at - 1)->column == TrackColumn::Time)) {
        --at;
    }
    sizes.insert(at, {TrackColumn::Actions, true, actions_width});
    return sizes;
}

CountedText::CountedText(std::string_view text) : text(text), chars(char_count(text)) {}

std::vector<std::string_view> texts_to_measure(std::span<const CountedText> texts) {
    constexpr std::size_t most = 24;
    std::vector<CountedText> counted;
    for (const CountedText& text : texts) {
        if (!text.text.empty()) counted.push_back(text);
    }
    if (counted.size() > most) {
        std::ranges::nth_element(
            counted, counted.begin() + most - 1,
            [](const CountedText& a, const CountedText& b) { return a.chars > b.chars; });
        counted.resize(most);
    }
    std::vector<std::string_view> kept;
    kept.reserve(counted.size());
    for (const CountedText& text : counted) kept.push_back(text.text);
    return kept;
}

namespace {

/// A header's label in the mono face at the header's size, with its padding and the resize handle.
float header_width(const MeasureText& measure, const FitFonts& fonts, TrackColumn column) {
    const std::string_view label = header_label(column);
    return (label.empty() ? 0.0F : measure(fonts.mono, label, 10.5F)) + 9 + 14;
}

}  // namespace

float widest_text_width(const MeasureText& measure, std::string_view family,
                        std::span<const CountedText> texts, float size_px) {
    float widest = 0;
    for (const std::string_view text : texts_to_measure(texts)) {
        const float width = measure(family, text, size_px);
        if (width > widest) widest = width;
    }
    return widest;
}

AutofitWidths autofit_track_columns(const MeasureText& measure, const FitFonts& fonts,
                                    std::span<const CountedText> artists, std::span<const CountedText> albums,
                                    std::span<const CountedText> labels) {
    struct Content {
        TrackColumn column;
        float measured;
        float cap;
        float fallback;
    };
    AutofitWidths widths{};
    for (const Content& c :
         {Content{TrackColumn::Artist, widest_text_width(measure, fonts.display, artists, 13), 280, 160},
          Content{TrackColumn::Album, widest_text_width(measure, fonts.text, albums, 13), 300, 180},
          Content{TrackColumn::Label, widest_text_width(measure, fonts.mono, labels, 11.5F), 220, 140}}) {
        const float content = c.measured > 0 ? std::min(c.measured + 4, c.cap) : c.fallback;
        widths[static_cast<std::size_t>(c.column)] =
            std::ceil(std::max(content, header_width(measure, fonts, c.column)));
    }
    for (const TrackColumn column :
         {TrackColumn::Year, TrackColumn::Bpm, TrackColumn::Plays, TrackColumn::LastPlayed,
          TrackColumn::Rating, TrackColumn::Star, TrackColumn::Time}) {
        const float header = header_width(measure, fonts, column);
        widths[static_cast<std::size_t>(column)] = std::ceil(std::max(default_column_width(column), header));
    }
    return widths;
}

}  // namespace vantor::ui
