/*
 * Settles how wide each track table column is. `FittedColumns` keeps the widths that
 * `autofit_track_columns` measures through a callback, and `track_column_sizes` merges them with
 * the user's own widths into the list that header and rows share. `filled_columns` answers a
 * separate question, which cells of a track have something to show. Texts travel as views
 * throughout, so the strings behind them must live until the call returns.
 */
#include "ui/tracks/column_sizes.hpp"

#include "base/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace vantor::ui {

std::vector<ColumnSize> track_column_sizes(const ColumnSet<TrackColumn>& layout,
                                           const AutofitWidths& fitted) {
    std::vector<ColumnSize> sizes;
    for (const ColState<TrackColumn>& col : layout.cols) {
        // The layout's own entry for the buttons is dropped, even a visible one, because they are
        // inserted once below at a place the layout does not choose.
        if (!col.visible || col.id == TrackColumn::Actions) continue;
        if (col.id == TrackColumn::Title) {
            sizes.push_back({TrackColumn::Title, false, 1});
            continue;
        }
        const auto code = static_cast<std::size_t>(col.id);
        // The user's width wins over the fitted one, and that over the default: with 150 dragged
        // and 212 fitted, the column gets 150.
        sizes.push_back(
            {col.id, true, col.width.value_or(fitted[code].value_or(default_column_width(col.id)))});
    }
    // Steps back over the closing Star and Time columns only. Title, Star, Album, Time puts the
    // buttons between Album and Time, and the earlier Star stays where it is. With no other
    // columns the buttons come first.
    auto at = sizes.end();
    while (at != sizes.begin() &&
           ((at - 1)->column == TrackColumn::Star || (at - 1)->column == TrackColumn::Time)) {
        --at;
    }
    sizes.insert(at, {TrackColumn::Actions, true, actions_width});
    return sizes;
}

FilledColumns filled_columns(const Track& track, const Album* album, std::string_view label) {
    using enum TrackColumn;
    const auto bit = [](TrackColumn column) { return FilledColumns{1} << static_cast<unsigned>(column); };
    FilledColumns filled = bit(Title) | bit(Rating) | bit(Star) | bit(Actions);
    const auto add = [&](TrackColumn column, bool shows) {
        if (shows) filled |= bit(column);
    };
    add(Artist, !track.artist.empty());
    add(Album, track.album && !track.album->empty());
    add(Label, !label.empty());
    add(Year, album != nullptr && album->display_date().has_value());
    // A missing tempo and a tempo of 0 both count as nothing to show, the same test that
    // `row_cells` makes. A duration of 0 below does count, since only its absence empties the
    // cell.
    add(Bpm, track.bpm.value_or(0) != 0);
    add(Plays, track.playCount != 0);
    add(LastPlayed, track.lastPlayed > 0);
    add(Time, track.duration.has_value());
    return filled;
}

CountedText::CountedText(std::string_view text) : text(text), chars(char_count(text)) {}

std::vector<std::string_view> texts_to_measure(std::span<const CountedText> texts) {
    constexpr std::size_t most = 24;
    std::vector<CountedText> counted;
    for (const CountedText& text : texts) {
        if (!text.text.empty()) counted.push_back(text);
    }
    if (counted.size() > most) {
        // Partitions instead of sorting: the 24 longest end up in the first 24 places, in no set
        // order, which is enough for finding a maximum. The position is valid because more than 24
        // texts are present here.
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
    // A column without a label is not measured and keeps only the 23 px of padding and handle.
    return (label.empty() ? 0.0F : measure(fonts.mono, label, 10.5F)) + 9 + 14;
}

}  // namespace

float widest_text_width(const MeasureText& measure, std::string_view family,
                        std::span<const CountedText> texts, float size_px) {
    // Starting from 0 lets the caller tell "nothing to measure" from a real width, and
    // `autofit_track_columns` then uses its fallback.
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
        // An Artist text of 200.5 px gives 204.5, rounded up to 205; one of 400 px stops at the
        // cap of 280; no texts at all give 160. The header is compared after the cap, so a wide
        // header can still push the column past it.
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
    // Title and Actions stay unset: `track_column_sizes` gives the first a share of the free width
    // and the second its constant width.
    return widths;
}

namespace {

/// FNV-1a over 64 bits: stable within a run, which is all the cache asks of it.
struct TextHash {
    std::uint64_t value = 0xcbf29ce484222325U;

    void byte(unsigned char c) {
        value ^= c;
        value *= 0x100000001b3U;
    }
    /// The text, then 0xff, which no UTF-8 text holds, so texts never run into each other.
    void text(std::string_view text) {
        for (const char c : text) byte(static_cast<unsigned char>(c));
        byte(0xff);
    }
};

}  // namespace

bool FittedColumns::fit(std::string_view list, const MeasureText& measure, const FitFonts& fonts,
                        std::span<const CountedText> artists, std::span<const CountedText> albums,
                        std::span<const CountedText> labels) {
    TextHash hash;
    // The three lists are walked together to the longest one's end, and a shorter list counts as
    // empty texts from there on.
    const std::size_t rows = std::max({artists.size(), albums.size(), labels.size()});
    for (std::size_t row = 0; row < rows; ++row) {
        hash.text(row < artists.size() ? artists[row].text : std::string_view());
        hash.text(row < albums.size() ? albums[row].text : std::string_view());
        const std::string_view label = row < labels.size() ? labels[row].text : std::string_view();
        // One byte tells whether a label follows, so a row without a label still leaves its mark
        // in the hash.
        hash.byte(label.empty() ? 0 : 1);
        if (!label.empty()) hash.text(label);
    }
    if (fitted_for_ && fitted_for_->first == list && fitted_for_->second == hash.value) return false;
    // The list's name is copied and the texts are kept only as a hash, so nothing here points into
    // the caller's strings after the call. Just the last fit is remembered: going back to an
    // earlier list measures again.
    fitted_for_.emplace(std::string(list), hash.value);
    widths_ = autofit_track_columns(measure, fonts, artists, albums, labels);
    return true;
}

}  // namespace vantor::ui
