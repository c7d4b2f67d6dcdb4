/*
 * Knows what each tag format calls each field, and how the editor's texts turn into tag values and
 * back. native_key() gives the main name from one table and other_native_keys() the names to fall
 * back on; the accessors for each format look fields up through both. The release type stands
 * outside the table and has its own pair of functions. The rest are pure functions on texts: they
 * split and join lists of values, fit a new date to the precision of an old one, drop repeated
 * dates and pick the date to show.
 */
#include "metadata/tag_keys.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <cassert>

namespace vantor {
namespace {

// One row of the table below. An empty name means that the format has no place for the field, and
// accessors skip it on reading and writing.
struct NativeKeys {
    TagKey key;
    std::string_view id3v2;
    std::string_view xiph;
    std::string_view mp4;
    std::string_view ape;
    std::string_view riff_info;
    std::string_view id3v1;
};

// Every format's name of every field, in one place. The label and the publisher share ID3v2's
// publisher frame. MP4 has no text BPM and Xiph no integer one. ID3v1 names are ours: it has fixed
// slots.
constexpr NativeKeys native_keys[] = {
    {TagKey::Title, "TIT2", "TITLE", "\251nam", "Title", "INAM", "title"},
    {TagKey::Artist, "TPE1", "ARTIST", "\251ART", "Artist", "IART", "artist"},
    {TagKey::Album, "TALB", "ALBUM", "\251alb", "Album", "IPRD", "album"},
    {TagKey::AlbumArtist, "TPE2", "ALBUMARTIST", "aART", "Album Artist", "", ""},
    {TagKey::TrackNumber, "TRCK", "TRACKNUMBER", "trkn", "Track", "IPRT", "track"},
    {TagKey::DiscNumber, "TPOS", "DISCNUMBER", "disk", "Disc", "", ""},
    {TagKey::RecordingDate, "TDRC", "DATE", "\251day", "Year", "ICRD", "year"},
    {TagKey::Year, "", "YEAR", "", "", "", ""},
    {TagKey::ReleaseDate, "TDRL", "RELEASEDATE", "----:com.apple.iTunes:RELEASEDATE", "RELEASEDATE", "", ""},
    {TagKey::OriginalReleaseDate, "TDOR", "ORIGINALDATE", "----:com.apple.iTunes:ORIGINALDATE",
     "ORIGINALDATE", "", ""},
    {TagKey::Label, "TPUB", "LABEL", "----:com.apple.iTunes:LABEL", "Label", "", ""},
    {TagKey::Publisher, "TPUB", "PUBLISHER", "----:com.apple.iTunes:publisher", "Publisher", "", ""},
    {TagKey::CatalogNumber, "TXXX:CATALOGNUMBER", "CATALOGNUMBER", "----:com.apple.iTunes:CATALOGNUMBER",
     "CatalogNumber", "", ""},
    {TagKey::Genre, "TCON", "GENRE", "\251gen", "Genre", "IGNR", "genre"},
    {TagKey::TextBpm, "", "BPM", "", "BPM", "", ""},
    {TagKey::IntegerBpm, "TBPM", "", "tmpo", "", "", ""},
    {TagKey::Remixer, "TPE4", "REMIXER", "----:com.apple.iTunes:REMIXER", "MixArtist", "", ""},
    {TagKey::Comment, "COMM", "COMMENT", "\251cmt", "Comment", "ICMT", "comment"},
};
// This checks the number of rows, not their order. The rows must also follow the order of TagKey,
// since native_key() uses the key as an index.
static_assert(std::size(native_keys) == tag_key_count);

// Looks at the first four characters alone, so "2019-03-08" and "20190308" pass as well as "2019".
bool is_year(std::string_view text) {
    return text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, is_ascii_digit);
}

// "2019" or "2019-03": a date cut to the year or the month.
bool is_partial_date(std::string_view text) {
    if (text.size() != 4 && text.size() != 7) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Index 4 has to be the dash and every other position a digit. The month's range is not
        // checked: "2019-13" passes.
        if (i == 4 ? text[i] != '-' : !is_ascii_digit(text[i])) return false;
    }
    return true;
}

