/*
 * Works out what an album shows from its stored fields: artist references, disc headings and
 * dates. In both date paths the `date` text goes before the `year` number, but `display_date`
 * keeps that text as written while `album_year` needs its first part to be a number. So a date of
 * "n.d." with year 1999 is shown as "n.d." but counts as 1999.
 */
#include "library/album.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"

namespace vantor {

std::vector<ArtistRef> Album::listed_artist_refs() const {
    if (!artists.empty()) return artists;
    const std::string_view credit = trim(artist);
    if (credit.empty()) return {};
    // The id may be empty here, the name never is.
    return {ArtistRef{std::string(artist_id), std::string(credit)}};
}

std::string Album::disc_heading(std::uint32_t disc) const {
    const auto title = disc_titles.find(disc);
    if (title == disc_titles.end()) return fmt::format("DISC {}", disc);
    return fmt::format("DISC {} \u00b7 {}", disc, to_upper(title->second));
}

std::optional<std::string> Album::display_date() const {
    if (date) {
        if (const std::string_view trimmed = trim(*date); !trimmed.empty()) return std::string(trimmed);
    }
    if (year) return std::to_string(*year);
    return std::nullopt;
}

std::optional<AlbumDate> album_year(const Album& album) {
    if (album.date) {
        const auto parts = split(trim(*album.date), '-');
        const auto year = parse_integer<std::uint16_t>(parts[0]);
        if (year && *year != 0) {
            const auto part = [&](std::size_t at) -> std::uint8_t {
                // A part that is absent or does not parse becomes 0: "1997-05" gives year 1997,
                // month 5, day 0.
                return at < parts.size() ? parse_integer<std::uint8_t>(parts[at]).value_or(0) : 0;
            };
            return AlbumDate{*year, part(1), part(2)};
        }
    }
    if (album.year) return AlbumDate{*album.year};
    return std::nullopt;
}

std::optional<std::uint16_t> shown_year(const Album& album) {
    const auto date = album_year(album);
    return date ? std::optional(date->year) : std::nullopt;
}

}  // namespace vantor
