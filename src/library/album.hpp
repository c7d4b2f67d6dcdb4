#pragma once

#include "base/flat_map.hpp"
#include "library/track.hpp"

#include <cmath>

namespace vantor {

/// Equal lists of labels or genres of many albums share one copy.
template <>
struct SharingHash<std::vector<std::string>> {
    std::size_t operator()(const std::vector<std::string>& texts) const {
        std::size_t hash = texts.size();
        for (const std::string& text : texts) hash = (hash * 1'000'003) ^ std::hash<std::string>{}(text);
        return hash;
    }
};

/// While it lives, the albums made on its thread share the lists of labels and genres that they
/// repeat, and keep their own texts side by side. Open one around the reading of a whole library's
/// albums.
struct AlbumSharing {
    SharingScope<std::vector<std::string>> lists;
    TextRoom own_texts;
};

/// One album of the library, as `library.json` stores it. The texts that an album may lack take the
/// room of a pointer each, and so do its numbers that may be missing take only their own.
struct Album {
    std::string id;
    std::string name;
    /// The album artist credit as one text; it may name several artists.
    std::string artist;
    /// May be empty.
    CompactText artist_id;
    /// The album artists one by one; empty when the server gave none.
    std::vector<ArtistRef> artists;
    /// Other credited artists (track artists, remixers) that are not album artists.
    std::vector<ArtistRef> collaborators;
    /// Albums read together share equal lists of labels, and of genres.
    SharedList<std::string> labels;
    PackedText catalog_num;
    PackedText release_type;
    SharedList<std::string> genres;
    std::optional<std::uint16_t> year;
    PackedText date;
    /// The server's RFC 3339 text.
    CompactText created_at;
    /// `created_at` in Unix seconds; 0 when absent or unreadable.
    std::int64_t added = 0;
    std::uint32_t song_count = 0;
    float duration_secs = 0;
    bool starred = false;
    std::uint32_t play_count = 0;
    /// Unix seconds; 0 for never.
    std::int64_t last_played = 0;
    /// 1 to 5 stars, 0 for none.
    std::uint8_t rating = 0;
    CompactOptional<float> rg_album_gain;
    CompactOptional<float> rg_album_peak;
    /// Most albums have none.
    FlatMap<std::uint32_t, std::string> disc_titles;
    std::optional<std::uint32_t> library_id;
    PackedText library_name;

    /// The album artists as the album lists them, the credit unsplit: `artists`, else one reference
    /// of `artist_id` and the trimmed credit, else none.
    std::vector<ArtistRef> listed_artist_refs() const;

    /// "DISC 2 · LIVE IN BERLIN", or "DISC 3" for a disc without a title.
    std::string disc_heading(std::uint32_t disc) const;

    /// The date as shown: the trimmed `date`, else the year, else nothing.
    std::optional<std::string> display_date() const;

    friend bool operator==(const Album&, const Album&) = default;
};

/// A release date; month and day are 0 where it does not say. Ordered by year, month, day.
struct AlbumDate {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;

    friend auto operator<=>(const AlbumDate&, const AlbumDate&) = default;
};

/// The release date of an album: from its `date` text when that starts with a year, else its
/// `year` alone, else nothing.
std::optional<AlbumDate> album_year(const Album& album);

/// The year an album is shown with, the year of `album_year`: what spans of years count, so that
/// no release shows outside the span of a page that lists it.
std::optional<std::uint16_t> shown_year(const Album& album);

namespace json {

/// A float that is always written as a number: 0.0 in place of what is not finite, which would
/// otherwise be written as a null that the reader refuses.
struct FiniteFloat {
    static void read(Value value, float& out) { Codec<float>::read(value, out); }
    static void write(Writer& writer, float value) { writer.number(std::isfinite(value) ? value : 0.0F); }
};

}  // namespace json

constexpr auto json_fields(json::Tag<Album>) {
    using json::defaulted;
    using json::required;
    return json::fields(
        "Album", required("id", &Album::id), required("name", &Album::name),
        required("artist", &Album::artist), required("artist_id", &Album::artist_id),
        defaulted("artists", &Album::artists).needed_in_array(),
        defaulted("collaborators", &Album::collaborators).needed_in_array(),
        required("labels", &Album::labels), defaulted("catalog_num", &Album::catalog_num).needed_in_array(),
        defaulted("release_type", &Album::release_type).needed_in_array(), required("genres", &Album::genres),
        defaulted("year", &Album::year).needed_in_array(), defaulted("date", &Album::date).needed_in_array(),
        required("created_at", &Album::created_at), defaulted("added", &Album::added).needed_in_array(),
        required("song_count", &Album::song_count),
        required("duration_secs", &Album::duration_secs).with<json::FiniteFloat>(),
        required("starred", &Album::starred), defaulted("play_count", &Album::play_count),
        defaulted("last_played", &Album::last_played), defaulted("rating", &Album::rating),
        defaulted("rg_album_gain", &Album::rg_album_gain), defaulted("rg_album_peak", &Album::rg_album_peak),
        defaulted("disc_titles", &Album::disc_titles).omit_empty(),
        defaulted("library_id", &Album::library_id).omit_empty(),
        defaulted("library_name", &Album::library_name).omit_empty());
}

}  // namespace vantor