// Fits the new date to the old one's precision. A bare year replaces just the year: "2020" over
// "2019-03-08" gives "2020-03-08". A fuller date is cut to a shorter old one: "2020-05-17" over
// "2019-03" gives "2020-05". In other cases the new date is taken whole.
std::string rewrite_date(std::string_view new_date, std::string_view old) {
    const bool new_is_bare_year = new_date.size() == 4 && is_year(new_date);
    if (new_is_bare_year) {
        // An old text that does not start with a year has nothing worth keeping, and the new year
        // replaces all of it.
        return is_year(old) ? std::string(new_date) + std::string(old.substr(4)) : std::string(new_date);
    }
    // The dash makes sure that the cut falls between two parts of the date. An old "2019" has size
    // 4, and "2020-05-17" has its first dash at index 4, so the result is "2020".
    if (is_partial_date(old) && new_date.size() > old.size() && new_date[old.size()] == '-' &&
        is_partial_date(new_date.substr(0, old.size()))) {
        return std::string(new_date.substr(0, old.size()));
    }
    return std::string(new_date);
}

}  // namespace

std::span<const std::string_view> other_native_keys(TagFormat format, TagKey key) {
    // Where other programs keep a field, or a description that players show as the comment: ffmpeg
    // writes its comment as a user text, several taggers the album artist with a space, an
    // underscore or none (in ID3v2 as a user text), several rippers the label as the Vorbis
    // comment's own ORGANIZATION, and others the label as an ID3v2 user text.
    static constexpr std::string_view id3v2_comment[] = {"TXXX:comment", "TXXX:DESCRIPTION"};
    // The arrays are static because the returned span points into them; as plain locals they would
    // be gone when the caller reads it. Their order is the order in which texts() tries the names.
    static constexpr std::string_view id3v2_album_artist[] = {"TXXX:ALBUM ARTIST", "TXXX:ALBUMARTIST"};
    static constexpr std::string_view id3v2_label[] = {"TXXX:LABEL"};
    static constexpr std::string_view ape_album_artist[] = {"ALBUMARTIST", "ALBUM_ARTIST"};
    static constexpr std::string_view xiph_comment[] = {"DESCRIPTION"};
    static constexpr std::string_view xiph_album_artist[] = {"ALBUM ARTIST", "ALBUM_ARTIST"};
    static constexpr std::string_view xiph_label[] = {"ORGANIZATION"};
    static constexpr std::string_view mp4_comment[] = {"desc"};
    switch (format) {
        case TagFormat::Id3v2:
            if (key == TagKey::Comment) return id3v2_comment;
            if (key == TagKey::AlbumArtist) return id3v2_album_artist;
            if (key == TagKey::Label) return id3v2_label;
            return {};
        case TagFormat::Xiph:
            if (key == TagKey::Comment) return xiph_comment;
            if (key == TagKey::AlbumArtist) return xiph_album_artist;
            if (key == TagKey::Label) return xiph_label;
            return {};
        case TagFormat::Mp4:
            // The empty span is spelled out because both branches of the conditional need a common
            // type.
            return key == TagKey::Comment ? mp4_comment : std::span<const std::string_view>{};
        case TagFormat::Ape:
            return key == TagKey::AlbumArtist ? ape_album_artist : std::span<const std::string_view>{};
        default: return {};
    }
}

std::string_view native_key(TagFormat format, TagKey key) {
    const NativeKeys& keys = native_keys[static_cast<std::size_t>(key)];
    // Catches a row out of order, which the count check above cannot see, in builds that keep
    // assertions.
    assert(keys.key == key);
    switch (format) {
        case TagFormat::Id3v2: return keys.id3v2;
        case TagFormat::Xiph: return keys.xiph;
        case TagFormat::Mp4: return keys.mp4;
        case TagFormat::Ape: return keys.ape;
        case TagFormat::RiffInfo: return keys.riff_info;
        case TagFormat::Id3v1: return keys.id3v1;
    }
    // Reached only by a value that is none of the formats above.
    return {};
}

