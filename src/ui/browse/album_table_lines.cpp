/*
 * Turns a browse result into the flat lines of the album table and works out how wide its columns
 * are. `table_lines` sets the order of the lines and puts the expanded album's tracks, or a
 * status, beneath it. For the widths, `AlbumFitTexts` gathers the cell texts, `fit_album_columns`
 * measures them, and `album_column_sizes` joins the result with the widths held in the layout.
 * Caps and fitted widths are arrays indexed by the numeric value of `AlbumColumn`, so their
 * entries must keep that enum's order.
 */
#include "ui/browse/album_table_lines.hpp"

#include "ui/kit/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantor::ui {

namespace {

std::uint32_t disc_of(const Track& track) {
    // A track without a disc number shares a heading with those on disc 1: numbers none, 1 and 2
    // make two discs, not three.
    return track.discNumber.value_or(1);
}

/// The column's widest text may take at most this much; 0 for a column that is not measured.
constexpr std::array<float, album_column_count> fit_caps{180, 280, 0, 240, 0, 160, 200, 0, 0, 0};

}  // namespace

std::vector<TableLine> table_lines(const std::vector<BrowseSection>& sections, bool grouped,
                                   std::optional<AlbumIndex> expanded, const AlbumTracks& tracks,
                                   const std::optional<std::string>& fallback) {
    std::vector<TableLine> rows;
    // Appends the lines below the expanded album's own line. Loaded tracks come first in the
    // choice, then a recorded failure, and last the case where neither is known.
    const auto expanded_lines = [&](AlbumIndex album) {
        rows.push_back({.kind = TableLine::Kind::ExpandedHeader, .album = album});
        if (const auto* loaded = tracks.loaded()) {
            if (loaded->empty()) {
                rows.push_back({.kind = TableLine::Kind::Status, .album = album, .text = "No tracks found"});
                return;
            }
            // Looks for two neighbouring tracks on different discs, so an album that lies wholly
            // on disc 2 gets no heading.
            const bool several_discs =
                std::ranges::adjacent_find(*loaded, std::ranges::not_equal_to{}, disc_of) != loaded->end();
            for (std::size_t t = 0; t < loaded->size(); ++t) {
                const std::uint32_t disc = disc_of((*loaded)[t]);
                // `t == 0` is tested first so that `t - 1` is not taken at the start. A heading
                // follows each change of disc: discs 1, 1, 2, 2 put headings before tracks 0 and
                // 2, while 1, 2, 1 would repeat the heading of disc 1. The tracks are not sorted
                // here.
                if (several_discs && (t == 0 || disc != disc_of((*loaded)[t - 1])))
                    rows.push_back({.kind = TableLine::Kind::DiscHeading, .album = album, .disc = disc});
                rows.push_back({.kind = TableLine::Kind::Track, .album = album, .track = t});
            }
        } else if (const auto* failed = std::get_if<AlbumTracks::Failed>(&tracks.value)) {
            rows.push_back({.kind = TableLine::Kind::Status,
                            .album = album,
                            .text = fmt::format("Couldn't load tracks: {}", failed->error)});
        } else {
            // `fallback` is used only here, so a recorded failure shows its own error and loaded
            // tracks are listed whatever `fallback` says.
            rows.push_back({.kind = TableLine::Kind::Status,
                            .album = album,
                            .text = fallback ? fmt::format("Couldn't load tracks: {}", *fallback)
                                             : std::string("Loading tracks…")});
        }
    };
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (grouped) rows.push_back({.kind = TableLine::Kind::GroupHeader, .section = s});
        for (const AlbumIndex album : sections[s].albums) {
            rows.push_back({.kind = TableLine::Kind::Album, .album = album});
            // Tested at every listing, so an album that stands in two sections shows its lines
            // under both.
            if (expanded && album == *expanded) expanded_lines(album);
        }
    }
    return rows;
}

