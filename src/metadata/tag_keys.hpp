#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The fields that the editor reads and writes, and where each tag format keeps them. Pure; safe from
// any thread.

namespace vantor {

/// The tag formats that we read and write. A file never gets an INFO or ID3v1 tag from us.
enum class TagFormat { Id3v2, Ape, Xiph, Mp4, RiffInfo, Id3v1 };

/// A field by meaning, whatever the format calls it.
enum class TagKey {
    Title,
    Artist,
    Album,
    AlbumArtist,
    TrackNumber,
    DiscNumber,
    RecordingDate,
    Year,
    ReleaseDate,
    OriginalReleaseDate,
    Label,
    Publisher,
    CatalogNumber,
    Genre,
    TextBpm,
    IntegerBpm,
    Remixer,
    Comment,
};
constexpr std::size_t tag_key_count = static_cast<std::size_t>(TagKey::Comment) + 1;

/// The format's own name of a field; empty when the format has no place for it. In ID3v2, "TXXX:"
/// names a user text frame by its description and "COMM" is the comment without a description, so
/// that the comments that players keep for themselves stay untouched.
std::string_view native_key(TagFormat format, TagKey key);
/// The other places in which files commonly hold the field. They are read, in order, when the first
/// is empty, and rewritten with the first where a file has them; they are never added.
std::span<const std::string_view> other_native_keys(TagFormat format, TagKey key);

inline bool holds(TagFormat format, TagKey key) {
    return !native_key(format, key).empty();
}

/// The four keys a date is written under, in the order the date rule walks them.
inline constexpr std::array date_keys = {TagKey::RecordingDate, TagKey::Year, TagKey::ReleaseDate,
                                         TagKey::OriginalReleaseDate};

/// Whether a format's own key names the release type, in any of the spellings in use.
bool is_release_type_key(std::string_view key);

/// The key a release type is written under in `format`.
std::string_view release_type_key(TagFormat format);

/// The values of a field as the user typed them: with a ";", each trimmed piece that is not blank,
/// in order; without one, the trimmed text, or nothing when it is blank.
std::vector<std::string> split_values(std::string_view text);

/// The items of one date key after the user typed `new_date`, given its items before. A new year
/// keeps each item's month and day, and an item that held only a year or a year and month keeps that
/// precision. Empty when there were none.
std::vector<std::string> rewrite_dates(std::string_view new_date, const std::vector<std::string>& old);

/// Original release dates without exact repeats, and without a bare year that a fuller date of the
/// same year makes redundant. The first of equal items stays.
std::vector<std::string> unique_original_dates(const std::vector<std::string>& dates);

/// The distinct values, trimmed, blanks dropped, compared ignoring ASCII case (the first spelling
/// wins), joined with "; ".
std::string join_distinct_values(const std::vector<std::string>& values);

/// The earliest full date that the four date keys hold: the first non-blank of original release,
/// recording, release date and year, unless it is a bare year that a later one gives with its month.
std::string shown_date(const std::array<std::string, 4>& original_recording_release_year);

}  // namespace vantor