bool is_release_type_key(std::string_view key) {
    // Taggers differ in case, so the key is lowered once. The names it is compared with must
    // therefore be written in lower case, "itunes" included.
    const std::string lowered = ascii_lower(key);
    return lowered == "releasetype" || lowered == "musicbrainz_albumtype" ||
           lowered == "musicbrainz album type" || lowered == "----:com.apple.itunes:musicbrainz album type";
}

// The name a release type is written under. is_release_type_key() has to recognise every name
// returned here, or the next save would add a second type beside the old one.
std::string_view release_type_key(TagFormat format) {
    switch (format) {
        case TagFormat::Mp4: return "----:com.apple.iTunes:MusicBrainz Album Type";
        case TagFormat::Id3v2: return "MusicBrainz Album Type";
        default: return "RELEASETYPE";
    }
}

std::vector<std::string> split_values(std::string_view text) {
    std::vector<std::string> values;
    if (!contains(text, ";")) {
        if (!trim(text).empty()) values.emplace_back(trim(text));
        return values;
    }
    for (const std::string_view piece : split(text, ';')) {
        // Blank pieces are dropped: "Rock; ; Pop" gives "Rock" and "Pop", and ";" alone gives an
        // empty list, which clears the field.
        if (!trim(piece).empty()) values.emplace_back(trim(piece));
    }
    return values;
}

// Gives one date for each old one, in the same order. Different old dates can become equal: "2020"
// typed over "2018" and "2019" gives "2020" twice.
std::vector<std::string> rewrite_dates(std::string_view new_date, const std::vector<std::string>& old) {
    std::vector<std::string> dates;
    dates.reserve(old.size());
    for (const std::string& item : old) dates.push_back(rewrite_date(new_date, trim(item)));
    return dates;
}

// Drops dates that a fuller one covers, and repeats. Of "1999", "1999-05", "2001" and "2001" it
// keeps "1999-05" and "2001", in their first order. Fewer than two dates come back as they are,
// untrimmed.
std::vector<std::string> unique_original_dates(const std::vector<std::string>& dates) {
    if (dates.size() < 2) return dates;
    std::vector<std::string> kept;
    for (const std::string& date : dates) {
        const std::string_view value = trim(date);
        const bool has_fuller = std::any_of(dates.begin(), dates.end(), [&](const std::string& other) {
            const std::string_view fuller = trim(other);
            // The dash after the common start shows that the other date goes on with a further
            // part. "19990501" does not count as a fuller "1999".
            return fuller.size() > value.size() && fuller.starts_with(value) && fuller[value.size()] == '-';
        });
        if (has_fuller || std::find(kept.begin(), kept.end(), value) != kept.end()) continue;
        kept.emplace_back(value);
    }
    return kept;
}

std::string join_distinct_values(const std::vector<std::string>& values) {
    // Views into the caller's strings, which live until join() has copied them.
    std::vector<std::string_view> distinct;
    for (const std::string& value : values) {
        const std::string_view text = trim(value);
        if (text.empty()) continue;
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](std::string_view other) {
            // The first spelling wins: "House" and "house" are shown as "House".
            return equals_ignoring_ascii_case(other, text);
        });
        if (!seen) distinct.push_back(text);
    }
    return join(distinct, "; ");
}

// Picks the first date that is not blank, in the order the parameter names. If that is a bare
// year, a later date of the same year refines it: "1999", "2019-03-08" and "1999-05-01" give
// "1999-05-01", and the date from 2019 is passed over.
std::string shown_date(const std::array<std::string, 4>& original_recording_release_year) {
    std::string date;
    for (const std::string& candidate : original_recording_release_year) {
        const std::string_view text = trim(candidate);
        if (text.empty()) continue;
        if (date.empty()) {
            date = text;
        } else if (date.size() == 4 && text.size() > 4 && text.starts_with(date)) {
            date = text;
        }
    }
    return date;
}

}  // namespace vantor