std::string album_label_cell(const Album& album) {
    if (album.labels.empty()) return {};
    if (album.labels.size() == 1) return album.labels.front();
    return fmt::format("{} +{}", album.labels.front(), album.labels.size() - 1);
}

AlbumFitTexts::AlbumFitTexts(const Library& library, const std::vector<BrowseSection>& sections,
                             bool show_catno) {
    // Counts listings, not distinct albums, because the loop below visits an album once per
    // section and can add one cell to each store every time. A smaller count could let a store
    // reallocate and move its strings away from the views taken of them.
    std::size_t count = 0;
    for (const BrowseSection& section : sections) count += section.albums.size();
    // Reserved whole, so that the views into the cells stay where they point.
    label_cells.reserve(count);
    artist_cells.reserve(count);
    type_cells.reserve(count);
    for (const BrowseSection& section : sections) {
        for (const AlbumIndex position : section.albums) {
            const Album& album = library.albums[position];
            if (show_catno && album.catalog_num) catalogue_numbers.emplace_back(*album.catalog_num);
            // The cell shows the credit's names, which may read longer than the credit's text.
            const std::vector<ArtistRef> refs = library.album_artist_refs(album);
            // The album's own text is used when it has no refs, or a single one of the same name.
            // Otherwise the names are joined: a text "A & B" with refs A and B is measured as "A,
            // B".
            if (refs.size() <= 1 && (refs.empty() || refs.front().name == album.artist)) {
                artists.emplace_back(album.artist);
            } else {
                std::string& names = artist_cells.emplace_back();
                for (const ArtistRef& ref : refs) {
                    if (!names.empty()) names += ", ";
                    names += ref.name;
                }
                // Added only after the last name, since appending can move the characters of the
                // string that the view points to.
                artists.emplace_back(names);
            }
            // A single label is viewed in the library itself; only a cell with a count needs a
            // string of its own. An album without labels adds nothing to measure.
            if (album.labels.size() == 1) {
                labels.emplace_back(album.labels.front());
            } else if (album.labels.size() > 1) {
                labels.emplace_back(label_cells.emplace_back(album_label_cell(album)));
            }
            if (album.release_type)
                types.emplace_back(type_cells.emplace_back(release_type_name(*album.release_type)));
            // Only the first genre is measured, so further genres do not widen the column.
            if (!album.genres.empty()) genres.emplace_back(album.genres.front());
        }
    }
}

namespace {

/// The fitted widths, or with `held` what the content needs: a column with nothing measured then
/// holds only its header, and one that is never measured (dates and counts) all its default.
AlbumFitWidths fit_album_columns(const MeasureText& measure, const FitFonts& fonts,
                                 const AlbumFitTexts& texts, bool held) {
    // Returns 0 for a column that is not measured. A measured column can also come to 0 when it
    // has no texts, which is why `is_measured` is worked out separately below.
    const auto measured = [&](AlbumColumn column) -> float {
        switch (column) {
            case AlbumColumn::CatNo:
                return widest_text_width(measure, fonts.mono, texts.catalogue_numbers, 11.5F);
            case AlbumColumn::Artist: return widest_text_width(measure, fonts.display, texts.artists, 13);
            case AlbumColumn::Label: return widest_text_width(measure, fonts.mono, texts.labels, 11.5F);
            case AlbumColumn::Type: return widest_text_width(measure, fonts.mono, texts.types, 11.5F);
            case AlbumColumn::Genre: return widest_text_width(measure, fonts.mono, texts.genres, 11.5F);
            default: return 0;
        }
    };
    AlbumFitWidths widths{};
    for (std::size_t code = 0; code < album_column_count; ++code) {
        const auto column = static_cast<AlbumColumn>(code);
        // Title keeps its empty entry, as `album_column_sizes` gives it a share of the free width
        // and not a fitted one.
        if (column == AlbumColumn::Title) continue;
        const float header = measure(fonts.mono, header_label(column), 10.5F);
        const float width = measured(column);
        const bool is_measured = column == AlbumColumn::CatNo || column == AlbumColumn::Artist ||
                                 column == AlbumColumn::Label || column == AlbumColumn::Type ||
                                 column == AlbumColumn::Genre;
        // A text width of 100 gives 104. With a width of 0, a measured column gives 0 when `held`
        // is set; every other case takes the column's default.
        float content = width > 0 ? width + 4 : held && is_measured ? 0 : album_default_column_width(column);
        if (fit_caps[code] > 0) content = std::min(content, fit_caps[code]);
        // The header's minimum is applied after the cap, so a cap cannot cut it short. Texts of
        // 200 under a cap of 180 give 204, then 180; a header of 60 asks for 83, so 180 stands. A
        // held column without texts would get 83. Rounding up keeps the width from falling below
        // what was measured.
        widths[code] = std::ceil(std::max(content, header + 23));
    }
    return widths;
}

}  // namespace

AlbumFitWidths autofit_album_columns(const MeasureText& measure, const FitFonts& fonts,
                                     const AlbumFitTexts& texts) {
    // With `held` off, a measured column without texts falls back to its default width and not to
    // its header.
    return fit_album_columns(measure, fonts, texts, false);
}

AlbumFitWidths album_column_holds(const MeasureText& measure, const FitFonts& fonts,
                                  const AlbumFitTexts& texts) {
    return fit_album_columns(measure, fonts, texts, true);
}

std::vector<AlbumColumnSize> album_column_sizes(const ColumnSet<AlbumColumn>& layout,
                                                const AlbumFitWidths& fitted) {
    std::vector<AlbumColumnSize> sizes;
    for (const ColState<AlbumColumn>& col : layout.cols) {
        if (!col.visible) continue;
        if (col.id == AlbumColumn::Title) {
            // The 1 is not in pixels: `fixed` is false, so it stands for a share of the free
            // width.
            sizes.push_back({AlbumColumn::Title, false, 1});
            continue;
        }
        const auto code = static_cast<std::size_t>(col.id);
        // A width in the layout wins as it is, without the cap or the header minimum: 150 there
        // and 120 fitted give 150. The default serves only when both are absent.
        sizes.push_back(
            {col.id, true, col.width.value_or(fitted[code].value_or(album_default_column_width(col.id)))});
    }
    return sizes;
}

std::optional<AlbumColumn> sorted_album_column(BrowseSortKey::Kind sort) {
    using Kind = BrowseSortKey::Kind;
    switch (sort) {
        case Kind::CatNo: return AlbumColumn::CatNo;
        case Kind::Artist: return AlbumColumn::Artist;
        case Kind::Title: return AlbumColumn::Title;
        case Kind::Label: return AlbumColumn::Label;
        // Sorting by year is shown on the Date column, the one case here where the two names
        // differ.
        case Kind::Year: return AlbumColumn::Date;
        case Kind::Type: return AlbumColumn::Type;
        case Kind::Genre: return AlbumColumn::Genre;
        case Kind::Plays: return AlbumColumn::Plays;
        case Kind::LastPlayed: return AlbumColumn::LastPlayed;
        case Kind::Rating: return AlbumColumn::Rating;
        // Sort kinds without a column of their own mark no header.
        default: return std::nullopt;
    }
}

std::string album_summary_text(const Album& album) {
    const double seconds = album.duration_secs;
    // Rejects NaN and infinity as well as zero and negative lengths, leaving only the track count.
    if (std::isfinite(seconds) && seconds > 0) {
        const double rounded = std::round(seconds);
        // Checked after rounding, so 0.4 seconds becomes 0 and is left out, while 0.5 becomes 1
        // and is shown. The upper bound keeps the value within 32 bits, as converting a double
        // that does not fit is undefined behaviour.
        if (rounded >= 1 && rounded < 4e9)
            return fmt::format("{} tracks · {}", album.song_count,
                               format_duration(static_cast<std::uint32_t>(rounded)));
    }
    return fmt::format("{} tracks", album.song_count);
}

}  // namespace vantor::ui
